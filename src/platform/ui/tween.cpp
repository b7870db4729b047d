/*
 * Runs time-based animations from one static registry. Each factory takes a state from the spare
 * list, fills in how to read the start value and apply each step, and returns a handle that holds
 * only an id. Once per frame update() advances each state by scaled or unscaled time, eases its
 * progress, applies the value, calls the caller's callbacks and retires it at the end. Callbacks
 * may start or stop tweens, so states are looked up again by id after each update callback and
 * pointers to them must not be kept.
 */
#include "platform/ui/tween.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "platform/core/scratch_list.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

namespace Ease {
float linear(float t) { return t; }
float inQuad(float t) { return t * t; }
float outQuad(float t) { return t * (2 - t); }
float inOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }
float inCubic(float t) { return t * t * t; }
float outCubic(float t) { const float u = t - 1; return u * u * u + 1; }
float inOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }
float inQuint(float t) { return t * t * t * t * t; }
float outQuint(float t) { const float u = t - 1; return u * u * u * u * u + 1; }
float inSine(float t) { return 1 - std::cos(t * kPi * 0.5f); }
float outSine(float t) { return std::sin(t * kPi * 0.5f); }
float inOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
// Goes past 1 before settling: at t = 0.5 it returns about 1.088, so the animated value briefly
// overshoots its target.
float outBack(float t) { const float s = 1.70158f, u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
float inBack(float t) { const float s = 1.70158f; return t * t * ((s + 1) * t - s); }
float outBounce(float t) {
  // The arcs join at 1 because 7.5625 is 2.75 squared: at t = 1 / 2.75 this yields exactly 1. The
  // later arcs are the same parabola shifted, dipping to 0.75, 0.9375 and 0.984375.
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
  if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
float outElastic(float t) {
  // The ends are pinned because the formula does not land exactly: at t = 1 it would give about
  // 1.0005.
  if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
  return std::pow(2.0f, -10 * t) * std::sin((t - 0.075f) * (2 * kPi) / 0.3f) + 1;
}
}  // namespace Ease

namespace {

struct TweenState {
  unsigned long id = 0;
  float from = 0, to = 1, duration = 0, delay = 0, elapsed = 0;
  bool ignoreTimeScale = false;
  bool started = false;
  EaseFunction ease = Ease::linear;
  std::function<void(float)> apply;      // the tween's own effect (may be empty)
  std::function<float()> startValue;     // reads `from` when the motion starts, if set
  std::function<void(float)> onUpdate;   // the caller's callback
  std::function<void()> onComplete;
  Ref<SceneObject> target;
  // Tells a tween that never had a target from one whose target is gone; target is empty in both
  // cases.
  bool hasTarget = false;
};

// The running tweens in id order (ids only grow, so a new one goes at the end), and the states of
// finished ones kept for the next tweens: steady looping motion allocates nothing.
struct Registry {
  std::vector<std::unique_ptr<TweenState>> tweens;
  std::vector<std::unique_ptr<TweenState>> spare;
  unsigned long next = 1;
};
Registry& registry() {
  static Registry r;
  return r;
}

std::vector<std::unique_ptr<TweenState>>::iterator position(unsigned long id) {
  auto& t = registry().tweens;
  // The binary search relies on ascending ids, so tweens must only be appended and never
  // reordered.
  return std::lower_bound(t.begin(), t.end(), id, [](const auto& s, unsigned long key) { return s->id < key; });
}

TweenState* find(unsigned long id) {
  auto it = position(id);
  return it != registry().tweens.end() && (*it)->id == id ? it->get() : nullptr;
}

// Takes a state out of the running list (if it is there) and keeps it for reuse.
void retire(std::vector<std::unique_ptr<TweenState>>::iterator it) {
  Registry& r = registry();
  // Moved out first because erasing destroys the slot. The reset that follows drops the callbacks
  // and whatever they captured, so a spare state holds nothing alive and starts from the defaults.
  std::unique_ptr<TweenState> s = std::move(*it);
  r.tweens.erase(it);
  *s = TweenState{};
  r.spare.push_back(std::move(s));
}

void erase(unsigned long id) {
  auto it = position(id);
  if (it != registry().tweens.end() && (*it)->id == id) retire(it);
}

std::unique_ptr<TweenState> fresh() {
  Registry& r = registry();
  if (r.spare.empty()) return std::make_unique<TweenState>();
  std::unique_ptr<TweenState> s = std::move(r.spare.back());
  r.spare.pop_back();
  return s;
}

TweenHandle add(std::unique_ptr<TweenState> s) {
  const unsigned long id = registry().next++;
  s->id = id;
  registry().tweens.push_back(std::move(s));
  return TweenHandle(id);
}

float axisOf(const Vec3& v, Axis a) { return a == Axis::X ? v.x : a == Axis::Y ? v.y : v.z; }
// The conditional yields a reference to the chosen component, so the assignment writes into v.
void setAxis(Vec3& v, Axis a, float x) { (a == Axis::X ? v.x : a == Axis::Y ? v.y : v.z) = x; }

}  // namespace

// A finished or stopped tween is no longer found, so this turns false and the setters below do
// nothing on an old handle. Ids are not reused when states are.
bool TweenHandle::isPlaying() const { return find(id_) != nullptr; }
void TweenHandle::stop() const { Tweens::stop(*this); }

const TweenHandle& TweenHandle::setEase(EaseFunction ease) const {
  // An empty function falls back to linear.
  if (TweenState* s = find(id_)) s->ease = ease ? std::move(ease) : EaseFunction(Ease::linear);
  return *this;
}
const TweenHandle& TweenHandle::setDelay(float seconds) const {
  // Delay is measured from the tween's creation, as elapsed runs from there; negative values
  // become 0.
  if (TweenState* s = find(id_)) s->delay = std::max(0.0f, seconds);
  return *this;
}
const TweenHandle& TweenHandle::setIgnoreTimeScale(bool ignore) const {
  if (TweenState* s = find(id_)) s->ignoreTimeScale = ignore;
  return *this;
}
const TweenHandle& TweenHandle::onUpdate(std::function<void(float)> callback) const {
  if (TweenState* s = find(id_)) s->onUpdate = std::move(callback);
  return *this;
}
const TweenHandle& TweenHandle::onComplete(std::function<void()> callback) const {
  if (TweenState* s = find(id_)) s->onComplete = std::move(callback);
  return *this;
}
const TweenHandle& TweenHandle::setTarget(SceneObject* object) const {
  if (TweenState* s = find(id_)) {
    s->target.reset(object);
    s->hasTarget = object != nullptr;
  }
  return *this;
}

TweenHandle Tweens::value(float from, float to, float duration, std::function<void(float)> onUpdate) {
  auto s = fresh();
  s->from = from;
  s->to = to;
  // A duration of 0 does not finish here: the tween jumps to its end value in the first update
  // after its delay.
  s->duration = std::max(0.0f, duration);
  s->onUpdate = std::move(onUpdate);
  return add(std::move(s));
}

TweenHandle Tweens::moveAxis(Transform& transform, Axis axis, float to, float duration, bool local) {
  auto s = fresh();
  // The lambdas hold a raw pointer. Setting the owning object as the target below is what lets
  // update() drop the tween before using that pointer once the object is gone.
  Transform* t = &transform;
  s->to = to;
  s->duration = std::max(0.0f, duration);
  // Read when the delay has passed, not now, so the motion starts from wherever the transform is
  // by then.
  s->startValue = [t, axis, local] { return axisOf(local ? t->localPosition() : t->position(), axis); };
  s->apply = [t, axis, local](float v) {
    // The position is read afresh on each step and one axis replaced, so tweens on X and Y of the
    // same transform can run together.
    Vec3 p = local ? t->localPosition() : t->position();
    setAxis(p, axis, v);
    if (local) t->setLocalPosition(p);
    else t->setPosition(p);
  };
  TweenHandle h = add(std::move(s));
  h.setTarget(&transform.object());
  return h;
}

TweenHandle Tweens::anchoredAxis(UiRect& rect, Axis axis, float to, float duration) {
  auto s = fresh();
  UiRect* r = &rect;
  const int i = axis == Axis::Y ? 1 : 0;
  s->to = to;
  s->duration = std::max(0.0f, duration);
  s->startValue = [r, i] { return i ? r->anchoredPosition().y : r->anchoredPosition().x; };
  s->apply = [r, i](float v) {
    Vec2 p = r->anchoredPosition();
    (i ? p.y : p.x) = v;
    r->setAnchoredPosition(p);
  };
  TweenHandle h = add(std::move(s));
  h.setTarget(&rect.object());
  return h;
}

TweenHandle Tweens::anchoredPosition(UiRect& rect, Vec2 to, float duration) {
  UiRect* r = &rect;
  // Shared by both lambdas: startValue stores the starting point in it and apply reads it. The
  // tween itself runs from 0 to 1 as a blend factor, because a state holds only single floats.
  auto from = std::make_shared<Vec2>();
  auto s = fresh();
  s->from = 0;
  s->to = 1;
  s->duration = std::max(0.0f, duration);
  s->startValue = [r, from] { *from = r->anchoredPosition(); return 0.0f; };
  s->apply = [r, from, to](float k) { r->setAnchoredPosition(*from + (to - *from) * k); };
  TweenHandle h = add(std::move(s));
  h.setTarget(&rect.object());
  return h;
}

TweenHandle Tweens::scale(Transform& transform, Vec3 to, float duration) {
  Transform* t = &transform;
  auto from = std::make_shared<Vec3>();
  auto s = fresh();
  s->duration = std::max(0.0f, duration);
  // from and to keep their defaults of 0 and 1, so apply receives the eased fraction. An ease that
  // passes 1 overshoots the scale as well.
  s->startValue = [t, from] { *from = t->localScale(); return 0.0f; };
  s->apply = [t, from, to](float k) { t->setLocalScale(*from + (to - *from) * k); };
  TweenHandle h = add(std::move(s));
  h.setTarget(&transform.object());
  return h;
}

void Tweens::stop(const TweenHandle& handle) { erase(handle.id()); }
void Tweens::stopAll() {
  auto& t = registry().tweens;
  while (!t.empty()) retire(t.end() - 1);
}
void Tweens::stopAll(SceneObject& object) {
  auto& t = registry().tweens;
  // Walks backwards because retire() erases from the vector, which shifts only entries already
  // visited.
  for (std::size_t i = t.size(); i-- > 0;)
    if (t[i]->hasTarget && t[i]->target.get() == &object) retire(t.begin() + static_cast<std::ptrdiff_t>(i));
}
bool Tweens::isPlaying(const TweenHandle& handle) { return handle.isPlaying(); }
std::size_t Tweens::activeCount() { return registry().tweens.size(); }

void Tweens::update(float deltaTime, float unscaledDeltaTime) {
  static std::vector<unsigned long> buffer;
  ScratchList<unsigned long> ids(buffer);
  // A snapshot of ids, since callbacks may add or remove tweens and invalidate iterators. A tween
  // started by a callback is not in it and first advances in the next update.
  for (auto& s : registry().tweens) ids.push_back(s->id);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const unsigned long id = ids[i];
    TweenState* s = find(id);  // callbacks may have stopped it
    if (!s) continue;
    // Checked before anything touches the target; the tween ends silently, without onComplete.
    if (s->hasTarget && !s->target) {
      erase(id);
      continue;
    }
    s->elapsed += s->ignoreTimeScale ? unscaledDeltaTime : deltaTime;
    if (s->elapsed < s->delay) continue;
    if (!s->started) {
      s->started = true;
      if (s->startValue) s->from = s->startValue();
    }
    // With delay 0.5 and duration 2, elapsed 1.5 gives t = 0.5. The clamp makes a long frame end
    // exactly at 1.
    const float t = s->duration > 0 ? fmath::clamp01((s->elapsed - s->delay) / s->duration) : 1.0f;
    const float k = s->ease ? s->ease(t) : t;
    const float v = s->from + (s->to - s->from) * k;
    if (s->apply) s->apply(v);
    if (s->onUpdate) {
      // Held outside the state while it runs: the callback may stop its own tween. Moved, not
      // copied, so that a callback with a large capture is not copied every frame.
      auto cb = std::move(s->onUpdate);
      cb(v);
      // The callback may have retired this state, and a new tween may already be using it, so the
      // old pointer cannot be trusted. The callback is put back only if the tween still runs and
      // has not been given another one meanwhile.
      s = find(id);
      if (s && !s->onUpdate) s->onUpdate = std::move(cb);
    }
    s = find(id);
    if (!s || t < 1) continue;
    // Taken out and the tween erased before the call, so inside the callback isPlaying() is false
    // and a follow-up tween can reuse the spare state.
    auto done = std::move(s->onComplete);
    erase(id);
    if (done) done();
  }
}

void Tweens::updateForFrame(long frameNumber) {
  static long last = -1;
  // Several TweenSystem objects may call this in one frame; only the first call advances the
  // tweens, or they would run at a multiple of their speed.
  if (frameNumber == last) return;
  last = frameNumber;
  update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenSystem::onFrameStart() { Tweens::updateForFrame(Time::frameCount()); }
TweenSystem::~TweenSystem() = default;

}  // namespace roadvex::platform
