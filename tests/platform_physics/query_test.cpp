#include <gtest/gtest.h>

#include <array>

#include "physics_fixture.hpp"

namespace roadvex::platform::testing_physics {
namespace {

using QueryTest = PhysicsTest;

// A road of two triangles tilted about x by `degrees`, clockwise seen from above.
MeshData tiltedRoad(float degrees) {
  MeshData m;
  Quat tilt = Quat::euler(degrees, 0, 0);
  for (Vec3 v : {Vec3{-5, 0, -5}, Vec3{-5, 0, 5}, Vec3{5, 0, 5}, Vec3{5, 0, -5}}) m.vertices.push_back(tilt * v);
  m.triangles() = {0, 1, 2, 0, 2, 3};
  return m;
}

TEST_F(QueryTest, RayDownOntoStaticMeshOnLayerSixHitsWithSurfaceNormal) {
  SceneObject* road = object("road", {0, 2, 0}, 6);
  auto* mesh = road->addComponent<MeshCollider>();
  mesh->setMesh(tiltedRoad(20));
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 10, 0}, Vec3::down(), 20, layerBit(6) | layerBit(8), hit));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_EQ(hit.body, nullptr);
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  expectNear(hit.point, {0, 2, 0}, 1e-3f);
  expectNear(hit.normal, Quat::euler(20, 0, 0) * Vec3::up(), 1e-3f);
  EXPECT_FALSE(mesh->usesConvexHull());
  // Other layers, too short a ray, or a ray pointing away find nothing.
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, Vec3::down(), 20, layerBit(5), hit));
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, Vec3::down(), 7.9f, kAllLayers, hit));
  EXPECT_FALSE(Physics::raycast({0, 10, 0}, Vec3::up(), 20, kAllLayers, hit));
}

TEST_F(QueryTest, MeshWithBadIndicesKeepsItsGoodTriangles) {
  MeshData m = tiltedRoad(0);
  m.triangles().insert(m.triangles().end(), {0, 99, 1, 7, 8});  // out of range and a partial triangle
  SceneObject* road = object("road", {}, 0);
  road->addComponent<MeshCollider>()->setMesh(m);
  auto* empty = object("empty", {20, 0, 0})->addComponent<MeshCollider>();
  empty->setMesh(MeshData{});
  RaycastHit hit;
  EXPECT_TRUE(Physics::raycast({1, 5, 1}, Vec3::down(), 10, kAllLayers, hit));
  EXPECT_FALSE(Physics::raycast({20, 5, 0}, Vec3::down(), 10, kAllLayers, hit));
  steps(2);  // an empty mesh is simply nothing to collide with
}

// Colliders sharing one mesh share its triangles, per scale; a new mesh or another scale is
// triangulated anew, also after the colliders of the first are gone.
TEST_F(QueryTest, SharedMeshesAnswerLikeCopiesAndFollowTheirMeshAndScale) {
  auto tilted = std::make_shared<const MeshData>(tiltedRoad(20));
  struct Case {
    std::shared_ptr<const MeshData> mesh;
    float scale;
    float tilt;  // of the mesh the ray must meet
  };
  RaycastHit copied, sharedHit;
  for (const Case& k : {Case{tilted, 1, 20}, Case{tilted, 1, 20}, Case{tilted, 2, 20},
                        Case{std::make_shared<const MeshData>(tiltedRoad(-10)), 1, -10}, Case{tilted, 1, 20}}) {
    SceneObject* copy = object("copy", {0, 2, 0}, 6);
    copy->transform().setLocalScale({k.scale, k.scale, k.scale});
    copy->addComponent<MeshCollider>()->setMesh(tiltedRoad(k.tilt));
    // Off the unscaled mesh where it is scaled up.
    const Vec3 from{1, 10, 3 * k.scale};
    ASSERT_TRUE(Physics::raycast(from, Vec3::down(), 20, layerBit(6), copied));
    engine->destroyImmediately(copy);
    // Two objects of the same mesh side by side, then the ray on the second.
    SceneObject* first = object("first", {-40, 2, 0}, 6);
    SceneObject* second = object("second", {0, 2, 0}, 6);
    for (SceneObject* o : {first, second}) {
      o->transform().setLocalScale({k.scale, k.scale, k.scale});
      o->addComponent<MeshCollider>()->setSharedMesh(k.mesh);
    }
    ASSERT_TRUE(Physics::raycast(from - Vec3{40, 0, 0}, Vec3::down(), 20, layerBit(6), sharedHit));
    ASSERT_TRUE(Physics::raycast(from, Vec3::down(), 20, layerBit(6), sharedHit));
    EXPECT_EQ(sharedHit.distance, copied.distance) << k.tilt << " x" << k.scale;
    expectNear(sharedHit.normal, copied.normal, 0);
    engine->destroyImmediately(first);
    engine->destroyImmediately(second);
  }
  auto* none = object("none", {80, 0, 0})->addComponent<MeshCollider>();
  none->setSharedMesh(nullptr);
  RaycastHit hit;
  EXPECT_FALSE(Physics::raycast({80, 5, 0}, Vec3::down(), 10, kAllLayers, hit));
}

TEST_F(QueryTest, RaycastAllSortsAndKeepsTheNearestWhenTheBufferIsShort) {
  for (int i = 0; i < 4; ++i) box(object("b" + std::to_string(i), {0, 0, 10.0f - 2 * i}));
  std::array<RaycastHit, 8> hits;
  ASSERT_EQ(Physics::raycastAll({}, Vec3::forward() * 3, 100, kAllLayers, hits), 4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(hits[i].distance, 3.5f + 2 * i, 1e-3f);
  std::array<RaycastHit, 2> two;
  ASSERT_EQ(Physics::raycastAll({}, Vec3::forward(), 100, kAllLayers, two), 2);
  EXPECT_NEAR(two[0].distance, 3.5f, 1e-3f);
  EXPECT_NEAR(two[1].distance, 5.5f, 1e-3f);
}

TEST_F(QueryTest, BoxSweepReportsNearestFirstAndRespectsTheMask) {
  Body* far = boxBody("far", {1, 0, 20}, 1, 7);
  Body* near = boxBody("near", {-1, 0, 10}, 1, 7);
  boxBody("otherLayer", {0, 0, 5}, 1, 3);
  std::array<RaycastHit, 10> hits;
  int n = Physics::boxSweepAll({0, 0, 0}, {1, 1, 1}, Vec3::forward(), 30, layerBit(7), hits);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(hits[0].body, near);
  EXPECT_EQ(hits[1].body, far);
  EXPECT_NEAR(hits[0].distance, 8.5f, 0.05f);  // box front at 1, target face at 9.5
  EXPECT_NEAR(hits[1].distance, 18.5f, 0.05f);
  EXPECT_NEAR(hits[0].normal.z, -1, 1e-3f);
  EXPECT_NEAR(hits[0].point.z, 9.5f, 0.05f);
  // Too short to reach anything on the mask; the other layer is in reach.
  EXPECT_EQ(Physics::boxSweepAll({0, 0, 0}, {1, 1, 1}, Vec3::forward(), 5, layerBit(7), hits), 0);
  EXPECT_EQ(Physics::boxSweepAll({0, 0, 0}, {1, 1, 1}, Vec3::forward(), 5, kAllLayers, hits), 1);
}

TEST_F(QueryTest, SweepStartingInsideAColliderReportsItAtDistanceZero) {
  Body* self = boxBody("self", {0, 0, 0}, 1, 2);
  boxBody("ahead", {0, 0, 6}, 1, 2);
  std::array<RaycastHit, 10> hits;
  int n = Physics::boxSweepAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Vec3::forward(), 10, layerBit(2), hits);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(hits[0].body, self);
  EXPECT_EQ(hits[0].distance, 0.0f);
  EXPECT_NEAR(hits[1].distance, 5.0f, 0.05f);
  // Starting ahead of the own collider leaves it out.
  EXPECT_EQ(Physics::boxSweepAll({0, 0, 1.5f}, {0.5f, 0.5f, 0.5f}, Vec3::forward(), 10, layerBit(2), hits), 1);
}

TEST_F(QueryTest, BatchOfSweepsFindsWhatEachSweepFindsAlone) {
  // Cars as bodies with a child collider (compound), a static box, one overlapping a start, one
  // on another layer, and more targets than a lane's buffer holds.
  for (int i = 0; i < 14; ++i) {
    SceneObject* car = object("car" + std::to_string(i), {static_cast<float>(i % 5) - 2.0f, 0, 3.0f + 1.5f * i}, 2);
    body(car, 1);
    SceneObject* model = engine->createObject("model", &car->transform());
    model->setLayer(2);
    model->transform().setLocalPosition({0.2f, 0, 0});
    box(model, {0.8f, 1, 1.2f});
  }
  box(object("wall", {1, 0, 12}, 2), {1, 2, 0.5f});
  boxBody("otherLayer", {0, 0, 6}, 1, 3);
  const std::array<Vec3, 3> starts{Vec3{-1, 0, 0}, Vec3{0, 0, 4.2f}, Vec3{1, 0, 0.5f}};
  for (float length : {0.0f, 4.0f, 30.0f}) {
    std::array<RaycastHit, 3 * 5> batch;
    std::array<int, 3> counts{};
    Physics::boxSweepAllMany(starts, {0.5f, 0.5f, 0.5f}, Vec3::forward(), length, layerBit(2), batch, counts);
    for (std::size_t lane = 0; lane < starts.size(); ++lane) {
      std::array<RaycastHit, 5> alone;
      const int n = Physics::boxSweepAll(starts[lane], {0.5f, 0.5f, 0.5f}, Vec3::forward(), length, layerBit(2), alone);
      ASSERT_EQ(counts[lane], n) << "lane " << lane << ", length " << length;
      for (int i = 0; i < n; ++i) {
        const RaycastHit& h = batch[lane * 5 + static_cast<std::size_t>(i)];
        EXPECT_EQ(h.collider, alone[i].collider);
        EXPECT_EQ(h.body, alone[i].body);
        EXPECT_EQ(h.distance, alone[i].distance);
        EXPECT_EQ(h.point, alone[i].point);
      }
    }
  }
  // The middle lane starts inside car1 (its box spans z 3.9 to 5.1): it comes first, at distance 0.
  std::array<RaycastHit, 3 * 5> batch;
  std::array<int, 3> counts{};
  Physics::boxSweepAllMany(starts, {0.5f, 0.5f, 0.5f}, Vec3::forward(), 30, layerBit(2), batch, counts);
  ASSERT_GT(counts[1], 1);
  EXPECT_EQ(batch[5].distance, 0.0f);
  EXPECT_EQ(batch[5].body->object().name(), "car1");
  EXPECT_EQ(counts[0], 5);  // a full lane keeps its five nearest
}

TEST_F(QueryTest, ColliderFollowsItsObjectIntoAndOutOfABody) {
  SceneObject* car = object("car", {0, 0, 10}, 2);
  Body* b = body(car, 1);
  SceneObject* loose = object("loose", {0, 0, 10}, 2);
  BoxCollider* c = box(loose);
  std::array<RaycastHit, 4> hits;
  ASSERT_EQ(Physics::boxSweepAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Vec3::forward(), 20, layerBit(2), hits), 1);
  EXPECT_EQ(hits[0].body, nullptr);
  EXPECT_EQ(c->attachedBody(), nullptr);
  // Moved under the body: the next step builds it into the body's shape.
  loose->transform().setParent(&car->transform(), true);
  steps(1);
  EXPECT_EQ(c->attachedBody(), b);
  ASSERT_EQ(Physics::boxSweepAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Vec3::forward(), 20, layerBit(2), hits), 1);
  EXPECT_EQ(hits[0].body, b);
  // And out again.
  loose->transform().setParent(nullptr, true);
  steps(1);
  EXPECT_EQ(c->attachedBody(), nullptr);
  EXPECT_TRUE(b->colliders().empty());
}

TEST_F(QueryTest, TriggersAreLeftOutOfQueriesUnlessAsked) {
  BoxCollider* zone = box(object("zone", {0, 0, 5}), {2, 2, 2});
  zone->setIsTrigger(true);
  RaycastHit hit;
  std::array<Collider*, 4> found;
  EXPECT_FALSE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1, kAllLayers, found), 0);
  world->setQueriesHitTriggers(true);
  EXPECT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_EQ(hit.collider, zone);
  EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1, kAllLayers, found), 1);
}

TEST_F(QueryTest, OverlapSphereFindsEachTouchingColliderOnce) {
  SceneObject* car = object("car", {0, 0, 0}, 1);
  body(car);
  BoxCollider* a = box(car);
  SceneObject* child = engine->createObject("child", &car->transform());
  child->setLayer(1);
  child->transform().setLocalPosition({0, 0, 1});
  auto* s = child->addComponent<SphereCollider>();
  s->setRadius(0.5f);
  box(object("farAway", {10, 0, 0}, 1));
  std::array<Collider*, 4> found{};
  int n = Physics::overlapSphere({0, 0, 0.5f}, 0.6f, layerBit(1), found);
  ASSERT_EQ(n, 2);
  EXPECT_TRUE((found[0] == a && found[1] == s) || (found[0] == s && found[1] == a));
  EXPECT_EQ(Physics::overlapSphere({0, 0, 0.5f}, 0.6f, layerBit(2), found), 0);
}

TEST_F(QueryTest, ClosestPointAndBoundsOfEachShape) {
  SceneObject* o = object("o", {10, 0, 0});
  o->transform().setLocalScale({2, 2, 2});
  BoxCollider* b = box(o);  // 2 m cube after scaling
  expectNear(b->closestPoint({20, 0, 0}), {11, 0, 0});
  expectNear(b->closestPoint({10.2f, 0.3f, 0}), {10.2f, 0.3f, 0});  // inside: the point itself
  Bounds bb = b->bounds();
  expectNear(bb.min, {9, -1, -1}, 0.05f);
  expectNear(bb.max, {11, 1, 1}, 0.05f);

  auto* sphere = object("s", {0, 5, 0})->addComponent<SphereCollider>();
  sphere->setRadius(2);
  expectNear(sphere->closestPoint({0, 5, 10}), {0, 5, 2});

  auto* capsule = object("c", {0, -5, 0})->addComponent<CapsuleCollider>();
  capsule->setRadius(0.5f);
  capsule->setHeight(3);  // inner segment from y -1 to 1
  expectNear(capsule->closestPoint({0, 5, 0}), {0, -3.5f, 0});
  expectNear(capsule->closestPoint({4, -5, 0}), {0.5f, -5, 0});

  auto* mesh = object("m", {0, 0, 30})->addComponent<MeshCollider>();
  mesh->setMesh(tiltedRoad(0));
  expectNear(mesh->closestPoint({1, 3, 31}), {1, 0, 31});
  expectNear(mesh->closestPoint({9, 0, 30}), {5, 0, 30});
}

TEST_F(QueryTest, MeshOnABodyCollidesAsItsHull) {
  SceneObject* ground = object("ground", {0, -0.5f, 0});
  box(ground, {20, 1, 20});
  SceneObject* car = object("car", {0, 2, 0});
  Body* b = body(car, 1, true);
  MeshData cube;
  for (int i = 0; i < 8; ++i) cube.vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  cube.triangles() = {0, 1, 2};  // the hull uses every vertex, whatever the triangles
  auto* mesh = car->addComponent<MeshCollider>();
  mesh->setMesh(cube);
  steps(100);
  EXPECT_TRUE(mesh->usesConvexHull());
  EXPECT_NEAR(car->transform().position().y, 0.5f, 0.08f);
  EXPECT_NEAR(b->velocity().y, 0, 0.05f);
}

// Queries see transforms as of the last step; a collider change or an explicit sync brings in
// code's moves at once, and autoSyncTransforms does so before every query.
TEST_F(QueryTest, QueriesSeeMovedTransformsAfterSyncOrStep) {
  SceneObject* wall = object("wall", {0, 0, 5});
  box(wall);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  wall->transform().setPosition({0, 0, 8});
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "not yet synced";
  world->syncTransforms();
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  wall->transform().setPosition({0, 0, 3});
  steps(1);
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  world->setAutoSyncTransforms(true);
  wall->transform().setPosition({0, 0, 6});
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // Moving or scaling what it hangs from moves and scales it too.
  world->setAutoSyncTransforms(false);
  SceneObject* holder = object("holder", {0, 0, 0});
  wall->transform().setParent(&holder->transform(), true);
  steps(1);
  holder->transform().setPosition({0, 0, 2});
  steps(1);
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  holder->transform().setLocalScale({1, 1, 3});
  steps(1);
  ASSERT_TRUE(Physics::raycast({}, Vec3::forward(), 30, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 2 + 6 * 3 - 1.5f, 1e-2f);  // centre at 20, half depth 1.5
}

TEST_F(QueryTest, WithoutAWorldQueriesFindNothing) {
  Body* early = boxBody("early", {0, -5, 0});  // outlives the world
  steps(1);
  world.reset();
  EXPECT_EQ(early->object().getComponent<Collider>()->world(), nullptr);
  EXPECT_EQ(PhysicsWorld::current(), nullptr);
  RaycastHit hit;
  std::array<RaycastHit, 2> hits;
  std::array<Collider*, 2> found;
  EXPECT_FALSE(Physics::raycast({}, Vec3::down(), 10, kAllLayers, hit));
  EXPECT_EQ(Physics::raycastAll({}, Vec3::down(), 10, kAllLayers, hits), 0);
  EXPECT_EQ(Physics::boxSweepAll({}, Vec3::one(), Vec3::down(), 10, kAllLayers, hits), 0);
  EXPECT_EQ(Physics::overlapSphere({}, 1, kAllLayers, found), 0);
  // Components keep working without a world.
  Body* b = boxBody("b", {});
  b->addForce({1, 0, 0}, ForceMode::VelocityChange);
  steps(1);
  expectNear(b->velocity(), {1, 0, 0});
}

}  // namespace
}  // namespace roadvex::platform::testing_physics
