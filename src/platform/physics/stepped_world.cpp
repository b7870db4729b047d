#include "platform/physics/stepped_world.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace roadvex::platform {

namespace {

// The broadphase's stage lists, as its own updates keep them (links[0] previous, links[1] next;
// an update puts the proxy first in the current stage).
void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

// The update revision of a static object at its last full bounds update, kept in its second user
// index (unused otherwise; -1 until the first update). Placements and shapes advance the revision.
bool boundsCurrent(const btCollisionObject& o) { return o.getUserIndex2() == o.getUpdateRevisionInternal(); }

}  // namespace

void SteppedWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  object->setUserIndex2(-1);
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void SteppedWorld::updateAabbs() {
  auto* broadphase = dynamic_cast<btDbvtBroadphase*>(getBroadphase());
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    if (broadphase && proxy && o->isStaticObject() && boundsCurrent(*o) && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
      ++broadphase->m_updates_call;
      listRemove(proxy, broadphase->m_stageRoots[proxy->stage]);
      proxy->stage = broadphase->m_stageCurrent;
      listAppend(proxy, broadphase->m_stageRoots[broadphase->m_stageCurrent]);
      continue;
    }
    updateSingleAabb(o);
    if (o->isStaticObject()) o->setUserIndex2(o->getUpdateRevisionInternal());
  }
}

}  // namespace roadvex::platform
