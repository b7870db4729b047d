#pragma once
// What one thread needs for the world's box sweeps, kept from one sweep to the next (internal to
// the physics library): the dispatcher whose pools hand out Bullet's collision algorithms and the
// manifolds of the contact tests, and the buffers of the broadphase walk. The world's own uses the
// world's dispatcher; a query thread's has a dispatcher of its own, so threads share nothing they
// write.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <memory>
#include <vector>

#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

struct PhysicsWorld::SweepScratch {
  // Sweeps through `dispatcher` (the world's).
  explicit SweepScratch(btCollisionDispatcher& dispatcher);
  // Sweeps through a dispatcher of its own, configured as `like`.
  static std::unique_ptr<SweepScratch> withOwnDispatcher(const btCollisionDispatcher& like);

  // An object the broadphase holds near a batch of sweeps, with the volume it holds it by.
  struct Candidate {
    btCollisionObject* object;
    btDbvtVolume volume;
  };
  std::vector<Candidate> candidates;
  std::vector<const btDbvtNode*> treeStack, shapeStack;
  std::unique_ptr<btDefaultCollisionConfiguration> ownConfiguration;
  std::unique_ptr<btCollisionDispatcher> ownDispatcher;
  btCollisionDispatcher* dispatcher;
};

}  // namespace roadvex::platform
