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
  auto onCrash = roadvex::platform::Delegate<void()>::callable([&] { ++crashed; });
  auto onCaught = roadvex::platform::Delegate<void(Body*)>::callable([&](Body*) { ++caught; });
  ZelGameManager::OnPlayerCrashed += onCrash;
  ZelGameManager::OnEnemyCaught += onCaught;
  for (const StandstillCase& c : cases) {
    SCOPED_TRACE(std::string(CarTypeName(c.type)) + " at " + std::to_string(c.speed));
    gm->state = GameState::Playing;
    crashed = caught = 0;
    Car* car = BareCar(c.type, Vec3{0, 0.5f, 20});
    car->Body->setVelocity(Vec3{0, 0, c.speed});
    Steps(99);  // 1.98 s
    EXPECT_EQ(crashed + caught, 0);
    Steps(3);
    const int reports = c.type == CarType::Player ? crashed : caught;
    EXPECT_EQ(reports, c.reported ? 1 : 0);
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
  Steps(120);
  EXPECT_EQ(crashed, 0);
  gm->state = GameState::Playing;
  car->ObjectiveFinished();
  Steps(120);
  EXPECT_EQ(crashed, 0);
  EXPECT_TRUE(car->EnemyCaught());
  ZelGameManager::OnPlayerCrashed -= onCrash;
}

TEST_F(CarTest, OneHitPerSecondOfGameTimeAlsoInSlowMotion) {
  GameManager(GameState::Playing);
  Car* enemy = BareCar(CarType::Enemy);
  enemy->Body->setVelocity(Vec3{0, 0, 5});
  Recorder<HealthStatusChangedEvent> hits;
  hits.Listen(*enemy->Events());

  enemy->TriggerBounce(Vec3{3, 0, 4}, Vec3{}, 10.0f);
  enemy->TriggerBounce(Vec3{3, 0, 4}, Vec3{}, 10.0f);
  ASSERT_EQ(hits.seen.size(), 1u);
  EXPECT_FLOAT_EQ(hits.seen[0].Amount(), -10.0f);  // no damage upgrade: multiplier 1
  EXPECT_EQ(hits.seen[0].ImpactDirection(), (Vec3{3, 0, 4}));
  EXPECT_NEAR((enemy->LatestBumpDirection() - Vec3{0.6f, 0, 0.8f}).length(), 0.0f, 1e-6f);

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
  EXPECT_NEAR(b.velocity().y, 3.0f, 1e-4f);  // impulse 15 on mass 5
}

TEST_F(CarTest, TheWreckedEnemyIsThrownUpAlongItsLastHit) {
  struct Case {
    Vec3 hit;
    Vec3 velocity;
    bool torque;
  };
  const Case cases[] = {{Vec3{}, Vec3{0, 10, 0}, false}, {Vec3{30, 0, 40}, Vec3{0.12f, 10, 0.16f}, true}};
  for (const Case& c : cases) {
    Car* enemy = BareCar(CarType::Enemy);
    enemy->TriggerBounce(c.hit, Vec3{}, 10.0f);
    Recorder<CarDestroyedEvent> destroyed;
    destroyed.Listen(*enemy->Events());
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
  npc->onTriggerEnter(*notAZone);
  npc->onTriggerEnter(*trigger);
  Steps(25);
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
  EXPECT_NEAR(npc->transform().position().z, 698.0f, 1e-3f);
  EXPECT_NEAR(npc->Body->velocity().length(), 0.0f, 1e-5f);

  Steps(25);
  ASSERT_EQ(pooled.seen.size(), 2u);
  EXPECT_EQ(pooled.seen[1].CurrentMidlineIndex(), 1298);
  EXPECT_NEAR(npc->transform().position().z, 1308.0f, 1e-3f);
}

}  // namespace
}  // namespace vehicles_test
