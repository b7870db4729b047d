#pragma once
// The physics of a game scene rebuilt in bare Bullet, as a program using Bullet directly would
// hold it: one collision object per collider (the same shapes, sizes and placements), the same
// bodies (mass, kinematic or dynamic, rotation lock, gravity), the game's layers as Bullet's
// collision groups and masks, and the traffic cars' box sweeps as one convexSweepTest each.
// Every step it takes the game's placements and velocities over first, so both worlds solve the
// same configuration.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/engine.hpp"

namespace roadvex::platform {
class Body;
class Collider;
class PhysicsWorld;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {
class CarAutoSteering;
}

namespace roadvex::bench {

class BareLevel {
 public:
  // Mirrors every active collider of `engine` (in `world`) and the auto-steered cars.
  BareLevel(platform::Engine& engine, platform::PhysicsWorld& world);
  ~BareLevel();
  BareLevel(const BareLevel&) = delete;
  BareLevel& operator=(const BareLevel&) = delete;

  // Takes the game's placements and velocities over (not part of the timed work).
  void mirror();
  // One step of 0.02 s, the contact walk and the sweeps of the cars that sweep this step.
  void step();

  int objectCount() const { return static_cast<int>(objects_.size()); }
  int sweepsLastStep() const { return sweeps_; }
  int sweepHitsLastStep() const { return sweepHits_; }
  int contactsLastStep() const { return contacts_; }
  // Wall-clock seconds of all steps so far: Bullet's step (with the contact walk), the sweeps.
  double stepSeconds() const { return stepSeconds_; }
  double sweepSeconds() const { return sweepSeconds_; }

 private:
  struct Mirrored {
    const platform::Collider* collider;
    const platform::Body* body;  // null when static
    btCollisionObject* object;
    bool dynamic;
  };
  struct Sweeper {
    const Kelvaro::Roadvex::CarAutoSteering* steering;
    const platform::Body* body;
  };

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
  };

  btCollisionShape* makeShape(const platform::Collider& collider, bool forBody);

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  Filter filter_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<Mirrored> mirrored_;
  std::vector<Sweeper> sweepers_;
  std::unique_ptr<btBoxShape> sweepBox_;
  btVector3 gravity_;
  int sweeps_ = 0, sweepHits_ = 0, contacts_ = 0;
  double stepSeconds_ = 0, sweepSeconds_ = 0;
};

}  // namespace roadvex::bench
