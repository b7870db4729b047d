/*
 * Carries activity changes through the object tree and has the engine wake or disable the
 * components concerned. A change takes two passes: refreshActivity settles the cached flags of the
 * subtree, then hierarchyActivityChanged compares with the state from before and delivers the
 * hooks. Hooks therefore start only after the flags are settled, and the caller must read the old
 * state before the first pass.
 */
#include "platform/core/scene_object.hpp"

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scratch_list.hpp"

namespace roadvex::platform {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::refreshActivity() {
  const Transform* parent = transform_.parent();
  // Reads the parent's cached flag, so a parent must be refreshed before its children.
  const bool now = activeSelf_ && (!parent || parent->object().activeInHierarchy_);
  // The children depend on this object only through this flag, so an unchanged flag ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (Transform* c : transform_.children()) c->object().refreshActivity();
}

void SceneObject::setLayerRecursively(int layer) {
  setLayer(layer);
  for (Transform* c : transform_.children()) c->object().setLayerRecursively(layer);
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  noteHierarchyChange();
  refreshActivity();
  hierarchyActivityChanged(was);
}

void SceneObject::attach(std::unique_ptr<Component> component, std::uint8_t hooks) {
  Component* raw = component.get();
  // The owner and the list entry are set before the engine learns of the component.
  raw->object_ = this;
  components_.push_back(std::move(component));
  noteHierarchyChange();
  engine_.registerComponent(raw, hooks);
}

void SceneObject::hierarchyActivityChanged(bool wasActiveInHierarchy) {
  bool now = activeInHierarchy();
  if (now == wasActiveInHierarchy) return;
  if (now)
    deliverActivation();
  else
    deliverDeactivation();
}

namespace {
std::vector<Transform*>& childBuffer() {
  static std::vector<Transform*> buffer;
  return buffer;
}
}  // namespace

void SceneObject::deliverActivation() {
  // A child switched off by itself stays inactive under an active parent, and its whole subtree is
  // skipped.
  if (!activeSelf_ || destroyRequested_) return;
  // Index loop: a hook may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c->pendingConstruction_ && !c->destroyRequested_) engine_.wake(c);
    if (!activeInHierarchy()) return;  // a hook deactivated us
  }
  // A copy, as a hook may move children; kept in a shared buffer so that steady frames do not allocate.
  ScratchList<Transform*> children(childBuffer());
  for (Transform* c : transform_.children()) children.push_back(c);
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->object().deliverActivation();
}

void SceneObject::deliverDeactivation() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->live_) engine_.disableHook(c);
  }
  // Only direct children are copied; each nested call stacks its own list above this one in the
  // shared buffer.
  ScratchList<Transform*> children(childBuffer());
  for (Transform* c : transform_.children()) children.push_back(c);
  // A child that is itself switched off was inactive already, so nothing below it needs disabling.
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i]->object().activeSelf_) children[i]->object().deliverDeactivation();
}

}  // namespace roadvex::platform
