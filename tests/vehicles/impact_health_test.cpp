/*
 * Checks what a collision does to both cars and how damage turns into lost health, a bump or the
 * end of a chase. The impact tests call the contact and trigger callbacks directly with hand-made
 * contacts, then read body velocities and the events recorded on each car's own event bus. The
 * health tests skip the collision and send health events to that bus, following them through the
 * handler to the bar and the static caught event. The last ones use the bar alone, without a car.
 */
#include "platform/physics/box_collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_system.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_health_handler.hpp"
#include "vehicles/car_impact_controller.hpp"
#include "vehicles/car_ui_health.hpp"

namespace vehicles_test {
namespace {

using roadvex::platform::BoxCollider;
using roadvex::platform::Contact;
using roadvex::platform::layerBit;

class ImpactTest : public VehicleWorld {
 protected:
  // Builds a car that has only impact and health handlers, so nothing drives it. Its collision
  // mask lists enemy, traffic and obstacle layers but not the player's, and with gravity off the
  // velocities read later come from the impacts alone.
  Car* Rammer(CarType type, const Vec3& at) {
    auto vehicle = Vehicle({"CarImpactController", "CarHealthHandler"});
    vehicle->CarLayerMask = layerBit(type == CarType::Player ? kPlayerCarLayer
                                     : type == CarType::Enemy ? kEnemyCarLayer
                                                              : kTrafficCarLayer);
    vehicle->ImpactSettings.collisionLayers =
        layerBit(kEnemyCarLayer) | layerBit(kTrafficCarLayer) | layerBit(kObstacleLayer);
    Car* car = Build(manager, vehicle, type, at);
    car->Body->setUseGravity(false);
    return car;
  }
  // With points set to 0 the contact still carries a filled first point, but the count tells the
  // receiver that there is none to use.
  static Contact ContactWith(SceneObject* other, Body* body, int points = 1) {
    Contact c;
    c.otherObject = other;
    c.otherBody = body;
    c.pointCount = points;
    c.points[0].point = Vec3{0.5f, 0.5f, 21};
    return c;
  }
  void SetUp() override {
    VehicleWorld::SetUp();
    manager = NewCarManager();
  }
  CarManager* manager = nullptr;
};

TEST_F(ImpactTest, AContactOnAnUnlistedLayerChangesNothing) {
  Car* player = Rammer(CarType::Player, Vec3{1, 0.5f, 20});
  Recorder<MovementDecreaseEvent> slowed;
  slowed.Listen(*player->Events());
  Body* crate = NewBody(Vec3{1, 0.5f, 60}, "Crate");
  // Layer 3 is not in the mask that Rammer sets, so neither the slow-down nor the push may happen.
  crate->object().setLayer(3);
  player->onContactEnter(ContactWith(&crate->object(), crate));
  EXPECT_TRUE(slowed.seen.empty());
  EXPECT_EQ(crate->velocity(), Vec3{});
}

TEST_F(ImpactTest, AStandingPlayerThrowsTrafficStraightUpAndHitsTheEnemyWithoutDirection) {
  GameManager(GameState::Playing);
  Car* player = Rammer(CarType::Player, Vec3{1, 0.5f, 20});
  Car* npc = Rammer(CarType::NPC, Vec3{-1, 0.5f, 60});
  Car* enemy = Rammer(CarType::Enemy, Vec3{3, 0.5f, 100});
  Recorder<MovementDecreaseEvent> slowed;
  slowed.Listen(*player->Events());
  Recorder<HealthStatusChangedEvent> hits;
  hits.Listen(*enemy->Events());

  // The standing player has no direction of travel to pass on, so only the fixed upward impulse is
  // left. A single hit is enough to take a traffic car out.
  player->onContactEnter(ContactWith(&npc->object(), npc->Body.get()));
  EXPECT_FALSE(npc->IsAlive);
  EXPECT_NEAR((npc->Body->velocity() - Vec3{0, 1, 0}).length(), 0.0f, 1e-4f);  // (0, 5, 0) on mass 5
  EXPECT_LT(npc->Body->angularVelocity().z, 0.0f);  // the player is to the right: torque (0, 0, −2)
  EXPECT_TRUE(npc->CollisionParticles->isPlaying());

  player->onContactEnter(ContactWith(&enemy->object(), enemy->Body.get()));
  ASSERT_EQ(hits.seen.size(), 1u);
  EXPECT_EQ(hits.seen[0].ImpactDirection(), Vec3{});
  // Damage is a negative amount on the same event that heals with a positive one. Ten points leave
  // the enemy alive, and the player is slowed once for each of the two hits.
  EXPECT_FLOAT_EQ(hits.seen[0].Amount(), -10.0f);
  EXPECT_TRUE(enemy->IsAlive);
  EXPECT_EQ(slowed.seen.size(), 2u);
  EXPECT_FLOAT_EQ(slowed.seen[0].SpeedDecrease(), 2.0f);
}

TEST_F(ImpactTest, AMovingPlayerHandsTheEnemyItsScaledDirection) {
  Car* player = Rammer(CarType::Player, Vec3{1, 0.5f, 20});
  Car* enemy = Rammer(CarType::Enemy, Vec3{3, 0.5f, 100});
  Recorder<HealthStatusChangedEvent> hits;
  hits.Listen(*enemy->Events());
  player->Body->setVelocity(Vec3{0, 0, 10});
  player->onContactEnter(ContactWith(&enemy->object(), enemy->Body.get()));
  ASSERT_EQ(hits.seen.size(), 1u);
  // The direction follows the player's travel along z and is scaled to 15 × 150 = 2250. It has no
  // upward part, unlike the push given to traffic or loose bodies.
  EXPECT_NEAR((hits.seen[0].ImpactDirection() - Vec3{0, 0, 15 * 150}).length(), 0.0f, 1e-2f);
}

TEST_F(ImpactTest, ContactsWithoutPointsStopBeforeTheCarReactionAndOtherBodiesArePushed) {
  Car* player = Rammer(CarType::Player, Vec3{1, 0.5f, 20});
  Car* npc = Rammer(CarType::NPC, Vec3{-1, 0.5f, 60});
  Recorder<MovementDecreaseEvent> slowed;
  slowed.Listen(*player->Events());
  // The layer is listed, yet a contact without points ends before the traffic car is destroyed or
  // the player slowed. The barrel below gets the same empty contact and is still pushed, because a
  // body that is not a car needs no contact point.
  player->onContactEnter(ContactWith(&npc->object(), npc->Body.get(), 0));
  EXPECT_TRUE(npc->IsAlive);
  EXPECT_TRUE(slowed.seen.empty());

  Body* barrel = NewBody(Vec3{3, 0.5f, 140}, "Barrel");
  barrel->object().setLayer(kObstacleLayer);
  player->Body->setVelocity(Vec3{0, 0, 2});
  player->onContactEnter(ContactWith(&barrel->object(), barrel, 0));
  EXPECT_NEAR((barrel->velocity() - Vec3{0, 5, 15}).length(), 0.0f, 1e-3f);  // mass 1
  // The sign of the spin depends on which side the player is on: the player at x 1 is left of the
  // barrel at x 3, the mirror of the earlier traffic car at x −1, whose spin was negative.
  EXPECT_GT(barrel->angularVelocity().z, 0.0f);  // the player is to the left
  EXPECT_EQ(slowed.seen.size(), 1u);
}

TEST_F(ImpactTest, TriggerEntriesSlowThePlayerAndKnockObstaclesLoose) {
  Car* player = Rammer(CarType::Player, Vec3{0, 0.5f, 20});
  Car* npc = Rammer(CarType::NPC, Vec3{0, 0.5f, 60});
  Recorder<MovementDecreaseEvent> slowed, npcSlowed;
  slowed.Listen(*player->Events());
  npcSlowed.Listen(*npc->Events());

  SceneObject* sign = engine.createObject("Sign");
  sign->setLayer(kObstacleLayer);
  sign->transform().setPosition(Vec3{0, 0.5f, 23});
  auto* bare = sign->addComponent<BoxCollider>();
  bare->setIsTrigger(true);
  player->onTriggerEnter(*bare);
  EXPECT_EQ(slowed.seen.size(), 1u);  // no body: only the slow-down

  SceneObject* cone = engine.createObject("Cone");
  cone->setLayer(kObstacleLayer);
  cone->transform().setPosition(Vec3{0, 0.5f, 25});
  auto* coneBody = cone->addComponent<Body>();
  // The cone starts out held in place: kinematic, weightless and a trigger. The entry has to undo
  // both the kinematic and the trigger state, or the obstacle could not fly off as a solid body.
  coneBody->setIsKinematic(true);
  coneBody->setUseGravity(false);
  auto* coneCollider = cone->addComponent<BoxCollider>();
  coneCollider->setIsTrigger(true);
  Steps(1);
  player->onTriggerEnter(*coneCollider);
  EXPECT_EQ(slowed.seen.size(), 2u);
  EXPECT_FALSE(coneBody->isKinematic());
  EXPECT_FALSE(coneCollider->isTrigger());
  EXPECT_LT(coneBody->velocity().z, 0.0f);  // toward the car (own position minus the obstacle's)
  EXPECT_GT(coneBody->velocity().y, 0.0f);
  auto* own = player->CarSpawnPos->child(0)->object().getComponent<roadvex::platform::MeshCollider>();
  ASSERT_NE(own, nullptr);
  // The cone turns solid while the car is already inside its trigger, so the pair is excluded from
  // collision; otherwise the two overlapping shapes would push each other apart.
  EXPECT_TRUE(physics.isIgnored(*coneCollider, *own));

  npc->onTriggerEnter(*bare);
  EXPECT_TRUE(npcSlowed.seen.empty());  // traffic is never slowed
}

class HealthTest : public VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    manager = NewCarManager();
    // The tests below expect the caught event during play, so the state is set before any car is
    // built.
    gm = GameManager(GameState::Playing);
  }
  Car* Enemy() {
    Car* car = Build(manager, Vehicle({"CarHealthHandler"}), CarType::Enemy, Vec3{0, 0.5f, 20});
    car->Body->setUseGravity(false);
    return car;
  }
  CarManager* manager = nullptr;
  ZelGameManager* gm = nullptr;
};

TEST_F(HealthTest, DamageBumpsUntilHealthIsGoneThenTheChaseEnds) {
  Car* enemy = Enemy();
  auto* health = HandlersOf<CarHealthHandler>(*enemy).at(0);
  auto* bar = enemy->object().getComponentInChildren<CarUIHealth>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(health->MaxHealth(), 101.0f);  // 100 + level 1 × 1
  EXPECT_FLOAT_EQ(bar->MaxHealth(), 101.0f);

  Recorder<CarBumpedEvent> bumped;
  Recorder<CarDestroyedEvent> destroyed;
  bumped.Listen(*enemy->Events());
  destroyed.Listen(*enemy->Events());
  Body* caught = nullptr;
  auto onCaught = roadvex::platform::Delegate<void(Body*)>::callable([&](Body* b) { caught = b; });
  ZelGameManager::OnEnemyCaught += onCaught;

  // 101 − 100.5 leaves 0.5, so the car survives and the damage is answered with a bump that passes
  // the impact direction on unchanged. The fill's x scale is the remaining share, 0.5 / 101.
  enemy->Events()->TriggerEvent(HealthStatusChangedEvent(-100.5f, Vec3{0, 0, 7}));
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 0.5f);
  ASSERT_EQ(bumped.seen.size(), 1u);
  EXPECT_EQ(bumped.seen[0].ImpactDirection(), (Vec3{0, 0, 7}));
  EXPECT_NEAR(bar->healthBarRect->transform().localScale().x, 0.5f / 101.0f, 1e-6f);

  enemy->Events()->TriggerEvent(HealthStatusChangedEvent(20.0f, Vec3{}));
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 20.5f);
  enemy->Events()->TriggerEvent(HealthStatusChangedEvent(500.0f, Vec3{}));
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 101.0f);  // healing stops at the maximum
  EXPECT_TRUE(destroyed.seen.empty());

  // Exactly the full health is taken, so reaching zero already counts as destroyed. The fatal hit
  // raises no bump, and neither did the two heals, which is why the bump count is still 1 at the
  // end.
  enemy->Events()->TriggerEvent(HealthStatusChangedEvent(-101.0f, Vec3{}));
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 0.0f);
  ASSERT_FALSE(destroyed.seen.empty());
  EXPECT_EQ(destroyed.seen[0].CarType(), CarType::Enemy);
  EXPECT_EQ(caught, enemy->Body.get());
  EXPECT_FALSE(enemy->IsAlive);
  EXPECT_FALSE(bar->healthBarContainer->activeSelf());
  EXPECT_EQ(bumped.seen.size(), 1u);
  // The static event would otherwise keep a delegate that refers to a local variable of this test.
  ZelGameManager::OnEnemyCaught -= onCaught;
}

TEST_F(HealthTest, WithTheDefaultsTheLevelOneEnemyNeedsElevenHits) {
  Car* enemy = Enemy();
  auto* health = HandlersOf<CarHealthHandler>(*enemy).at(0);
  int hits = 0;
  // Ten hits of 10 leave 1 of the 101 points, and the eleventh stops at 0 rather than −9. The
  // limit of 20 ends the loop if the car never dies.
  while (enemy->IsAlive && hits < 20) {
    enemy->TriggerBounce(Vec3{0, 0, 1}, Vec3{}, 10.0f);
    ++hits;
    Steps(51);  // past the one-second cool-down
  }
  EXPECT_EQ(hits, 11);
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 0.0f);
}

TEST_F(HealthTest, OnlyACarWithAHealthBarKeepsHitPoints) {
  Car* npc = Build(manager, Vehicle({"CarHealthHandler"}), CarType::NPC, Vec3{0, 0.5f, 60});
  auto* health = HandlersOf<CarHealthHandler>(*npc).at(0);
  npc->Events()->TriggerEvent(HealthStatusChangedEvent(-1000.0f, Vec3{}));
  // The handler of a car without a bar does not subscribe at all, so the damage reaches nobody.
  // Its maximum of 0 therefore must not be read as a dead car.
  EXPECT_EQ(npc->Events()->SubscriberCount<HealthStatusChangedEvent>(), 0u);
  EXPECT_TRUE(npc->IsAlive);
  EXPECT_FLOAT_EQ(health->MaxHealth(), 0.0f);
}

TEST(CarUIHealthTest, TheFillFollowsTheHealthAndTheBarHidesAtZero) {
  Engine engine;
  SceneObject* root = engine.createObject("Bar");
  SceneObject* container = engine.createObject("Container", &root->transform());
  SceneObject* fill = engine.createObject("Fill", &container->transform());
  fill->transform().setLocalScale(Vec3{1, 0.3f, 2});
  auto* bar = root->addComponent<CarUIHealth>();
  bar->healthBarContainer.reset(container);
  bar->healthBarRect.reset(fill);
  // UpdateHealth takes a change, not a new value: 80 − 20 = 60 gives a fill of 60 / 80 = 0.75,
  // +100 is held at 80, and −80 empties it. Only x is scaled, so the fill's own 0.3 and 2 have to
  // survive.
  bar->InitializeHealthBar(80);
  bar->UpdateHealth(-20);
  EXPECT_EQ(fill->transform().localScale(), (Vec3{0.75f, 0.3f, 2}));
  bar->UpdateHealth(100);
  EXPECT_EQ(fill->transform().localScale(), (Vec3{1, 0.3f, 2}));
  bar->UpdateHealth(-80);
  EXPECT_FLOAT_EQ(bar->CurrentHealth(), 0.0f);
  EXPECT_FALSE(fill->activeSelf());
  EXPECT_FALSE(container->activeSelf());
}

}  // namespace
}  // namespace vehicles_test

namespace vehicles_test {
namespace {

TEST(CarUIHealthTest, TheBarFacesTheMainCamera) {
  Engine engine;
  SceneObject* cam = engine.createObject("Camera");
  cam->setTag("MainCamera");
  cam->transform().setRotation(Quat::euler(20, 135, 0));
  cam->addComponent<roadvex::platform::Camera>();
  SceneObject* root = engine.createObject("Bar");
  root->transform().setPosition(Vec3{5, 2, 9});
  SceneObject* container = engine.createObject("Container", &root->transform());
  auto* bar = root->addComponent<CarUIHealth>();
  bar->healthBarContainer.reset(container);
  engine.runFrame(0.02f);
  // The container copies the camera's orientation instead of pointing at its position, so its
  // forward axis runs the same way as the camera's. Comparing up as well catches a wrong roll or
  // pitch.
  EXPECT_NEAR(Vec3::dot(container->transform().forward(), cam->transform().forward()), 1.0f, 1e-4f);
  EXPECT_NEAR(Vec3::dot(container->transform().up(), cam->transform().up()), 1.0f, 1e-4f);
}

}  // namespace
}  // namespace vehicles_test
