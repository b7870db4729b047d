#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/island_solver.hpp"
#include "platform/physics/query_workers.hpp"

namespace roadvex::platform {
namespace {

// Many islands at once: a row of boxes dropped on static ground, a stack (one island of several
// bodies), a body falling free, and a kinematic slab sliding under two boxes that rest on it in
// separate islands.
template <class Solver>
struct Scene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  Solver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)}, ground{btVector3(40, 0.5f, 40)}, slab{btVector3(3, 0.25f, 1)};
  std::unique_ptr<btCollisionObject> floor;
  std::unique_ptr<btRigidBody> kinematic;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  Scene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(&ground);
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(floor.get());
    kinematic = std::make_unique<btRigidBody>(0, nullptr, &slab);
    kinematic->setCollisionFlags(kinematic->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    kinematic->setActivationState(DISABLE_DEACTIVATION);
    kinematic->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 3, 10)));
    world.addRigidBody(kinematic.get());
    for (int i = 0; i < 12; ++i) add(btVector3(-20 + i * 3.0f, 1 + 0.2f * i, 0), btQuaternion(0.1f * i, 0.3f, 0.05f * i));
    for (int i = 0; i < 5; ++i) add(btVector3(10, 0.5f + i * 1.02f, -8), btQuaternion(0.02f * i, 0, 0));
    add(btVector3(-15, 60, -15), btQuaternion::getIdentity());
    add(btVector3(-2, 3.8f, 10), btQuaternion::getIdentity());
    add(btVector3(2, 3.8f, 10), btQuaternion::getIdentity());
  }
  void add(const btVector3& at, const btQuaternion& rotation) {
    btVector3 inertia;
    box.calculateLocalInertia(1, inertia);
    auto b = std::make_unique<btRigidBody>(1, nullptr, &box, inertia);
    b->setWorldTransform(btTransform(rotation, at));
    world.addRigidBody(b.get());
    bodies.push_back(std::move(b));
  }
  ~Scene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(kinematic.get());
    world.removeCollisionObject(floor.get());
  }
  void step(int n) {
    btTransform t = kinematic->getWorldTransform();
    t.setOrigin(t.getOrigin() + btVector3(0.01f * static_cast<float>(n % 40 < 20 ? 1 : -1), 0, 0));
    kinematic->getMotionState() ? kinematic->getMotionState()->setWorldTransform(t) : kinematic->setWorldTransform(t);
    world.stepSimulation(1.0f / 50, 0);
  }
};

bool same(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

TEST(IslandSolverTest, IslandsSolvedSideBySideGiveBulletsResultsBitForBit) {
  for (int helpers : {1, 3}) {
    SCOPED_TRACE(helpers);
    QueryWorkers workers(helpers);
    Scene<btSequentialImpulseConstraintSolver> bullet;
    Scene<IslandSolver> ours;
    for (int n = 0; n < 200; ++n) {
      // Batches back to back, as the sweeps of a headless run give them: the helpers stay awake,
      // so the islands go to them.
      workers.run(helpers + 1, [](int, int) {});
      ours.solver.setWorkers(&workers, ours.world.getSolverInfo());
      bullet.step(n);
      ours.step(n);
      for (std::size_t i = 0; i < bullet.bodies.size(); ++i) {
        const btRigidBody& a = *bullet.bodies[i];
        const btRigidBody& b = *ours.bodies[i];
        ASSERT_TRUE(same(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin())) << "body " << i << " step " << n;
        ASSERT_TRUE(same(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i << " step " << n;
        ASSERT_TRUE(same(a.getAngularVelocity(), b.getAngularVelocity())) << "body " << i << " step " << n;
      }
    }
    // Bullet's batching was set aside for the side-by-side islands and comes back without lanes.
    EXPECT_EQ(ours.world.getSolverInfo().m_minimumSolverBatchSize, 1);
    ours.solver.setWorkers(nullptr, ours.world.getSolverInfo());
    EXPECT_EQ(ours.world.getSolverInfo().m_minimumSolverBatchSize, bullet.world.getSolverInfo().m_minimumSolverBatchSize);
    // The scene did what it is for: the boxes on the slab ride it, the stack stands.
    EXPECT_GT(ours.bodies[18]->getWorldTransform().getOrigin().y(), 3.0f);
    EXPECT_GT(ours.bodies[16]->getWorldTransform().getOrigin().y(), 4.0f);
  }
}

}  // namespace
}  // namespace roadvex::platform
