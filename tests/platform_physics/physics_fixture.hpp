/*
 * Gives each test a new engine and world, lets it fill the scene through helpers that hand back
 * plain pointers, then advances both in fixed steps.
 */
#pragma once
// An engine with a physics world and helpers to build bodies and colliders in tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics.hpp"

namespace roadvex::platform::testing_physics {

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time is static, so without this a test would start from the clock the previous one left.
    Time::reset();
    engine = std::make_unique<Engine>();
    world = std::make_unique<PhysicsWorld>(*engine);
  }
  void TearDown() override {
    // The engine goes first, while the world it was paired with still exists; a world the test has
    // already reset stays null.
    engine.reset();
    world.reset();
  }

  // Frames of exactly one physics step each.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(Time::fixedDeltaTime());
  }

  SceneObject* object(const std::string& name, const Vec3& position = {}, int layer = 0) {
    // Placed before any collider is added, as later moves reach queries only after a sync, step or
    // collider change.
    SceneObject* o = engine->createObject(name);
    o->transform().setPosition(position);
    o->setLayer(layer);
    return o;
  }
  // Size is before scaling: the default on an object scaled by 2 is a 2 m cube.
  BoxCollider* box(SceneObject* o, const Vec3& size = {1, 1, 1}) {
    auto* c = o->addComponent<BoxCollider>();
    c->setSize(size);
    return c;
  }
  Body* body(SceneObject* o, float mass = 1, bool gravity = false) {
    auto* b = o->addComponent<Body>();
    b->setMass(mass);
    b->setUseGravity(gravity);
    return b;
  }
  // A free-floating 1 m box body.
  Body* boxBody(const std::string& name, const Vec3& position, float mass = 1, int layer = 0) {
    SceneObject* o = object(name, position, layer);
    box(o);
    return body(o, mass);
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<PhysicsWorld> world;
};

// Checks each axis separately, so a tolerance of 0 demands equal components; a miss doesn't end
// the test.
inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace roadvex::platform::testing_physics
