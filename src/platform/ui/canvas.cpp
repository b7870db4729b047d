/*
 * Keeps a process-wide list of enabled canvases, sizes a root canvas to the screen, and combines
 * the settings of groups above an object. A canvas enters the list in onEnable and leaves it in
 * onDisable or its destructor; live() filters the list by engine on each call. The group queries
 * share one upward walk and store nothing, so a changed group counts from the next query.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

namespace {
std::vector<Canvas*>& registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
unsigned long nextSequence = 0;
}  // namespace

Canvas::Canvas() : sequence_(nextSequence++) {}

// onDisable may have run before; erasing a pointer that is no longer listed does nothing.
Canvas::~Canvas() { onDisable(); }

void Canvas::onEnable() {
  // Kept oldest first, so that walks need no sorting.
  auto& r = registry();
  if (std::find(r.begin(), r.end(), this) != r.end()) return;
  // The sequence number comes from construction, so a canvas that is disabled and enabled again
  // returns to its old place instead of the end.
  r.insert(std::upper_bound(r.begin(), r.end(), this,
                            [](const Canvas* a, const Canvas* b) { return a->sequence_ < b->sequence_; }),
           this);
}

void Canvas::onDisable() {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::vector<Canvas*> Canvas::live(const Engine& engine) {
  std::vector<Canvas*> out;
  live(engine, out);
  return out;
}

void Canvas::live(const Engine& engine, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : registry())
    if (&c->engine() == &engine && !c->isDestroyed() && c->isActiveAndEnabled()) out.push_back(c);
}

float Canvas::scaleFactorFor(Vec2 screen, Vec2 reference, float match, CanvasScreenMatch mode) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  const float byWidth = screen.x / reference.x, byHeight = screen.y / reference.y;
  if (mode == CanvasScreenMatch::Expand) return std::min(byWidth, byHeight);
  // Ratios are blended as logarithms, so doubling and halving cancel out. A 2160x1920 screen with
  // a 1080x1920 reference has ratios 2 and 1: match 0.5 gives exp2(0.5), about 1.41, while Expand
  // gives 1.
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  return std::exp2(fmath::lerp(logW, logH, fmath::clamp01(match)));
}

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
  return scaleFactorFor(Device::screenSize(), referenceResolution, matchWidthOrHeight, screenMatch);
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->object().getComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::layerCanvas() {
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->object().getComponent<Canvas>())
      if (c->overrideSorting || c->isRootCanvas()) return c;
  return this;
}

UiRect& Canvas::rectTransform() {
  if (UiRect* r = object().getComponent<UiRect>()) return *r;
  return *object().addComponent<UiRect>();
}

void Canvas::applyScreen(Vec2 screen) {
  UiRect& r = rectTransform();
  const float s = scaleFactor();
  r.rootSized_ = true;
  // Size times scale gives back the screen: at scale 2, a 2160x3840 screen makes a 1080x1920
  // rectangle, centred by the position set below.
  r.rootSize_ = {screen.x / s, screen.y / s};
  r.pivot_ = {0.5f, 0.5f};
  r.anchorMin_ = r.anchorMax_ = {0.5f, 0.5f};
  r.anchoredPosition_ = {};
  r.sizeDelta_ = r.rootSize_;
  const Vec3 p{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (transform().localPosition() != p) transform().setLocalPosition(p);
  const Vec3 scale{s, s, s};
  if (transform().localScale() != scale) transform().setLocalScale(scale);
  if (transform().localRotation() != Quat::identity()) transform().setLocalRotation(Quat::identity());
}

namespace {
template <class F>
void forGroups(const SceneObject& object, F f) {
  // Walks from the object itself to the root. The walk ends when f returns false or after a group
  // that ignores its parents; a disabled group is passed over, its ignoreParentGroups included.
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    for (CanvasGroup* g : t->object().getComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!f(*g)) return;
      if (g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::alphaFor(const SceneObject& object) {
  float a = 1;
  forGroups(object, [&](CanvasGroup& g) { a *= fmath::clamp01(g.alpha); return true; });
  return a;
}

bool CanvasGroup::interactableFor(const SceneObject& object) {
  bool ok = true;
  // Returning the flag stops the walk at the first group that says no, so a parent cannot turn it
  // back on. Without groups the answer is true.
  forGroups(object, [&](CanvasGroup& g) { ok = g.interactable; return ok; });
  return ok;
}

bool CanvasGroup::blocksRaycastsFor(const SceneObject& object) {
  bool ok = true;
  forGroups(object, [&](CanvasGroup& g) { ok = g.blocksRaycasts; return ok; });
  return ok;
}

}  // namespace roadvex::platform
