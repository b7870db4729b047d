#pragma once
// A node of the scene: a name, a transform, a layer, an active flag and components.
// Objects are owned by the engine; destroy them through Engine::destroy (deferred to frame end).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_cast.hpp"
#include "platform/core/component_range.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/transform.hpp"

namespace roadvex::platform {

class Engine;

// The hooks the engine calls on every component each physics step or frame.
enum ComponentHook : std::uint8_t { kHookFixedStep = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

class SceneObject : public EngineObject {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  // Into the name's own storage: a rename to a name no longer than any before takes no heap.
  void setName(std::string_view name) { name_.assign(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    ++layerVersion_;
  }
  // Changes whenever any object's layer changes (caches of layer-filtered results compare it).
  static std::uint64_t layerVersion() { return layerVersion_; }
  // Sets the layer of this object and every descendant.
  void setLayerRecursively(int layer);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }

  bool activeSelf() const { return activeSelf_; }
  // Kept up to date as this object or an ancestor is activated, deactivated or moved.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  bool isDestroyed() const { return destroyRequested_; }

  // Changes whenever any object is created, destroyed, activated, deactivated, moved in the tree or
  // gains, loses, enables or disables a component: watchers compare it to skip work when nothing
  // changed.
  static std::uint64_t hierarchyVersion() { return hierarchyVersion_; }
  static void noteHierarchyChange() { ++hierarchyVersion_; }
  bool survivesSceneLoads() const { return survivesSceneLoads_; }
  int sceneIndex() const { return sceneIndex_; }

  // Which of the step and frame hooks class T has of its own (ComponentHook bits), so that the
  // engine calls only those. A hook T cannot name here (declared protected or private in T) counts
  // as its own; one it names with Component's type is Component's empty one.
  template <class T>
  static constexpr std::uint8_t ownHooks() {
    using Base = void (Component::*)();
    std::uint8_t hooks = 0;
    if constexpr (requires { &T::onFixedStep; }) {
      if (!std::is_same_v<decltype(&T::onFixedStep), Base>) hooks |= kHookFixedStep;
    } else {
      hooks |= kHookFixedStep;
    }
    if constexpr (requires { &T::onUpdate; }) {
      if (!std::is_same_v<decltype(&T::onUpdate), Base>) hooks |= kHookUpdate;
    } else {
      hooks |= kHookUpdate;
    }
    if constexpr (requires { &T::onLateUpdate; }) {
      if (!std::is_same_v<decltype(&T::onLateUpdate), Base>) hooks |= kHookLateUpdate;
    } else {
      hooks |= kHookLateUpdate;
    }
    return hooks;
  }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), ownHooks<T>());
    return raw;
  }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyRequested_)
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
  }
  // A walk over the components as they are now (no vector is built; convertible to one).
  template <class T>
  ObjectComponents<T> getComponents() const {
    return ObjectComponents<T>(components_);
  }
  // Depth-first, this object first; inactive objects only with includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->object().template getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children())
      c->object().template getComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    getComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->object().template getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  friend class ComponentIndex;

  void attach(std::unique_ptr<Component> component, std::uint8_t hooks);
  // After the object or an ancestor changed activity or parent: deliver enable/disable hooks.
  void hierarchyActivityChanged(bool wasActiveInHierarchy);
  // Recomputes activeInHierarchy_ here and, where it changed, below.
  void refreshActivity();
  void deliverActivation();
  void deliverDeactivation();

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool survivesSceneLoads_ = false;
  int sceneIndex_ = -1;
  std::uint64_t serial_ = 0;  // creation order, engine-wide
  static inline std::uint64_t hierarchyVersion_ = 0;
  static inline std::uint64_t layerVersion_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace roadvex::platform
