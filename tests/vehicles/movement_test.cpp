/*
 * Checks how a car is pushed along the road and which boosts and penalties change that push. Most
 * tests build a car with just the movement handler, send events to its bus, run fixed steps and
 * compare the body's velocity or the handler's values with worked numbers. The catch-up controller
 * is tested beside it, since its events feed the handler's boost. The lane test drops the car
 * altogether and ticks a bare handler on a plain body, so a single step can be measured.
 */
#include "vehicle_fixture.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_speed_controller.hpp"
#include "platform/ui/canvas.hpp"
#include "ui/game_screen.hpp"

namespace vehicles_test {
namespace {

class MovementTest : public VehicleWorld {
 protected:
  // The manager is created on first use and then shared, so the cars of one test know each other;
  // a test may also set it beforehand. Gravity is off because there is no ground to hold the car
  // up.
  Car* MovingCar(CarType type, const Vec3& at, CarMovementHandler::Settings settings = {}, bool wrongWay = false) {
    if (!manager) manager = NewCarManager();
    auto vehicle = Vehicle({"CarMovementHandler"});
    vehicle->MovementSettings = std::move(settings);
    Car* car = Build(manager, vehicle, type, at, wrongWay);
    car->Body->setUseGravity(false);
    return car;
  }
  static CarMovementHandler& Movement(Car* car) { return *HandlersOf<CarMovementHandler>(*car).at(0); }
  CarManager* manager = nullptr;
};

TEST_F(MovementTest, ACarPushedEveryStepSettlesAtTwelveAndAHalfTimesItsSpeed) {
  for (float speed : {3.0f, 2.0f}) {
    SCOPED_TRACE(speed);
    CarMovementHandler::Settings s;
    s.movementSpeed = speed;
    Car* car = MovingCar(CarType::Enemy, Vec3{0, 0.5f, 5}, s);
    // Replaces the bonus the car got from its level, so that only movementSpeed counts. Each step
    // gives v × 0.96 + speed × 0.5, which stops changing at 0.5 / 0.04 = 12.5 times the speed:
    // 37.5 for 3 and 25 for 2.
    car->Events()->TriggerEvent(MovementBonusInjectionEvent(0.0f));
    Steps(600);
    EXPECT_NEAR(car->Body->speed(), 12.5f * speed, 0.01f);
    EXPECT_NEAR(car->Body->velocity().x, 0.0f, 1e-3f);
    // The next round starts at the same place, so the first car has to go.
    engine.destroy(&car->object());
  }
}

TEST_F(MovementTest, TheIndexFollowsTheCarAlongAStraightRoad) {
  Car* car = MovingCar(CarType::Player, Vec3{0, 0.5f, 2});
  CarMovementHandler& m = Movement(car);
  float lastZ = car->transform().position().z;
  for (int i = 0; i < 10; ++i) {
    Steps(30);
    const float z = car->transform().position().z;
    EXPECT_GT(z, lastZ);
    lastZ = z;
    EXPECT_TRUE(m.FoundRoad());
    // Located before the step moved the car: at most one step's travel behind.
    EXPECT_NEAR(static_cast<float>(m.CurrentMidlineIndex()), z, 1.5f);
  }
  // The road direction is half a unit long, not normalised; code that needs a unit vector must not
  // use it as it is.
  EXPECT_EQ(m.RoadForward(), (Vec3{0, 0, 0.5f}));
}

TEST_F(MovementTest, AtOrAboveMaxSpeedNothingIsAppliedThatStep) {
  Car* car = MovingCar(CarType::NPC, Vec3{0, 0.5f, 5});
  car->Body->setVelocity(Vec3{0, 0, 60});
  Steps(1);
  // Above the cap even the drag is left out, so the speed stays at exactly 60 for that step. At
  // 49.9 both apply: 49.9 × 0.96 + 3.1 × 0.5 is about 49.45.
  EXPECT_NEAR(car->Body->velocity().z, 60.0f, 1e-4f);
  car->Body->setVelocity(Vec3{0, 0, 49.9f});
  Steps(1);
  EXPECT_LT(car->Body->speed(), 49.9f);  // below the cap: drag and push apply again
}

TEST_F(MovementTest, ACarThatNeverFoundTheRoadOnlyKeepsItsOwnMotion) {
  // Both cars start 100 units to the side, too far for the road to be found, so the road direction
  // stays zero. The only direction left to push along is the car's own motion, which the resting
  // car does not have.
  Car* resting = MovingCar(CarType::Player, Vec3{100, 0.5f, 5});
  Car* sliding = MovingCar(CarType::Player, Vec3{-100, 0.5f, 5});
  sliding->Body->setVelocity(Vec3{5, 0, 0});  // still above the crawl limit after the spawn delay
  Steps(50);
  EXPECT_FALSE(Movement(resting).FoundRoad());
  EXPECT_EQ(Movement(resting).RoadForward(), Vec3{});
  EXPECT_NEAR(resting->Body->speed(), 0.0f, 1e-6f);
  EXPECT_GT(sliding->Body->velocity().x, 5.0f);
  EXPECT_NEAR(sliding->Body->velocity().z, 0.0f, 1e-5f);
}

// A car that is hardly moving (the jolt of settling on the road) is not sent along that motion.
TEST_F(MovementTest, ACrawlingCarIsNotPushedAlongItsOwnMotion) {
  Car* crawling = MovingCar(CarType::Player, Vec3{-100, 0.5f, 5});
  crawling->Body->setVelocity(Vec3{CarMovementHandler::kMinSpeedToKeepMotion * 0.5f, 0, 0});
  Steps(50);
  EXPECT_LT(crawling->Body->speed(), CarMovementHandler::kMinSpeedToKeepMotion * 0.5f);
}

TEST_F(MovementTest, APenaltyLargerThanTheSpeedPushesBackward) {
  Car* car = MovingCar(CarType::NPC, Vec3{0, 0.5f, 5});
  car->Events()->TriggerEvent(MovementBonusInjectionEvent(0.0f));
  car->Events()->TriggerEvent(MovementDecreaseEvent(10.0f));
  car->Body->setVelocity(Vec3{0, 0, 10});
  Steps(1);
  // 10 × 0.96 + (3 − 10) × 0.5: the push along the road is negative.
  EXPECT_NEAR(car->Body->velocity().z, 6.1f, 1e-3f);
  // The penalty drains by the length of the step, 0.02, so it loses one unit a second.
  EXPECT_NEAR(Movement(car).SpeedDecrease(), 10.0f - 0.02f, 1e-5f);
}

TEST_F(MovementTest, BoostsPenaltyAndBonus) {
  GameManager(GameState::Playing);
  Car* player = MovingCar(CarType::Player, Vec3{0, 0.5f, 5});
  CarMovementHandler& m = Movement(player);
  // The player starts from a full penalty and a bonus of its speed multiplier (1 without upgrades).
  EXPECT_FLOAT_EQ(m.MovementSpeed(), 4.0f);
  EXPECT_FLOAT_EQ(m.SpeedDecrease(), 3.0f);
  Car* npc = MovingCar(CarType::NPC, Vec3{0, 0.5f, 30});
  EXPECT_FLOAT_EQ(Movement(npc).MovementSpeed(), 3.0f + 0.1f);  // level 1
  EXPECT_FLOAT_EQ(Movement(npc).SpeedDecrease(), 0.0f);

  // The second catch-up event replaces the first: 9 then 7 gives 7, neither the sum nor the
  // larger.
  player->Events()->TriggerEvent(CatchupEvent(9.0f));
  player->Events()->TriggerEvent(CatchupEvent(7.0f));
  player->Events()->TriggerEvent(CarBumpedEvent(Vec3{0, 0, 400}));
  EXPECT_FLOAT_EQ(m.CatchupSpeedBoost(), 7.0f);
  EXPECT_FLOAT_EQ(m.BumpSpeedBoost(), 5.0f);
  EXPECT_NEAR(player->Body->velocity().z, 2.0f, 1e-5f);  // the bump's impulse on mass 200
  Steps(1);
  // The bump boost drains 0.2 a step, ten times as fast as the catch-up boost and the penalty.
  // After 24 steps 0.2 is left, and after 26 it is held at 0 instead of going negative.
  EXPECT_NEAR(m.BumpSpeedBoost(), 4.8f, 1e-5f);
  EXPECT_NEAR(m.CatchupSpeedBoost(), 6.98f, 1e-5f);
  EXPECT_NEAR(m.SpeedDecrease(), 2.98f, 1e-5f);
  Steps(23);
  EXPECT_GT(m.BumpSpeedBoost(), 0.1f);
  Steps(2);
  EXPECT_FLOAT_EQ(m.BumpSpeedBoost(), 0.0f);  // a bump boost of 5 lasts 0.5 s
}

TEST_F(MovementTest, WrongWayDestructionAndRespawn) {
  Car* car = MovingCar(CarType::NPC, Vec3{0, 0.5f, 50}, {}, true);
  CarMovementHandler& m = Movement(car);
  Steps(1);
  EXPECT_EQ(m.RoadForward(), (Vec3{0, 0, -0.5f}));
  car->TriggerDestruction(Vec3{}, Vec3{});
  EXPECT_FALSE(m.IsActive());
  // The pool event revives a destroyed car: it switches the handler on again and moves its index
  // to the one given, without waiting for a step.
  car->Events()->TriggerEvent(PoolVehicleEvent(300));
  EXPECT_TRUE(m.IsActive());
  EXPECT_EQ(m.CurrentMidlineIndex(), 300);
  // A revived car faces the way it drives: a wrong-way car against the road, another along it.
  EXPECT_NEAR(Vec3::dot(car->transform().forward(), Vec3{0, 0, -1}), 1.0f, 1e-4f);
  car->ObjectiveFinished();
  EXPECT_FALSE(m.IsActive());
  Car* normal = MovingCar(CarType::NPC, Vec3{3, 0.5f, 80});
  Steps(1);
  normal->TriggerDestruction(Vec3{}, Vec3{});
  normal->Events()->TriggerEvent(PoolVehicleEvent(200));
  EXPECT_NEAR(Vec3::dot(normal->transform().forward(), Vec3{0, 0, 1}), 1.0f, 1e-4f);
}

TEST_F(MovementTest, ThePlayersSpeedDrivesTheSpeedLines) {
  GameManager(GameState::Playing);
  SceneObject* screenObject = engine.createObject("GameScreen");
  auto* lines = screenObject->addComponent<roadvex::platform::CanvasGroup>();
  auto* screen = screenObject->addComponent<GameScreen>();
  screen->SpeedLineCanvasGroup.reset(lines);
  screen->SetupScreen();
  ASSERT_EQ(GameScreen::Instance(), screen);
  CarMovementHandler::Settings s;
  // The straight curve from 0 to 1 returns its input, so the alpha equals the speed ratio. The
  // traffic car gets a flat 0.9 curve, which would show at once if it wrote the alpha too.
  s.speedLineCurve = roadvex::platform::KeyedCurve::linear(0, 0, 1, 1);
  MovingCar(CarType::Player, Vec3{0, 0.5f, 5}, s);
  CarMovementHandler::Settings dark;
  dark.speedLineCurve = roadvex::platform::KeyedCurve::linear(0, 0.9f, 1, 0.9f);
  MovingCar(CarType::NPC, Vec3{0, 0.5f, 30}, dark);
  // A value the curves cannot give, so the step must have written the result. Later the alpha
  // climbs because the penalty drains: after about a second the ratio is near 2 of 4.
  lines->alpha = -1;
  Steps(1);
  // Only the player's car drives them: speed 1 (bonus 1 + 3 − penalty 3) of 4.
  EXPECT_NEAR(lines->alpha, 0.25f, 1e-5f);
  Steps(50);
  EXPECT_GT(lines->alpha, 0.25f);
}

TEST_F(MovementTest, TheCatchupControllerBoostsOnlyWhileBehindThePlayer) {
  CarManager* m = NewCarManager();
  // Makes MovingCar use the same manager as the enemy, whose controller has to find the player's
  // car.
  manager = m;
  Car* player = MovingCar(CarType::Player, Vec3{0, 0.5f, 50});
  // Without a movement handler the enemy stays at z 10, so it remains behind for all five steps. A
  // new boost between 5 and 15 is drawn in each step.
  Car* enemy = Build(m, Vehicle({"CarSpeedController"}), CarType::Enemy, Vec3{0, 0.5f, 10});
  Recorder<CatchupEvent> boosts;
  boosts.Listen(*enemy->Events());
  Steps(5);
  ASSERT_EQ(boosts.seen.size(), 5u);
  for (const CatchupEvent& e : boosts.seen) {
    EXPECT_GE(e.CatchupSpeed(), 5.0f);
    EXPECT_LE(e.CatchupSpeed(), 15.0f);
  }
  EXPECT_NE(boosts.seen[0].CatchupSpeed(), boosts.seen[1].CatchupSpeed());
  auto* controller = HandlersOf<CarSpeedController>(*enemy).at(0);
  EXPECT_EQ(controller->EnemyIndex(), 10);
  EXPECT_EQ(controller->PlayerIndex(), 50);

  // Places the enemy ahead at z 80, then stops the player and its movement handler so that the
  // order cannot change during the next five steps.
  enemy->transform().setPosition(Vec3{0, 0.5f, 80});
  player->Body->setVelocity(Vec3{});
  Movement(player).ObjectiveFinished(ObjectiveFinishedEvent());
  boosts.seen.clear();
  Steps(5);
  EXPECT_TRUE(boosts.seen.empty());
  enemy->ObjectiveFinished();
  EXPECT_FALSE(controller->IsActive());
}

}  // namespace
}  // namespace vehicles_test

namespace vehicles_test {
namespace {

// Seeds of the engine generator whose first lane draw picks the given lane index.
int SeedForLane(int lane) {
  for (int seed = 1; seed < 1000; ++seed) {
    roadvex::platform::EngineRandom::initState(seed);
    if (roadvex::platform::EngineRandom::range(0, 4) == lane) return seed;
  }
  return -1;
}

// On the closed track the car just past index 0 leads the player near the end of the ring.
TEST(CatchupTest, BehindIsMeasuredTheShorterWayRoundTheClosedTrack) {
  struct Case { int car, player; bool behind; };
  // Behind means the forward distance from car to player, modulo 600, lies above 0 and below 300.
  // From 595 to 2 it is 7, so the car is behind; from 2 to 595 it is 593, so it is not. Exactly
  // half the ring counts as not behind, and index 600 is the same place as 0.
  for (Case c : {Case{10, 50, true}, Case{50, 10, false}, Case{7, 7, false}, Case{2, 595, false},
                 Case{595, 2, true}, Case{0, 299, true}, Case{0, 300, false}, Case{600, 5, true}}) {
    EXPECT_EQ(CarSpeedController::IsBehind(c.car, c.player, 600), c.behind) << c.car << " vs " << c.player;
  }
}

TEST_F(MovementTest, TrafficKeepsItsLaneAndEveryCarKeepsToTheRoad) {
  const struct {
    int lane;
    float x;
    float sideways;  // sign of the sideways push after one step
  } cases[] = {
      {1, 0.2f, 1}, {2, 0.2f, 1}, {1, -0.2f, -1}, {2, -0.2f, -1},  // within half a unit: pushed away
      {1, 0.7f, 0}, {2, 0.7f, 0},                                  // outside it: left alone
      {3, 2.0f, 1},                                                // lane 3 reaches two units out
      {0, 5.0f, -1},                                               // beyond offRoadThreshold: pulled back
  };
  float z = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "lane " << c.lane << " at x " << c.x);
    SceneObject* o = engine.createObject("npc");
    o->transform().setPosition(Vec3{c.x, 0.0f, z});  // level with the midline: f is a 3D distance
    z += 30;
    auto* body = o->addComponent<Body>();
    body->setUseGravity(false);
    auto bus = std::make_shared<CarEvents>();
    CarMovementHandler::Settings s;
    s.autoCorrectToRoad = true;
    CarMovementHandler handler;
    const int seed = SeedForLane(c.lane);
    ASSERT_GE(seed, 0);
    roadvex::platform::EngineRandom::initState(seed);
    handler.InjectProperty(bus, body, track, &o->transform(), CarType::NPC, s);
    // The lane's distance may be taken to either side of the midline, so only its size is
    // compared.
    EXPECT_FLOAT_EQ(std::abs(handler.DistanceFromMidLine()), std::abs(CarMovementHandler::kLaneDistances[c.lane]));
    bus->TriggerEvent(MovementBonusInjectionEvent(0.0f));
    // z has already been moved on by 30 for the next case, so this gives back the index where the
    // body stands.
    bus->TriggerEvent(StartMidlineIndexEvent(static_cast<std::int32_t>(z - 30)));
    handler.FixedTick();
    const float vx = body->velocity().x;
    if (c.sideways == 0) {
      EXPECT_NEAR(vx, 0.0f, 1e-6f);
    } else {
      // Multiplying by the expected sign lets one check cover pushes to the left and to the right.
      EXPECT_GT(vx * c.sideways, 0.05f);
    }
    EXPECT_GT(body->velocity().z, 1.0f);
  }
}

}  // namespace
}  // namespace vehicles_test
