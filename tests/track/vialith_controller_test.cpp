/*
 * Runs the controller on a straight 400-unit road inside a real engine and physics world. Adding
 * the component builds the track from the road's midline and publishes the road width in a static
 * field that the on-road test reads. Flatness and rotation come from colliders under the road, so
 * those tests place ground plates and sync physics before asking. The last tests run engine frames
 * to move a car and a camera target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/dummy_test_car_controller.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"
#include "track/vialith_controller.hpp"

namespace Kelvaro::Roadvex {
namespace {

using namespace roadvex::platform;

// A square ground plate of half-size h, turned by `tilt`, on `layer`.
void plate(Engine& engine, const Vec3& at, const Quat& tilt, int layer, float h = 40) {
  MeshData m;
  // The tilt goes into the vertices and the object itself stays unrotated.
  for (Vec3 v : {Vec3{-h, 0, -h}, Vec3{-h, 0, h}, Vec3{h, 0, h}, Vec3{h, 0, -h}}) m.vertices.push_back(tilt * v);
  // Both triangles wind so that the cross product of their edges points to +y before tilting.
  m.triangles() = {0, 1, 2, 0, 2, 3};
  SceneObject* o = engine.createObject("plate");
  o->setLayer(layer);
  o->transform().setPosition(at);
  o->addComponent<MeshCollider>()->setMesh(m);
}

class VialithControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RoadData data;
    data.width = 14;
    RoadMarkerData a, b;
    a.position = {10, 0, 0};
    b.position = {410, 0, 0};
    data.markers = {a, b};
    road = buildRoad(engine, data);
    // The tests use the track straight after this call, without running a frame.
    controller = road->object().addComponent<VialithController>();
  }
  // The controller overwrites this static with the road's 14, so the value is put back for later
  // tests.
  void TearDown() override { VialithController::roadWidth = 8.0f; }
  // Index of the midline point nearest to x on this straight road.
  int indexAt(float x) const { return static_cast<int>(x - 10.0f) - 1; }

  Engine engine;
  // Declared after the engine because it takes a reference to it; destruction runs in reverse, so
  // the world goes first.
  PhysicsWorld world{engine};
  Vialith* road = nullptr;
  VialithController* controller = nullptr;
};

TEST_F(VialithControllerTest, CreationBuildsTheTrackAndPublishesTheWidth) {
  ASSERT_NE(controller->currentTrackInfo, nullptr);
  const int count = static_cast<int>(roadMidline(roadDataOf(*road)).size());
  ASSERT_GE(count, 400);
  EXPECT_EQ(controller->midLineLength(), count);
  EXPECT_EQ(controller->currentTrackInfo->trackLength(), count);
  EXPECT_EQ(controller->currentTrackInfo->finishLineIndex, count);
  // The closing copy of the first point folds back along the road and is cleaned away.
  EXPECT_EQ(controller->currentTrackInfo->midline.size(), static_cast<std::size_t>(count));
  EXPECT_FLOAT_EQ(VialithController::roadWidth, 14.0f);
  int index = indexAt(96);
  // With a width of 8 the limit would be 8² + 100 = 164 and the point would be off the road, so
  // this also proves that the published width is used.
  EXPECT_TRUE(controller->FindIndexOnRoad(index, {100.2f, 0, 16}, 120));  // 256 < 14² + 100
  EXPECT_EQ(index, indexAt(100));
  EXPECT_NEAR(controller->GetMidlinePoint(index, 0).x, 100.0f, 1e-3f);
}

TEST_F(VialithControllerTest, MidlineIsBuiltEvenWhenTheChainWasBuiltBefore) {
  Engine other;
  Vialith* fresh = buildRoad(other, RoadData{});
  std::vector<Vec3> line;
  // Brings the chain up to date beforehand, so a controller that waited for a rebuild would be
  // left without a midline.
  fresh->GetMidline(line, 1.0f);  // the chain is now up to date
  auto* c = fresh->object().addComponent<VialithController>();
  EXPECT_EQ(c->midLineLength(), 20);
}

// The plates on layers 6 and 8 stand for road. A slope on layer 3 is ignored, so the road there
// still counts as flat.
TEST_F(VialithControllerTest, FlatnessAgainstRoadLayers) {
  struct Case {
    const char* name;
    Quat tilt;
    int layer;
    bool flat;
  };
  // About 11.3 degrees. Turning around z makes the plate climb along x, the direction of the road.
  const float slope = std::atan(1.0f / 5.0f) * kRad2Deg;  // rises 1 unit over 5
  const Case cases[] = {{"level road", Quat::identity(), 6, true},
                        {"sloped road", Quat::euler(0, 0, slope), 8, false},
                        {"slope on another layer", Quat::euler(0, 0, slope), 3, true},
                        {"barely tilted", Quat::euler(0, 0, 0.5f), 6, true}};
  int k = 0;
  for (const Case& c : cases) {
    // Plates reach 40 units each way and stand 100 apart, so each query meets only its own plate.
    const float x = 60.0f + 100.0f * static_cast<float>(k++);
    plate(engine, {x, 0, 0}, c.tilt, c.layer);
    // No frame runs between placing the plate and the query, so physics is synced by hand.
    world.syncTransforms();
    EXPECT_EQ(controller->IsRoadFlat(indexAt(x)), c.flat) << c.name;
  }
}

TEST_F(VialithControllerTest, RoadRotationTakesTheSurfaceNormalAsUp) {
  // A turn around x is a sideways bank for a road along +x: up leans in the y-z plane while
  // forward stays +x.
  plate(engine, {60, 0, 0}, Quat::euler(20, 0, 0), 6);
  world.syncTransforms();
  const Quat r = controller->GetRoadRotation(indexAt(60));
  const Vec3 up = r * Vec3::up(), forward = r * Vec3::forward();
  const Vec3 normal = Quat::euler(20, 0, 0) * Vec3::up();
  EXPECT_NEAR(up.y, normal.y, 1e-3f);
  EXPECT_NEAR(up.z, normal.z, 1e-3f);
  EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
  // The plate spans only x = 20 to 100. Without a surface the result is identity, not a rotation
  // facing along the road.
  EXPECT_EQ(controller->GetRoadRotation(indexAt(300)), Quat::identity());  // nothing under the road there
}

TEST_F(VialithControllerTest, DummyCarDrivesAlongTheMidline) {
  SceneObject* car = engine.createObject("car");
  car->transform().setPosition({30, 0.5f, 1});
  auto* body = car->addComponent<Body>();
  // There is no ground in this scene, so gravity would pull the car down.
  body->setUseGravity(false);
  car->addComponent<BoxCollider>();
  auto* dummy = car->addComponent<DummyTestCarController>();
  dummy->vialithController.reset(controller);
  // Starts the search at the car's own position instead of the beginning of the track.
  dummy->currentMidlineIndex = indexAt(30);
  // 60 frames of 0.02 make 1.2 seconds, in which the car must cover more than 10 units.
  for (int i = 0; i < 60; ++i) engine.runFrame(0.02f);
  EXPECT_TRUE(dummy->foundRoad);
  EXPECT_GT(car->transform().position().x, 40.0f);
  EXPECT_GT(dummy->currentMidlineIndex, indexAt(40));
  // The road direction is kept at half length, so it is not a unit vector.
  EXPECT_NEAR(dummy->roadForward.length(), 0.5f, 1e-4f);
  EXPECT_NEAR(dummy->roadStraightness, 1.0f, 1e-4f);
}

TEST_F(VialithControllerTest, CameraTargetEasesForwardAndDebugSphereIsDrawnOnly) {
  SceneObject* target = engine.createObject("target");
  target->transform().setPosition({0, 2, 0});
  target->transform().setRotation(Quat::yaw(90));  // forward is +x
  controller->DoStartTargetAnimate(&target->transform(), 10, 0.5f);
  engine.runFrame(0.1f);
  const float early = target->transform().position().x;
  EXPECT_GT(early, 0.0f);
  // Together with the first frame this makes 1.1 seconds, well past the 0.5 of the animation, so
  // the target must also stay at its end point.
  for (int i = 0; i < 10; ++i) engine.runFrame(0.1f);
  EXPECT_NEAR(target->transform().position().x, 10.0f, 1e-2f);
  EXPECT_NEAR(target->transform().position().y, 2.0f, 1e-4f);

  SceneObject* sphere = controller->AddDebugSphere({1, 2, 3}, 0.5f, Color{1, 0, 0});
  EXPECT_EQ(sphere->name(), "DebugSphere");
  EXPECT_EQ(sphere->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(sphere->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  ASSERT_NE(sphere->getComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(sphere->getComponent<MeshRenderer>()->sharedMaterial()->color, (Color{1, 0, 0}));
  // Without a collider the sphere cannot get in the way of cars or ground queries.
  EXPECT_EQ(sphere->getComponent<Collider>(), nullptr);
}

}  // namespace
}  // namespace Kelvaro::Roadvex
