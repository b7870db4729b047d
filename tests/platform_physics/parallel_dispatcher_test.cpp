#include "platform/physics/parallel_dispatcher.hpp"

#include <gtest/gtest.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics_fixture.hpp"
#include "platform/physics/query_workers.hpp"
#include "platform/physics/sweep_forecast.hpp"

namespace roadvex::platform {
namespace {

// Bullet's dispatcher, counting the manifolds it makes and drops.
struct CountingDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
    ++made;
    return btCollisionDispatcher::getNewManifold(b0, b1);
  }
  void releaseManifold(btPersistentManifold* manifold) override {
    ++dropped;
    btCollisionDispatcher::releaseManifold(manifold);
  }
  int made = 0, dropped = 0;
};

// A scene whose narrow phase makes and drops manifolds within single steps: car-like compound
// hulls driving over a bumpy triangle-mesh road, a long two-box bar spinning through a field of
// boxes (its children leave some bodies' bounds while others start touching) and box stacks.
// `helpers` < 0: Bullet's own dispatcher; otherwise the parallel one with that many helpers.
struct Scene {
  btDefaultCollisionConfiguration configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  ParallelDispatcher* parallel = nullptr;
  std::unique_ptr<QueryWorkers> workers;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  btTriangleMesh mesh;
  std::unique_ptr<btBvhTriangleMeshShape> road;
  btBoxShape chassis{btVector3(0.9f, 0.3f, 2)}, crate{btVector3(0.5f, 0.5f, 0.5f)}, barEnd{btVector3(0.4f, 0.4f, 0.4f)};
  btConvexHullShape cabin;
  std::vector<std::unique_ptr<btCompoundShape>> compounds;
  std::unique_ptr<btCollisionObject> ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* bar = nullptr;

  explicit Scene(int helpers) {
    if (helpers < 0) {
      dispatcher = std::make_unique<CountingDispatcher>(&configuration);
    } else {
      auto own = std::make_unique<ParallelDispatcher>(&configuration);
      parallel = own.get();
      parallel->setParallelFrom(1);
      if (helpers > 0) workers = std::make_unique<QueryWorkers>(helpers);
      parallel->setWorkers(workers.get());
      dispatcher = std::move(own);
    }
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    world->setGravity(btVector3(0, -9.81f, 0));
    buildRoad();
    for (float x : {-0.6f, 0.6f})
      for (float z : {-0.5f, 0.5f}) cabin.addPoint(btVector3(x * (z > 0 ? 0.8f : 1.0f), 0.35f, z));
    for (float x : {-0.8f, 0.8f})
      for (float z : {-0.9f, 0.9f}) cabin.addPoint(btVector3(x, -0.1f, z));
    for (int i = 0; i < 6; ++i) {
      auto& car = addCompound();
      car.addChildShape(btTransform::getIdentity(), &chassis);
      car.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, -0.3f)), &cabin);
      btRigidBody& b = addBody(car, 800, btVector3(-12.0f + i * 4.5f, 1.2f + 0.3f * i, -6.0f + i));
      b.setLinearVelocity(btVector3(i % 2 ? 3.0f : -2.0f, 0, 4.0f - i));
      b.setAngularVelocity(btVector3(0, 0.4f * (i - 3), 0));
    }
    auto& ends = addCompound();
    ends.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-3.5f, 0, 0)), &barEnd);
    ends.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(3.5f, 0, 0)), &barEnd);
    bar = &addBody(ends, 400, btVector3(0, 0.6f, 12));
    for (int i = 0; i < 16; ++i) {
      const float angle = i * 0.39f, radius = i % 2 ? 2.4f : 3.4f;
      addBody(crate, 5, btVector3(radius * std::cos(angle), 0.6f, 12 + radius * std::sin(angle)));
    }
    for (int column = 0; column < 3; ++column)
      for (int level = 0; level < 4; ++level)
        addBody(crate, 2, btVector3(14.0f + column * 1.3f, 1.0f + level * 1.02f, 2.0f + 0.05f * level));
  }

  ~Scene() {
    for (auto& b : bodies) world->removeRigidBody(b.get());
    world->removeCollisionObject(ground.get());
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void buildRoad() {
    constexpr int kCells = 24;
    constexpr float kCell = 2.5f;
    auto height = [](int x, int z) { return 0.15f * std::sin(x * 1.3f) * std::cos(z * 0.7f); };
    for (int x = 0; x < kCells; ++x)
      for (int z = 0; z < kCells; ++z) {
        auto at = [&](int i, int k) {
          return btVector3((i - kCells / 2) * kCell, height(i, k), (k - kCells / 2) * kCell);
        };
        mesh.addTriangle(at(x, z), at(x + 1, z), at(x + 1, z + 1));
        mesh.addTriangle(at(x, z), at(x + 1, z + 1), at(x, z + 1));
      }
    road = std::make_unique<btBvhTriangleMeshShape>(&mesh, true);
    ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(road.get());
    world->addCollisionObject(ground.get());
  }
  btCompoundShape& addCompound() { return *compounds.emplace_back(std::make_unique<btCompoundShape>(true)); }
  btRigidBody& addBody(btCollisionShape& shape, float mass, const btVector3& at) {
    btVector3 inertia;
    shape.calculateLocalInertia(mass, inertia);
    auto& b = bodies.emplace_back(std::make_unique<btRigidBody>(mass, nullptr, &shape, inertia));
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    b->setActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(b.get());
    return *b;
  }
  // The bar is driven round and round. A batch of the helpers comes first, as the world's forecast
  // sweeps do, so that they are awake for the narrow phase.
  void step() {
    if (workers) workers->run(2, [](int, int) {});
    bar->setAngularVelocity(btVector3(0, 4.0f, 0));
    world->stepSimulation(1.0f / 50, 0);
  }

  // Each manifold in the dispatcher's order: the indices of its two objects and its point count.
  std::vector<int> manifolds() const {
    std::vector<int> out;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      out.insert(out.end(), {m->getBody0()->getWorldArrayIndex(), m->getBody1()->getWorldArrayIndex(),
                             m->getNumContacts(), m->m_index1a});
    }
    return out;
  }
};

bool same(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
bool same(const btRigidBody& a, const btRigidBody& b) {
  const btTransform& ta = a.getWorldTransform();
  const btTransform& tb = b.getWorldTransform();
  for (int r = 0; r < 3; ++r)
    if (!same(ta.getBasis()[r], tb.getBasis()[r])) return false;
  return same(ta.getOrigin(), tb.getOrigin()) && same(a.getLinearVelocity(), b.getLinearVelocity()) &&
         same(a.getAngularVelocity(), b.getAngularVelocity());
}

TEST(ParallelDispatcherTest, StepsBitForBitAsBulletsSerialDispatch) {
  Scene bullet(-1);
  std::vector<std::unique_ptr<Scene>> parallel;
  for (int helpers : {0, 1, 3}) parallel.push_back(std::make_unique<Scene>(helpers));
  auto& counts = static_cast<CountingDispatcher&>(*bullet.dispatcher);
  int stepsThatDropAndMakeManifolds = 0;
  for (int n = 0; n < 300; ++n) {
    counts.made = counts.dropped = 0;
    bullet.step();
    stepsThatDropAndMakeManifolds += counts.made > 0 && counts.dropped > 0;
    const std::vector<int> expected = bullet.manifolds();
    for (auto& scene : parallel) {
      scene->step();
      ASSERT_EQ(scene->manifolds(), expected) << "step " << n;
      for (std::size_t i = 0; i < bullet.bodies.size(); ++i)
        ASSERT_TRUE(same(*bullet.bodies[i], *scene->bodies[i])) << "body " << i << " step " << n;
    }
  }
  // The scene did what it is for, and the dispatches with helpers ran across the lanes.
  EXPECT_GT(stepsThatDropAndMakeManifolds, 10) << stepsThatDropAndMakeManifolds;
  EXPECT_EQ(parallel[0]->parallel->parallelDispatches(), 0u);
  EXPECT_GT(parallel[2]->parallel->parallelDispatches(), 0u);
}

// Objects leaving the world mid-run release their manifolds outside a dispatch.
TEST(ParallelDispatcherTest, RemovedBodiesReleaseTheirManifoldsAsBullet) {
  Scene bullet(-1), parallel(3);
  for (int n = 0; n < 120; ++n) {
    if (n == 40 || n == 80) {
      for (Scene* s : {&bullet, &parallel}) s->world->removeRigidBody(s->bodies[static_cast<std::size_t>(n / 20)].get());
    }
    bullet.step();
    parallel.step();
    ASSERT_EQ(parallel.manifolds(), bullet.manifolds()) << "step " << n;
  }
}


std::array<std::uint32_t, 3> bits(const Vec3& v) {
  return {std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y), std::bit_cast<std::uint32_t>(v.z)};
}

// Asks for one sweep every step, as a car does, so that the world's helpers are awake in steps.
struct StepSweep : SweepForecast {
  bool forecastSweeps(SweepRequest& r) override {
    r.centerCount = 1;
    r.halfExtents = {0.5f, 0.5f, 0.5f};
    r.direction = {0, 0, 1};
    r.maxDistance = 5;
    r.layerMask = kAllLayers;
    r.hitsPerSweep = 4;
    return true;
  }
};

// The physics world steps the same with its narrow phase on helpers as on the calling thread
// alone: a pile of boxes of mixed surfaces on the ground, some on a layer that passes through it,
// an ignored pair and a trigger among them.
class ParallelWorldTest : public testing_physics::PhysicsTest {
 protected:
  std::vector<Vec3> run(int helpers, int steps) {
    world->setQueryThreads(helpers);
    for (StepSweep& f : sweeps) f.forecastIn(world.get());
    world->setLayerCollision(0, 1, false);
    SceneObject* ground = object("ground", {0, -0.5f, 0});
    box(ground, {40, 1, 40});
    std::vector<Body*> boxes;
    for (int i = 0; i < 24; ++i) {
      const Vec3 at{(i % 4) * 0.9f - 1.3f, 0.6f + (i / 4) * 1.05f, (i % 3) * 0.2f};
      SceneObject* o = object("box" + std::to_string(i), at, i % 7 == 3 ? 1 : 0);
      BoxCollider* c = box(o);
      c->setFriction(0.2f + 0.1f * static_cast<float>(i % 5));
      c->setBounciness(i % 2 ? 0.3f : 0.0f);
      boxes.push_back(body(o, 1 + static_cast<float>(i % 3), true));
    }
    world->ignoreCollision(*boxes[4]->object().getComponent<Collider>(), *boxes[8]->object().getComponent<Collider>());
    SceneObject* zone = object("zone", {0, 2, 0});
    box(zone, {3, 3, 3})->setIsTrigger(true);
    std::vector<Vec3> path;
    for (int n = 0; n < steps; ++n) {
      this->steps(1);
      for (Body* b : boxes) path.push_back(b->transform().position());
    }
    return path;
  }
  StepSweep sweeps[2];
};

TEST_F(ParallelWorldTest, StepsTheSameWithAndWithoutHelpers) {
  constexpr int kSteps = 150;
  const std::vector<Vec3> alone = run(0, kSteps);
  TearDown();
  SetUp();
  const std::vector<Vec3> helped = run(3, kSteps);
  ASSERT_EQ(alone.size(), helped.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    ASSERT_EQ(bits(alone[i]), bits(helped[i])) << "box " << i % 24 << " step " << i / 24;
  }
  // The pile settled on the ground; the boxes on the other layer fell through it.
  EXPECT_GT(alone[alone.size() - 24].y, -0.1f);
  EXPECT_LT(alone[alone.size() - 24 + 3].y, -1.0f);
}

}  // namespace
}  // namespace roadvex::platform
