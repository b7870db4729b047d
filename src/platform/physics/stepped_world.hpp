#pragma once
// Bullet's dynamics world as the physics world steps it (internal to the physics library). Bullet
// recomputes the bounds of every object before each step; a static object's bounds change only
// when it is moved or given another shape, and the physics world brings them up to date itself
// when it moves one. So a static object whose placement and shape are as they were at its last
// full update only gets the broadphase's bookkeeping of an update (its place in the current
// stage), which is all an update with equal bounds does: the broadphase trees, the pairs and with
// them the solver's order stay exactly as before.
#include <btBulletDynamicsCommon.h>

namespace roadvex::platform {

class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
  // An object (re)added gets a full update first: Bullet's first bounds leave out the margins.
  void addCollisionObject(btCollisionObject* object, int group = btBroadphaseProxy::StaticFilter,
                          int mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter) override;
};

}  // namespace roadvex::platform
