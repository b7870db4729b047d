/*
 * Tests what a car does by itself, mostly with an empty handler list: reporting a standstill,
 * taking hits, being wrecked, coming back from a respawn zone and returning to a lost road. A test
 * builds a floating car, sets its body's position or velocity directly, advances the world by a
 * number of steps and reads the events that arrived on the car's bus. Time limits are checked from
 * both sides, with a step being 0.02 s: one check falls just before the limit and one just after.
 * The last test adds real steering and movement handlers, to see that they follow when the car is
 * moved.
 */
#include "platform/physics/box_collider.hpp"
#include "vehicle_fixture.hpp"

namespace vehicles_test {
namespace {

class CarTest : public VehicleWorld {
 protected:
  // A car with no handlers, floating (no gravity) so only the test moves it.
  Car* BareCar(CarType type, const Vec3& at = Vec3{0, 0.5f, 20}) {
    if (!manager) manager = NewCarManager();
    Car* car = Build(manager, Vehicle({}), type, at);
    car->Body->setUseGravity(false);
    return car;
  }
  CarManager* manager = nullptr;
};

struct StandstillCase {
  CarType type;
  float speed;
  bool reported;
};

TEST_F(CarTest, StandingStillForTwoSecondsOfPlayEndsTheLevelOnlyBelowOneTenth) {
  const StandstillCase cases[] = {
      {CarType::Player, 0.099f, true}, {CarType::Player, 0.1f, false}, {CarType::Enemy, 0.099f, true},
      {CarType::Enemy, 0.1f, false},   {CarType::NPC, 0.0f, false},
  };
  ZelGameManager* gm = GameManager(GameState::Playing);
  int crashed = 0, caught = 0;
  // These delegates refer to local counters while the events are static, so they have to be
  // removed at the end of the test.
  auto onCrash = roadvex::platform::Delegate<void()>::callable([&] { ++crashed; });
  auto onCaught = roadvex::platform::Delegate<void(Body*)>::callable([&](Body*) { ++caught; });
  ZelGameManager::OnPlayerCrashed += onCrash;
  ZelGameManager::OnEnemyCaught += onCaught;
  for (const StandstillCase& c : cases) {
    SCOPED_TRACE(std::string(CarTypeName(c.type)) + " at " + std::to_string(c.speed));
    // A reported standstill ends the level, and the watch runs only during play, so the state is
    // set back for each case.
    gm->state = GameState::Playing;
    crashed = caught = 0;
    Car* car = BareCar(c.type, Vec3{0, 0.5f, 20});
    car->Body->setVelocity(Vec3{0, 0, c.speed});
    Steps(99);  // 1.98 s
    EXPECT_EQ(crashed + caught, 0);
    // 102 steps are 2.04 s, just past the limit of two seconds.
    Steps(3);
    const int reports = c.type == CarType::Player ? crashed : caught;
    EXPECT_EQ(reports, c.reported ? 1 : 0);
    // Both counters together equal the expected one, so a player's crash is not also reported as a
    // caught enemy, or the other way round.
    EXPECT_EQ(crashed + caught, reports);
    engine.destroy(&car->object());
    Steps(1);
  }
  ZelGameManager::OnPlayerCrashed -= onCrash;
  ZelGameManager::OnEnemyCaught -= onCaught;
}

TEST_F(CarTest, NoStandstillWatchOutsidePlayOrAfterTheObjective) {
  ZelGameManager* gm = GameManager(GameState::MainMenu);
  int crashed = 0;
  auto onCrash = roadvex::platform::Delegate<void()>::callable([&] { ++crashed; });
  ZelGameManager::OnPlayerCrashed += onCrash;
  Car* car = BareCar(CarType::Player);
  // 120 steps are 2.4 s, enough for a report if the menu state did not prevent it.
  Steps(120);
  EXPECT_EQ(crashed, 0);
  gm->state = GameState::Playing;
  // Called before any step of play has run, so the standstill clock has no time to fill up.
  // EnemyCaught() becomes true on a player's car as well.
  car->ObjectiveFinished();
  Steps(120);
  EXPECT_EQ(crashed, 0);
  EXPECT_TRUE(car->EnemyCaught());
  ZelGameManager::OnPlayerCrashed -= onCrash;
}

TEST_F(CarTest, OneHitPerSecondOfGameTimeAlsoInSlowMotion) {
  GameManager(GameState::Playing);
  Car* enemy = BareCar(CarType::Enemy);
  // Fast enough to keep the standstill watch quiet while the test waits.
  enemy->Body->setVelocity(Vec3{0, 0, 5});
  Recorder<HealthStatusChangedEvent> hits;
  hits.Listen(*enemy->Events());

  enemy->TriggerBounce(Vec3{3, 0, 4}, Vec3{}, 10.0f);
  // A second hit at the same moment has no effect: one event arrives for two calls.
  enemy->TriggerBounce(Vec3{3, 0, 4}, Vec3{}, 10.0f);
  ASSERT_EQ(hits.seen.size(), 1u);
  EXPECT_FLOAT_EQ(hits.seen[0].Amount(), -10.0f);  // no damage upgrade: multiplier 1
  EXPECT_EQ(hits.seen[0].ImpactDirection(), (Vec3{3, 0, 4}));
  // The event carries the hit as given, while the stored direction has length 1: (3, 0, 4) divided
  // by 5 is (0.6, 0, 0.8).
  EXPECT_NEAR((enemy->LatestBumpDirection() - Vec3{0.6f, 0, 0.8f}).length(), 0.0f, 1e-6f);

  // At 0.4 times normal speed, 2.4 real seconds are 0.96 s of game time and 2.6 are 1.04. A clock
  // in real time would already have let the next hit through.
  Time::setTimeScale(0.4f);
  RealSeconds(2.4f);  // 0.96 s of game time
  enemy->TriggerBounce(Vec3{1, 0, 0}, Vec3{}, 10.0f);
  EXPECT_EQ(hits.seen.size(), 1u);
  RealSeconds(0.2f);  // 1.04 s of game time
  EXPECT_FALSE(enemy->Bumped());
  enemy->TriggerBounce(Vec3{1, 0, 0}, Vec3{}, 10.0f);
  EXPECT_EQ(hits.seen.size(), 2u);
}

TEST_F(CarTest, DestructionHappensOncePerLife) {
  Car* npc = BareCar(CarType::NPC);
  Recorder<CarDestroyedEvent> destroyed;
  destroyed.Listen(*npc->Events());
  npc->TriggerDestruction(Vec3{0, 15, 0}, Vec3{0, 0, 2});
  npc->TriggerDestruction(Vec3{0, 15, 0}, Vec3{0, 0, 2});
  ASSERT_EQ(destroyed.seen.size(), 1u);
  EXPECT_EQ(destroyed.seen[0].CarType(), CarType::NPC);
  EXPECT_FALSE(npc->IsAlive);
  Body& b = *npc->Body;
  EXPECT_FLOAT_EQ(b.mass(), 5.0f);
  EXPECT_FLOAT_EQ(b.drag(), 0.1f);
  EXPECT_FLOAT_EQ(b.angularDrag(), 0.05f);
  // The second call must not push again; two impulses would give a speed of 6.
  EXPECT_NEAR(b.velocity().y, 3.0f, 1e-4f);  // impulse 15 on mass 5
}

TEST_F(CarTest, TheWreckedEnemyIsThrownUpAlongItsLastHit) {
  struct Case {
    Vec3 hit;
    Vec3 velocity;
    bool torque;
  };
  // The upward speed is 10 in both cases. (30, 0, 40) has length 50, so its direction is (0.6, 0,
  // 0.8), and a fifth of that is the sideways part (0.12, 0, 0.16). A hit without direction adds
  // neither sideways speed nor spin.
  const Case cases[] = {{Vec3{}, Vec3{0, 10, 0}, false}, {Vec3{30, 0, 40}, Vec3{0.12f, 10, 0.16f}, true}};
  for (const Case& c : cases) {
    Car* enemy = BareCar(CarType::Enemy);
    enemy->TriggerBounce(c.hit, Vec3{}, 10.0f);
    Recorder<CarDestroyedEvent> destroyed;
    destroyed.Listen(*enemy->Events());
    // Published by hand in place of the health handler. No step runs before the velocity is read,
    // so the result is the throw alone, and the second enemy on the same spot cannot collide with
    // the first.
    enemy->Events()->TriggerEvent(CarDestroyedEvent(CarType::Enemy));
    EXPECT_FALSE(enemy->IsAlive);
    EXPECT_TRUE(enemy->EnemyCaught());
    // The health handler's event and the car's own one; the second finds the car already gone.
    EXPECT_EQ(destroyed.seen.size(), 2u);
    EXPECT_NEAR((enemy->Body->velocity() - c.velocity).length(), 0.0f, 1e-4f);
    EXPECT_EQ(enemy->Body->angularVelocity().length() > 1e-4f, c.torque);
  }
}

// The damage of a killing hit wrecks the car while the event is delivered: the hit's direction
// must already be stored then, or the wreck flies along the previous hit.
namespace {
struct DirectionAtDamage {
  Car* car = nullptr;
  std::vector<Vec3> seen;
  // Reads the direction while the event is being delivered; a check made after TriggerBounce
  // returns could not tell which came first.
  void On(const HealthStatusChangedEvent&) { seen.push_back(car->LatestBumpDirection()); }
};
}  // namespace

TEST_F(CarTest, AHitsDirectionIsStoredBeforeItsDamageGoesOut) {
  Car* enemy = BareCar(CarType::Enemy);
  DirectionAtDamage probe{enemy, {}};
  enemy->Events()->Subscribe<&DirectionAtDamage::On>(&probe);
  enemy->TriggerBounce(Vec3{0, 0, 5}, Vec3{}, 10.0f);
  ASSERT_FALSE(probe.seen.empty());
  EXPECT_NEAR((probe.seen.back() - Vec3{0, 0, 1}).length(), 0.0f, 1e-5f);
}

TEST_F(CarTest, ATrafficCarInARespawnZoneComesBackSixHundredPointsOnForEveryEntry) {
  Car* npc = BareCar(CarType::NPC, Vec3{0, 0.5f, 100});
  SceneObject* zone = engine.createObject("RespawnZone");
  zone->setLayer(kRespawnZoneLayer);
  auto* trigger = zone->addComponent<roadvex::platform::BoxCollider>();
  trigger->setIsTrigger(true);
  SceneObject* other = engine.createObject("Obstacle");
  other->setLayer(kObstacleLayer);
  auto* notAZone = other->addComponent<roadvex::platform::BoxCollider>();

  Recorder<PoolVehicleEvent> pooled;
  pooled.Listen(*npc->Events());
  npc->TriggerDestruction(Vec3{0, 5, 0}, Vec3{0, 0, 2});
  // The wrong layer must start no countdown; otherwise two events would have arrived by the first
  // check, not one.
  npc->onTriggerEnter(*notAZone);
  npc->onTriggerEnter(*trigger);
  Steps(25);
  // Comes 0.5 s after the first entry and runs its own countdown of about 4 s, so it is due about
  // 4.5 s after the first entry even though the car has already been moved by then.
  npc->onTriggerEnter(*trigger);
  Steps(176);  // 4.02 s after the first entry
  ASSERT_EQ(pooled.seen.size(), 1u);
  // From index 0 the far car is found at the first on-road point (88, 12 short of it), 600 on.
  EXPECT_EQ(pooled.seen[0].CurrentMidlineIndex(), 688);
  EXPECT_TRUE(npc->IsAlive);
  EXPECT_FLOAT_EQ(npc->Body->mass(), 200.0f);  // the template's values come back
  EXPECT_FALSE(npc->Body->freezeRotation());   // recorded as off at creation
  EXPECT_FLOAT_EQ(npc->Body->drag(), 0.0f);
  EXPECT_NEAR(npc->transform().position().y, 0.6f, 1e-4f);
  // The car is put 10 units beyond its new index: 688 gives z = 698.
  EXPECT_NEAR(npc->transform().position().z, 698.0f, 1e-3f);
  EXPECT_NEAR(npc->Body->velocity().length(), 0.0f, 1e-5f);

  Steps(25);
  ASSERT_EQ(pooled.seen.size(), 2u);
  // Counted from where the car stands now: 698 + 600 = 1298, and again 10 further on gives z =
  // 1308.
  EXPECT_EQ(pooled.seen[1].CurrentMidlineIndex(), 1298);
  EXPECT_NEAR(npc->transform().position().z, 1308.0f, 1e-3f);
}

struct LostRoadCase {
  CarType type;
  bool reset;
};

// The test track runs along +z at x = 0; the road counts as found within about 12.8 of its points.
TEST_F(CarTest, APlayerOrEnemyOffTheRoadForTwoSecondsIsPutBackAtItsLastRoadIndex) {
  GameManager(GameState::Playing);
  for (const LostRoadCase c : {LostRoadCase{CarType::Player, true}, LostRoadCase{CarType::Enemy, true},
                               LostRoadCase{CarType::NPC, false}}) {
    SCOPED_TRACE(CarTypeName(c.type));
    Car* car = BareCar(c.type, Vec3{0, 0.5f, 20});
    Recorder<CarResetEvent> resets;
    resets.Listen(*car->Events());
    // Lets the car find the road first, so that index 20 is remembered before it is moved away.
    Steps(2);
    car->Body->setPosition(Vec3{40, 0.5f, 24});
    car->Body->setVelocity(Vec3{6, 0, 8});
    car->Body->setAngularVelocity(Vec3{0, 3, 0});
    Steps(99);  // 1.98 s off the road
    EXPECT_TRUE(resets.seen.empty());
    // 101 steps are 2.02 s off the road.
    Steps(2);
    if (!c.reset) {
      EXPECT_TRUE(resets.seen.empty());
      EXPECT_GT(car->Body->position().x, 40.0f);
      engine.destroy(&car->object());
      Steps(1);
      continue;
    }
    ASSERT_EQ(resets.seen.size(), 1u);
    EXPECT_EQ(resets.seen[0].CarType(), c.type);
    // The car was lost at z = 24, yet the index is the last one seen on the road and not the point
    // nearest to where it went missing.
    EXPECT_EQ(resets.seen[0].CurrentMidlineIndex(), 20);
    // On the midline, facing along the road, its speed of 10 turned along it.
    EXPECT_NEAR(car->Body->position().x, 0.0f, 0.05f);
    // The tolerance covers a step driven after the return: 10 units per second for 0.02 s is 0.2.
    EXPECT_NEAR(car->Body->position().z, 20.0f, 0.3f);
    EXPECT_NEAR(car->Body->velocity().z, 10.0f, 0.05f);
    EXPECT_NEAR(car->Body->velocity().x, 0.0f, 0.05f);
    EXPECT_NEAR(car->Body->angularVelocity().length(), 0.0f, 1e-4f);
    EXPECT_GT(car->transform().forward().z, 0.999f);
    EXPECT_FLOAT_EQ(car->TimeOffRoad(), 0.0f);
    engine.destroy(&car->object());
    Steps(1);
  }
}

TEST_F(CarTest, TheLostRoadClockCountsOnlyAnUnbrokenSpellAndStopsWithTheChase) {
  GameManager(GameState::Playing);
  Car* car = BareCar(CarType::Player, Vec3{0, 0.5f, 20});
  Recorder<CarResetEvent> resets;
  resets.Listen(*car->Events());
  Steps(2);
  car->Body->setPosition(Vec3{40, 0.5f, 20});
  Steps(75);  // 1.5 s off
  car->Body->setPosition(Vec3{2, 0.5f, 30});
  Steps(2);   // back on the road: the clock starts again
  car->Body->setPosition(Vec3{40, 0.5f, 30});
  // The two spells add up to 3 s, but neither reaches two seconds alone. A clock that was not set
  // back in between would have reset the car by now.
  Steps(75);
  EXPECT_TRUE(resets.seen.empty());
  EXPECT_EQ(car->LastRoadIndex(), 30);
  // Once the enemy is caught nothing is put back.
  car->ObjectiveFinished();
  // Makes the unbroken spell 2.5 s long, so without ObjectiveFinished() the car would have been
  // put back.
  Steps(50);
  EXPECT_TRUE(resets.seen.empty());
}

TEST_F(CarTest, TheHandlersFollowTheCarWhenItIsPutBack) {
  GameManager(GameState::Playing);
  if (!manager) manager = NewCarManager();
  Car* car = Build(manager, Vehicle({"CarSteeringHandler", "CarMovementHandler"}), CarType::Player, Vec3{0, 0.5f, 20});
  car->Body->setUseGravity(false);
  Steps(2);
  // Hundreds of units away from the road, so the handlers cannot keep up by themselves and depend
  // on being told of the return.
  car->Body->setPosition(Vec3{300, 0.5f, 400});
  car->Body->setVelocity(Vec3{});
  Steps(102);
  auto* movement = HandlersOf<CarMovementHandler>(*car).front();
  auto* steering = HandlersOf<CarSteeringHandler>(*car).front();
  EXPECT_LE(std::abs(car->transform().position().x), 1.0f);
  // The track's points lie one unit apart along +z, so an index can be compared directly with the
  // car's z.
  EXPECT_NEAR(static_cast<float>(movement->CurrentMidlineIndex()), car->transform().position().z, 2.0f);
  EXPECT_TRUE(movement->FoundRoad());
  EXPECT_NEAR(static_cast<float>(steering->CurrentMidlineIndex()), car->transform().position().z, 2.0f);
}

}  // namespace
}  // namespace vehicles_test
