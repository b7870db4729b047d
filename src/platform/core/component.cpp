/*
 * Turns changes of a component's enabled flag into engine hooks, and passes its routines to the
 * engine with the component as owner.
 */
#include "platform/core/component.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SceneObject::noteHierarchyChange();
  // Only the flag is recorded for a component being destroyed or still under construction; no hook
  // runs.
  if (destroyRequested_ || pendingConstruction_) return;
  if (enabled) {
    // Under an inactive object nothing is woken yet.
    if (object_->activeInHierarchy()) engine().wake(this);
  } else if (live_) {
    engine().disableHook(this);
  }
}

RoutineId Component::startRoutine(Routine routine) {
  // 0 means no routine, and stopRoutine ignores it.
  if (!routine.valid()) return 0;
  return engine().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
  if (id != 0) engine().stopRoutine(id);
}

void Component::stopAllRoutines() { engine().stopRoutinesOf(*this); }

}  // namespace roadvex::platform
