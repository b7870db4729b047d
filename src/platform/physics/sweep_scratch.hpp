#pragma once
// Buffers a world's box sweeps keep from one sweep to the next (internal to the physics library).
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <vector>

#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

struct PhysicsWorld::SweepScratch {
  SweepScratch();
  // An object the broadphase holds near a batch of sweeps, with the volume it holds it by.
  struct Candidate {
    btCollisionObject* object;
    btDbvtVolume volume;
  };
  std::vector<Candidate> candidates;
  std::vector<const btDbvtNode*> treeStack, shapeStack;
};

}  // namespace roadvex::platform
