#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "physics_fixture.hpp"

namespace roadvex::platform::testing_physics {
namespace {

using BodyTest = PhysicsTest;

// Each force mode's effect on a free body of mass 5 after one step.
TEST_F(BodyTest, ForceModesFollowTheirUnits) {
  struct Case {
    ForceMode mode;
    Vec3 expected;  // velocity after one 0.02 s step for a vector (10, 0, 0)
  } cases[] = {
      {ForceMode::Impulse, {2, 0, 0}},          // 10 / 5
      {ForceMode::VelocityChange, {10, 0, 0}},  // mass ignored
      {ForceMode::Acceleration, {0.2f, 0, 0}},  // 10 × 0.02
      {ForceMode::Force, {0.04f, 0, 0}},        // 10 / 5 × 0.02
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Body* b = boxBody("b" + std::to_string(i), {i * 10.0f, 0, 0}, 5);
    ++i;
    b->addForce({10, 0, 0}, c.mode);
    steps(1);
    expectNear(b->velocity(), c.expected);
    steps(1);
    expectNear(b->velocity(), c.expected);  // nothing carries over to the next step
  }
}

TEST_F(BodyTest, InstantModesChangeVelocityAtOnce) {
  Body* b = boxBody("b", {}, 5);
  steps(1);
  b->addForce({0, 0, 5}, ForceMode::Impulse);
  expectNear(b->velocity(), {0, 0, 1});
  b->addForce({0, 0, 5}, ForceMode::VelocityChange);
  expectNear(b->velocity(), {0, 0, 6});
}

TEST_F(BodyTest, GravityMovesOnlyBodiesThatUseIt) {
  Body* falling = boxBody("falling", {0, 0, 0});
  falling->setUseGravity(true);
  Body* floating = boxBody("floating", {5, 0, 0});
  steps(50);  // one second
  EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
  EXPECT_LT(falling->transform().position().y, -4.5f);
  expectNear(floating->velocity(), {});
  expectNear(floating->transform().position(), {5, 0, 0});
}

// Drag removes drag × step of the velocity every step, before forces act.
TEST_F(BodyTest, DragIsProportionalToSpeedAndStep) {
  Body* b = boxBody("b", {});
  b->setDrag(2);
  b->setVelocity({10, 0, 0});
  steps(1);
  expectNear(b->velocity(), {10 * (1 - 2 * 0.02f), 0, 0});
  // Under a steady acceleration a the speed settles where drag takes what a adds: a / drag.
  b->setVelocity({});
  for (int i = 0; i < 1000; ++i) {
    b->addForce({3, 0, 0}, ForceMode::Acceleration);
    steps(1);
  }
  EXPECT_NEAR(b->velocity().x, 1.5f, 1e-3f);
}

// A component that scales the velocity by 0.96 and adds a push every step settles at
// push / 0.04 with the body's default drag (none).
class Pusher : public Component {
 public:
  Body* body = nullptr;
  Vec3 push;
  void onFixedStep() override {
    body->setVelocity(body->velocity() * 0.96f);
    body->addForce(push, ForceMode::VelocityChange);
  }
};

TEST_F(BodyTest, ScaledVelocityWithPushSettlesWithDefaultDrag) {
  Body* b = boxBody("car", {});
  EXPECT_EQ(b->drag(), 0.0f);
  auto* pusher = b->object().addComponent<Pusher>();
  pusher->body = b;
  pusher->push = {0, 0, 0.5f * 3};  // direction of length 0.5, speed 3
  steps(600);
  EXPECT_NEAR(b->velocity().z, 37.5f, 0.01f);
}

TEST_F(BodyTest, TorqueModesAndFrozenRotation) {
  Body* b = boxBody("b", {}, 6);  // unit cube of mass 6: inertia 6 × (1 + 1) / 12 = 1
  b->setAngularDrag(0);
  steps(1);
  expectNear(b->inertiaTensor(), {1, 1, 1}, 1e-4f);
  b->addTorque({0, 2, 0}, ForceMode::Impulse);
  expectNear(b->angularVelocity(), {0, 2, 0});
  b->addTorque({0, 1, 0}, ForceMode::VelocityChange);
  expectNear(b->angularVelocity(), {0, 3, 0});
  steps(1);
  // Positive yaw turns +z toward +x.
  EXPECT_GT((b->transform().rotation() * Vec3::forward()).x, 0.0f);

  Body* frozen = boxBody("frozen", {10, 0, 0});
  frozen->setFreezeRotation(true);
  frozen->addTorque({5, 5, 5}, ForceMode::Impulse);
  frozen->addForceAtPosition({0, 0, 1}, {10, 1, 0}, ForceMode::Impulse);
  steps(5);
  expectNear(frozen->angularVelocity(), {});
  EXPECT_EQ(frozen->transform().rotation(), Quat::identity());
  expectNear(frozen->velocity(), {0, 0, 1});
}

// Unit cube of mass 6 (inertia 1), pushed 1 m to the side of its centre: an impulse of
// (0, 0, 6) and a velocity change of (0, 0, 1) both give v = (0, 0, 1) and a moment
// (1, 0, 0) × (0, 0, 6) = (0, −6, 0).
TEST_F(BodyTest, ForceAtPositionAlsoTurns) {
  struct Case {
    ForceMode mode;
    Vec3 vector;
  } cases[] = {{ForceMode::Impulse, {0, 0, 6}}, {ForceMode::VelocityChange, {0, 0, 1}}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Body* b = boxBody("b", {x, 0, 0}, 6);
    b->addForceAtPosition(c.vector, {x + 1, 0, 0}, c.mode);
    expectNear(b->velocity(), {0, 0, 1});
    expectNear(b->angularVelocity(), {0, -6, 0}, 1e-3f);
    x += 10;
  }
}

TEST_F(BodyTest, CentreOfMassFollowsCollidersAndCanBeSet) {
  SceneObject* o = object("car", {0, 0, 0});
  Body* b = body(o);
  SceneObject* child = engine->createObject("model", &o->transform());
  child->transform().setLocalPosition({0, 0, 2});
  box(child);
  steps(1);
  expectNear(b->centerOfMass(), {0, 0, 2});
  expectNear(b->worldCenterOfMass(), {0, 0, 2});
  b->setCenterOfMass({0, -1, 0});
  steps(1);
  expectNear(b->worldCenterOfMass(), {0, -1, 0});
  expectNear(o->transform().position(), {});  // the object stays where it was
}

TEST_F(BodyTest, TransformMovesTeleportTheBodyKeepingVelocity) {
  Body* b = boxBody("b", {});
  b->setVelocity({1, 0, 0});
  steps(1);
  b->transform().setPosition({100, 0, 0});
  steps(1);
  expectNear(b->transform().position(), {100.02f, 0, 0});
  b->setPosition({0, 5, 0});
  expectNear(b->position(), {0, 5, 0});
  expectNear(b->velocity(), {1, 0, 0});
}

// A collider's pose in its body comes from the local placements in between: near the origin it
// is the world round trip's answer, and far away and turned it is still the same to the bit.
TEST_F(BodyTest, AShapePoseInItsBodyIsTheSameWhereverTheBodyIs) {
  SceneObject* car = object("car", {});
  car->transform().setLocalScale({1.5f, 1.5f, 1.5f});
  SceneObject* model = engine->createObject("model", &car->transform());
  model->transform().setLocalPosition({0.5f, 0.25f, 2});
  model->transform().setLocalRotation(Quat::euler({0, 30, 0}));
  model->transform().setLocalScale({2, 1, 1});
  SceneObject* part = engine->createObject("part", &model->transform());
  part->transform().setLocalRotation(Quat::euler({10, 0, 0}));
  BoxCollider* c = box(part);
  c->setCenter({0.1f, 0.2f, 0.3f});

  Vec3 pos;
  Quat rot;
  c->shapePoseIn(car->transform(), pos, rot);
  expectNear(pos, car->transform().rotation().inverse() * (c->shapePosition() - car->transform().position()), 1e-5f);
  EXPECT_GT(std::fabs(Quat::dot(rot, car->transform().rotation().inverse() * c->shapeRotation())), 1 - 1e-6f);

  car->transform().setPositionAndRotation({12345.6f, 78.9f, -4321.0f}, Quat::euler({3, 71, -5}));
  Vec3 farPos;
  Quat farRot;
  c->shapePoseIn(car->transform(), farPos, farRot);
  EXPECT_EQ(farPos, pos);
  EXPECT_EQ(farRot, rot);
}

// A body takes over every move of its object, also one made by moving the object's parent, and
// nothing else: a step with no move leaves the body where physics put it.
TEST_F(BodyTest, AMovedParentTakesItsBodyAlong) {
  SceneObject* holder = object("holder", {0, 0, 0});
  SceneObject* crate = engine->createObject("crate", &holder->transform());
  crate->transform().setLocalPosition({1, 0, 0});
  box(crate);
  Body* b = body(crate);
  b->setVelocity({0, 0, 1});
  steps(1);
  expectNear(b->position(), {1, 0, 0.02f});
  holder->transform().setPosition({0, 5, 0});
  steps(1);
  expectNear(b->position(), {1, 5, 0.04f});
  expectNear(crate->transform().position(), {1, 5, 0.04f});
  steps(1);
  expectNear(b->position(), {1, 5, 0.06f});
}

// The step writes a body's pose to its object only when the pose changed or the object was moved
// since: a body at rest leaves its object (and whatever caches its placement) untouched.
TEST_F(BodyTest, ABodyAtRestLeavesItsObjectUntouched) {
  Body* resting = boxBody("resting", {3, 0, 0});
  Body* moving = boxBody("moving", {-3, 0, 0});
  moving->setVelocity({1, 0, 0});
  steps(2);
  const Transform& still = resting->transform();
  const std::uint64_t version = still.placementVersion();
  std::uint64_t movingVersion = moving->transform().placementVersion();
  for (int i = 0; i < 5; ++i) {
    steps(1);
    EXPECT_EQ(still.placementVersion(), version);
    EXPECT_GT(moving->transform().placementVersion(), movingVersion);
    movingVersion = moving->transform().placementVersion();
  }
  // Moved by the game, it is where the game put it, after the step too.
  resting->transform().setPosition({10, 0, 0});
  steps(1);
  expectNear(resting->transform().position(), {10, 0, 0});
  expectNear(resting->position(), {10, 0, 0});
  resting->setVelocity({0, 1, 0});
  steps(1);
  expectNear(resting->transform().position(), {10, 0.02f, 0});
}

}  // namespace
}  // namespace roadvex::platform::testing_physics
