#include <gtest/gtest.h>

#include "platform/core/engine.hpp"

using namespace roadvex::platform;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(MathTest, YawTurnsForwardTowardRight) {
  expectNear(Quat::yaw(90) * Vec3::forward(), Vec3::right());
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Quat::lookRotation(Vec3::right()) * Vec3::forward(), Vec3::right());
  EXPECT_NEAR(Quat::euler(10, 200, 30).eulerAngles().y, 200, 1e-3f);
  EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-4f);
  EXPECT_NEAR(fmath::deltaAngle(350, 10), 20, 1e-5f);
}

TEST(TransformTest, WorldPlacementThroughParents) {
  Engine engine;
  SceneObject* parent = engine.createObject("P");
  SceneObject* child = engine.createObject("C", &parent->transform());
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setRotation(Quat::yaw(90));
  child->transform().setLocalPosition({0, 0, 2});
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), Vec3::right());
  child->transform().setPosition({0, 0, 0});
  expectNear(child->transform().localPosition(), {0, 0, -10});
  // Re-parenting keeps the world placement.
  child->transform().setParent(nullptr);
  expectNear(child->transform().position(), {0, 0, 0});
  EXPECT_EQ(parent->transform().childCount(), 0);
  EXPECT_EQ(parent->transform().find("C"), nullptr);
}

TEST(TransformTest, FindByPathAndSiblingOrder) {
  Engine engine;
  SceneObject* root = engine.createObject("Root");
  SceneObject* a = engine.createObject("A", &root->transform());
  engine.createObject("B", &a->transform());
  SceneObject* c = engine.createObject("C", &root->transform());
  EXPECT_EQ(root->transform().find("A/B")->object().name(), "B");
  c->transform().setAsFirstSibling();
  EXPECT_EQ(root->transform().child(0), &c->transform());
}
