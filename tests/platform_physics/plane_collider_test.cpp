#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "physics_fixture.hpp"

namespace roadvex::platform::testing_physics {
namespace {

using PlaneColliderTest = PhysicsTest;

// Boxes dropped onto the ground far out, where a ground box's contacts lose precision, and one
// sunk halfway into it: all end resting level on top.
TEST_F(PlaneColliderTest, BodiesComeToRestOnTopFarOutAndFromBelow) {
  object("ground")->addComponent<PlaneCollider>();
  struct Case { Vec3 start; };
  std::vector<Body*> bodies;
  for (Case c : {Case{{0, 1.5f, 0}}, Case{{20000, 1.5f, -15000}}, Case{{-5, -0.2f, 40}}}) {
    Body* b = boxBody("box", c.start);
    b->setUseGravity(true);
    bodies.push_back(b);
  }
  steps(150);
  for (Body* b : bodies) {
    const Vec3 at = b->transform().position();
    EXPECT_NEAR(at.y, 0.5f, 0.03f) << at.x;
    EXPECT_LT(b->velocity().length(), 0.05f) << at.x;
    EXPECT_LT(Vec3::angle(b->transform().up(), Vec3::up()), 1.0f) << at.x;
  }
}

TEST_F(PlaneColliderTest, QueriesMeetItsSurfaceAndATiltedPlaneIsAWall) {
  auto* ground = object("ground", {0, 2, 0}, 8)->addComponent<PlaneCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({300, 10, -40}, Vec3::down(), 20, layerBit(8), hit));
  EXPECT_EQ(hit.collider, ground);
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  expectNear(hit.normal, Vec3::up(), 1e-4f);
  EXPECT_FALSE(Physics::raycast({300, 10, -40}, Vec3::down(), 20, layerBit(5), hit));
  EXPECT_FALSE(Physics::raycast({300, 10, -40}, Vec3::up(), 20, kAllLayers, hit));
  // Solid below: a point under the surface is its own nearest point.
  expectNear(ground->closestPoint({7, 5, 9}), {7, 2, 9});
  expectNear(ground->closestPoint({7, -5, 9}), {7, -5, 9});

  SceneObject* wallObject = object("wall", {10, 0, 0});
  wallObject->transform().setRotation(Quat::euler(0, 0, 90));  // up axis now faces -x
  auto* wall = wallObject->addComponent<PlaneCollider>();
  expectNear(wallObject->transform().up(), {-1, 0, 0});
  ASSERT_TRUE(Physics::raycast({0, 50, 3}, Vec3::right(), 30, layerBit(0), hit));
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 10, 1e-3f);
  std::array<RaycastHit, 4> hits;
  EXPECT_EQ(Physics::boxSweepAll({0, 50, 3}, {1, 1, 1}, Vec3::right(), 30, layerBit(0), hits), 1);
  EXPECT_NEAR(hits[0].distance, 9, 1e-2f);
}

// A plane cannot move: below a body it is left out, and the body falls as if it were not there.
TEST_F(PlaneColliderTest, OnABodyItCollidesWithNothing) {
  object("ground")->addComponent<PlaneCollider>();
  SceneObject* o = object("carried", {0, 5, 0});
  o->addComponent<PlaneCollider>();
  Body* b = body(o, 1, true);
  steps(10);
  EXPECT_LT(b->transform().position().y, 5.0f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 20, 0}, Vec3::down(), 30, kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

}  // namespace
}  // namespace roadvex::platform::testing_physics
