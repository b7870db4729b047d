#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/stepped_world.hpp"

namespace roadvex::platform {
namespace {

// The same scene in Bullet's own world and in SteppedWorld: a row of static boxes, one of which
// is moved and one given a new shape along the way, and dynamic boxes falling onto them.
template <class World>
struct Scene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &configuration};
  btBoxShape box{btVector3(1, 0.5f, 1)}, wide{btVector3(3, 0.5f, 1)};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  Scene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (int i = 0; i < 6; ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&box);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(i * 2.5f, 0, 0)));
      world.addCollisionObject(o.get());
      statics.push_back(std::move(o));
    }
    for (int i = 0; i < 6; ++i) {
      btVector3 inertia;
      box.calculateLocalInertia(1, inertia);
      auto b = std::make_unique<btRigidBody>(1, nullptr, &box, inertia);
      b->setWorldTransform(btTransform(btQuaternion(0.1f * i, 0.2f, 0), btVector3(i * 2.5f + 0.3f, 2 + i, 0.2f)));
      world.addRigidBody(b.get());
      bodies.push_back(std::move(b));
    }
  }
  // The world reads its objects' proxies when destroyed: they leave it first.
  ~Scene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& o : statics) world.removeCollisionObject(o.get());
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void step(int n) {
    if (n == 20) statics[2]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(5, -0.3f, 0.5f)));
    if (n == 40) statics[4]->setCollisionShape(&wide);
    world.stepSimulation(1.0f / 50, 0);
  }
};

bool same(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

TEST(SteppedWorldTest, StepsExactlyAsBulletsOwnWorld) {
  Scene<btDiscreteDynamicsWorld> bullet;
  Scene<SteppedWorld> stepped;
  for (int n = 0; n < 120; ++n) {
    bullet.step(n);
    stepped.step(n);
    for (std::size_t i = 0; i < bullet.bodies.size(); ++i) {
      ASSERT_TRUE(same(bullet.bodies[i]->getWorldTransform().getOrigin(), stepped.bodies[i]->getWorldTransform().getOrigin()))
          << "body " << i << " step " << n;
      ASSERT_TRUE(same(bullet.bodies[i]->getLinearVelocity(), stepped.bodies[i]->getLinearVelocity()));
    }
    for (std::size_t i = 0; i < bullet.statics.size(); ++i) {
      const btBroadphaseProxy* a = bullet.statics[i]->getBroadphaseHandle();
      const btBroadphaseProxy* b = stepped.statics[i]->getBroadphaseHandle();
      ASSERT_TRUE(same(a->m_aabbMin, b->m_aabbMin) && same(a->m_aabbMax, b->m_aabbMax)) << "static " << i << " step " << n;
    }
    ASSERT_EQ(bullet.world.getDispatcher()->getNumManifolds(), stepped.world.getDispatcher()->getNumManifolds());
  }
  // The boxes came to rest on the statics, the moved one included.
  EXPECT_LT(stepped.bodies[2]->getWorldTransform().getOrigin().y(), 1.5f);
}

}  // namespace
}  // namespace roadvex::platform
