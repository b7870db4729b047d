/*
 * Checks rotation conventions, placement through parent chains, child lookup and the matrix behind
 * a placement. The transform tests build small hierarchies in a fresh engine, change an ancestor
 * and read world values from a descendant, so a stale cached value would show up as a wrong
 * number. Vectors are compared within a tolerance, while the matrix test compares exact bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/core/engine.hpp"

using namespace roadvex::platform;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// Three ways to build the same quarter turn must agree that positive yaw takes +z to +x. The yaw
// of 200 must come back as 200, not −160, and the difference from 350 to 10 is the short way
// across zero, 20, not −340.
TEST(MathTest, YawTurnsForwardTowardRight) {
  expectNear(Quat::yaw(90) * Vec3::forward(), Vec3::right());
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Quat::lookRotation(Vec3::right()) * Vec3::forward(), Vec3::right());
  EXPECT_NEAR(Quat::euler(10, 200, 30).eulerAngles().y, 200, 1e-3f);
  EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-4f);
  EXPECT_NEAR(fmath::deltaAngle(350, 10), 20, 1e-5f);
}

// The parent's yaw turns the child's local (0, 0, 2) into (2, 0, 0), which added to (10, 0, 0)
// gives (12, 0, 0). Placing the child at the world origin leaves an offset of (−10, 0, 0), which
// is (0, 0, −10) in the parent's turned axes.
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

// World rotations and positions are kept apart (a rotation read computes no matrices): in
// whatever order they are read, both follow every change above them.
TEST(TransformTest, RotationAndPositionFollowAncestorsInAnyReadOrder) {
  Engine engine;
  SceneObject* root = engine.createObject("R");
  SceneObject* mid = engine.createObject("M", &root->transform());
  SceneObject* leaf = engine.createObject("L", &mid->transform());
  mid->transform().setLocalPosition({0, 0, 2});
  leaf->transform().setLocalPosition({1, 0, 0});
  const Transform& t = leaf->transform();
  for (bool rotationFirst : {true, false}) {
    SCOPED_TRACE(rotationFirst);
    // The second pass turns the root the other way, so values cached in the first pass would be
    // wrong for it.
    root->transform().setPositionAndRotation({10, 0, 0}, Quat::yaw(rotationFirst ? 90.0f : -90.0f));
    Vec3 p;
    Vec3 f;
    if (rotationFirst) {
      f = t.forward();
      p = t.position();
    } else {
      p = t.position();
      f = t.forward();
    }
    const float s = rotationFirst ? 1.0f : -1.0f;
    expectNear(f, Vec3::right() * s);
    // For s = 1 the yaw of 90 turns mid's (0, 0, 2) into (2, 0, 0) and leaf's (1, 0, 0) into (0,
    // 0, −1), giving (12, 0, −1). For s = −1 both offsets change sign, giving (8, 0, 1).
    expectNear(p, {10 + 2 * s, 0, -1 * s});
    // A half turn in the middle of the chain reverses the leaf's forward. It is undone below so
    // that the next pass starts from the same local rotations.
    mid->transform().setLocalRotation(Quat::yaw(180));
    expectNear(t.forward(), Vec3::right() * -s);
    mid->transform().setLocalRotation(Quat::identity());
  }
}

// A slash in the path steps down one level. C is created after A, so finding it at index 0 shows
// that the reordering took effect.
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

// The elements are compared as integers because float equality takes −0 and 0 as the same. The
// cases mix in negative zeros, a mirrored axis, zero scales and very large and small factors,
// where a different order of operations could change a sign or the last bit.
TEST(MathTest, DirectPlacementMatrixEqualsTheProductBitForBit) {
  // Transforms cache trs(); it must give exactly what translation * rotation * scaling gives,
  // negative zeros and all, so that nothing downstream moves by a rounding.
  struct Case {
    Vec3 t;
    Quat q;
    Vec3 s;
  };
  const Case cases[] = {
      {{0, 0, 0}, Quat::identity(), {1, 1, 1}},
      {{-0.0f, 3.5f, -1e-7f}, Quat::euler({0, 180, 0}), {1, -1, 0}},
      {{12.25f, -0.0f, 400.125f}, Quat::euler({33, -71, 12.5f}), {0.3f, 2, -0.0f}},
      {{-5, 5, -5}, Quat{-0.0f, 0.7071068f, -0.0f, 0.7071068f}, {1e-30f, 1e30f, 7}},
  };
  for (const Case& c : cases) {
    const Mat4 direct = Mat4::trs(c.t, c.q, c.s);
    const Mat4 product = Mat4::translation(c.t) * Mat4::rotation(c.q) * Mat4::scaling(c.s);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(direct.m[i]), std::bit_cast<std::uint32_t>(product.m[i])) << i;
  }
}
