#pragma once
// Behaviour attached to a scene object. The engine calls the hooks in this order over a component's
// life: onCreate (once, when its object is first active), onEnable, onStart (before its first frame
// update), then every physics step onFixedStep, every frame onUpdate and onLateUpdate; onDisable
// when it stops being active and enabled; onDestroy when it is destroyed (at the end of the frame).
#include <cstdint>
#include <vector>

#include "platform/core/component_type.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/routine.hpp"

namespace roadvex::platform {

class SceneObject;
class Transform;
class Engine;

class Component : public EngineObject {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyRequested_; }

  // Routines owned by this component.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // The record of this component's dynamic type (what it can be looked up as).
  const ComponentType& type() const {
    if (!type_) type_ = &ComponentType::of(*this);
    return *type_;
  }

  // Called by the engine when the application quits (before destruction).
  virtual void onApplicationQuit() {}

 protected:
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedStep() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class ComponentIndex;

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;      // onCreate delivered
  bool live_ = false;         // onEnable delivered and not yet onDisable
  bool started_ = false;
  bool destroyRequested_ = false;
  bool pendingConstruction_ = false;
  std::uint64_t serial_ = 0;  // attachment order, engine-wide
  mutable const ComponentType* type_ = nullptr;
};

}  // namespace roadvex::platform
