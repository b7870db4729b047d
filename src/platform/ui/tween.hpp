#pragma once
// Tweens: a value, or one axis of a position, eased from a start to an end over a duration.
//
//   TweenHandle h = Tweens::value(0, 1, 0.3f, [&](float v) { bar.setFillAmount(v); })
//                       .setEase(Ease::outCubic).setDelay(0.1f).onComplete([] { ... });
//   h.stop();
//
// Tweens advance once per frame (TweenSystem, or Tweens::update) in game time unless told to
// ignore the time scale. A tween bound to a scene object ends silently when the object is gone.
#include <functional>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

class UiRect;

using EaseFunction = std::function<float(float)>;

// Easing curves over t in [0, 1].
namespace Ease {
float linear(float t);
float inQuad(float t);
float outQuad(float t);
float inOutQuad(float t);
float inCubic(float t);
float outCubic(float t);
float inOutCubic(float t);
float inQuint(float t);
float outQuint(float t);
float inSine(float t);
float outSine(float t);
float inOutSine(float t);
float outBack(float t);
float inBack(float t);
float outBounce(float t);
float outElastic(float t);
}  // namespace Ease

enum class Axis { X = 0, Y = 1, Z = 2 };

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(unsigned long id) : id_(id) {}
  unsigned long id() const { return id_; }
  bool isPlaying() const;
  void stop() const;

  // Settings; calls on a finished tween do nothing.
  const TweenHandle& setEase(EaseFunction ease) const;
  const TweenHandle& setDelay(float seconds) const;
  const TweenHandle& setIgnoreTimeScale(bool ignore = true) const;
  const TweenHandle& onUpdate(std::function<void(float)> callback) const;
  const TweenHandle& onComplete(std::function<void()> callback) const;
  // Ties the tween to an object, for stopAll(object) and for ending with it.
  const TweenHandle& setTarget(SceneObject* object) const;

 private:
  unsigned long id_ = 0;
};

class Tweens {
 public:
  static TweenHandle value(float from, float to, float duration, std::function<void(float)> onUpdate);
  // One axis of a world (or local) position, from where it is when the motion starts (after the delay).
  static TweenHandle moveAxis(Transform& transform, Axis axis, float to, float duration, bool local = false);
  // One axis of a widget's anchored position, or both.
  static TweenHandle anchoredAxis(UiRect& rect, Axis axis, float to, float duration);
  static TweenHandle anchoredPosition(UiRect& rect, Vec2 to, float duration);
  static TweenHandle scale(Transform& transform, Vec3 to, float duration);

  static void stop(const TweenHandle& handle);
  static void stopAll();
  static void stopAll(SceneObject& object);
  static bool isPlaying(const TweenHandle& handle);
  static std::size_t activeCount();

  // Advances every tween; the system calls this once per frame.
  static void update(float deltaTime, float unscaledDeltaTime);
  // update with this frame's times, unless it already ran for this frame number.
  static void updateForFrame(long frameNumber);
};

// Drives the tweens at the start of every frame (UiSystem does too; together they still step once).
class TweenSystem : public EngineSystem {
 public:
  void onFrameStart() override;
  ~TweenSystem() override;
};

}  // namespace roadvex::platform
