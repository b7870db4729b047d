/*
 * Throws a star off the edge of a UI rectangle, lets it fall with a stretching tail and shrinks it
 * away. Init must run first: it picks the start point, sets the velocity and starts Shrink if the
 * star is active. onUpdate then moves it each frame, while Shrink destroys the object at the end.
 */
#include "audio/star_particle.hpp"

#include <cmath>

#include "game/zel_lerp.hpp"
#include "game/zel_math.hpp"
#include "game/zel_random.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

// Maps p from the range p1..p2 onto pos1..pos2, running past the ends when p does: GetPos(0, 10,
// 2, 4, 3) is 5. p1 and p2 must differ.
float StarParticle::GetPos(float pos1, float pos2, float p1, float p2, float p) {
  return pos1 + (pos2 - pos1) * (p - p1) / (p2 - p1);
}

void StarParticle::Init(const UiRect& rect, int index, int amount, float canvasScale, float maxSpeed) {
  scale = canvasScale;
  const Vec3 c = rect.transform().position();
  const Vec2 size = rect.size();
  const float w = size.x, h = size.y, perimeter = 2 * (w + h);
  // The fraction of the way round the outline, clockwise from the top left, plus random jitter.
  // For 300 by 100 the sides end at 0.375, 0.5, 0.875 and 1, so f = 0.4375 is halfway down the
  // right side.
  const float f = static_cast<float>(index) / static_cast<float>(amount) + ZelRandom::Value() * 0.1f;
  const Vec3 right{scale, 0, 0}, up{0, scale, 0};
  const Vec3 tl = c - right * (w / 2) + up * (h / 2), tr = c + right * (w / 2) + up * (h / 2);
  const Vec3 br = c + right * (w / 2) - up * (h / 2), bl = c - right * (w / 2) - up * (h / 2);
  Vec3 first, second;
  float t;
  if (f <= w / perimeter) {
    first = tl, second = tr, t = f / (w / perimeter);
  } else if (f <= (w + h) / perimeter) {
    first = tr, second = br, t = (f - w / perimeter) / (h / perimeter);
  } else if (f <= (2 * w + h) / perimeter) {
    first = br, second = bl, t = (f - (w + h) / perimeter) / (w / perimeter);
  } else {
    first = bl, second = tl, t = (f - (2 * w + h) / perimeter) / (1 - (2 * w + h) / perimeter);
  }
  pos = first + (second - first) * t;
  move = (pos - c) * ZelRandom::Range(0.5f, 1.0f);
  const float aspect = w / h;
  if (aspect > 0)
    move.x /= aspect;
  else
    move.y /= aspect;
  if (onlyUp) move.y = std::fabs(move.y);
  speed = ZelRandom::Range(0.25f * maxSpeed, maxSpeed);
  const float length = move.length();
  // Only the direction of move survives here; its length becomes speed * 300, and a near-zero
  // vector becomes zero instead of being divided by its length.
  move = (length <= 0.00001f ? Vec3{} : move / length) * speed * 300.0f;
  if (SceneObject* tailObject = tail.get()) tailScale = tailObject->transform().localScale();
  if (SceneObject* starObject = star.get()) starObject->transform().setLocalScale(Vec3{1, 1, 1} * ZelRandom::Range(0.5f, 1.5f));
  if (UiRect* r = rectTRN.get()) r->transform().setPosition(pos);
  SceneObject* starObject = star.get();
  if (starObject && starObject->activeInHierarchy())
    startRoutine(Shrink());
  else
    transform().setLocalScale({1, 1, 1});
}

void StarParticle::onUpdate() {
  const float d = Time::unscaledDeltaTime();
  move += Vec3{0, -1, 0} * gravity * d;
  pos += move * scale * d;
  if (UiRect* r = rectTRN.get()) r->transform().setPosition(pos);
  if (SceneObject* tailObject = tail.get()) {
    // A velocity of length 300 stretches the tail to 2; x and z keep the scale read in Init.
    tailScale.y = move.length() / 150.0f;
    tailObject->transform().setLocalScale(tailScale);
    tailObject->transform().setLocalRotation(Quat::angleAxis(ZelMath::GetAngle(move.x, -move.y, true), Vec3::forward()));
  }
}

Routine StarParticle::Shrink() {
  const float duration = speed * 3;
  float t = 0;
  while (t < duration) {
    if (SceneObject* s = star.get()) s->transform().setLocalScale(Vec3{1, 1, 1} * ZelLerp::EaseInOutCubic(1.0f, 0.001f, t, duration));
    co_await WaitEndOfFrame{};
    t = std::min(t + Time::deltaTime(), duration);
  }
  engine().destroy(&object());
}

}  // namespace Kelvaro::Roadvex
