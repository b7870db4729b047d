/*
 * Plays tracks by turning elapsed time into a fraction from 0 to 1 and writing each track's value
 * at that fraction to its target. Play finds the colour targets and restarts the clock, onUpdate
 * advances it, and UpdateAnim passes the fraction to applyTrack for each track. Colour, emission
 * and alpha tracks depend on the references stored by Play, so Play has to come before they can
 * show.
 */
#include "presentation/zel_curve_anim.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Each axis follows its curve when the curve has at least two keys; otherwise it stays.
Vec3 curved(Vec3 current, const KeyedCurve& x, const KeyedCurve& y, const KeyedCurve& z, float t) {
  if (x.length() >= 2) current.x = x.evaluate(t);
  if (y.length() >= 2) current.y = y.evaluate(t);
  if (z.length() >= 2) current.z = z.evaluate(t);
  return current;
}
}  // namespace

// Starts the whole component with all its tracks, not just this one.
void ZelCurveAnimData::Play() {
  if (ZelCurveAnim* anim = instance.get()) anim->Play();
}

void ZelCurveAnim::onEnable() {
  if (autoPlay) Play();
}

void ZelCurveAnim::Play() {
  // The fallback is stored, so later calls keep using this component's own transform.
  if (!colorRenderer) colorRenderer = &transform();
  image.reset(colorRenderer->object().getComponent<Image>());
  renderer.reset(colorRenderer->object().getComponent<MeshRenderer>());
  isPlaying = true;
  elapsedTime = 0;
}

// Stops and also writes the values at fraction 0, so the targets return to their starting pose.
void ZelCurveAnim::Reset() {
  isPlaying = false;
  elapsedTime = 0;
  UpdateAnim(0);
}

void ZelCurveAnim::onUpdate() {
  if (!isPlaying || elapsedTime > duration) return;
  const float e = elapsedTime + Time::deltaTime();
  elapsedTime = std::min(e, duration);
  // Uses the unclamped time, so the last step still applies fraction 1. With duration 1, elapsed
  // 0.9 and a frame of 0.2, e is 1.1, elapsedTime becomes 1 and playing ends.
  isPlaying = e < duration;
  UpdateAnim(duration > 0 ? std::clamp(elapsedTime / duration, 0.0f, 1.0f) : 1.0f);
  // A loop restarts at exactly 0; the overshoot of the last frame is dropped.
  if (looping && !isPlaying) {
    isPlaying = true;
    elapsedTime = 0;
  }
}

void ZelCurveAnim::UpdateAnim(float percent) {
  // A disabled track is not skipped: it is held at its value for fraction 0.
  for (ZelCurveAnimData& track : curveAnims) applyTrack(track, track.enabled ? percent : 0.0f);
}

void ZelCurveAnim::applyTrack(ZelCurveAnimData& track, float t) {
  Transform& tr = transform();
  switch (track.type) {
    case ZelCurveAnimType::localPos:
      tr.setLocalPosition(curved(tr.localPosition(), track.posCurveX, track.posCurveY, track.posCurveZ, t));
      break;
    case ZelCurveAnimType::localScale:
      tr.setLocalScale(curved(tr.localScale(), track.scaleCurveX, track.scaleCurveY, track.scaleCurveZ, t));
      break;
    case ZelCurveAnimType::localEuler:
      tr.setLocalEulerAngles(curved(tr.localEulerAngles(), track.eulerCurveX, track.eulerCurveY, track.eulerCurveZ, t));
      break;
    case ZelCurveAnimType::color: SetColor(track.colorGradient.evaluate(t)); break;
    case ZelCurveAnimType::emission: SetEmission(track.emissionGradient.evaluate(t)); break;
    case ZelCurveAnimType::alpha: {
      // The current colour is read first so that only alpha changes. A colour track later in the
      // list overwrites this alpha again.
      Color c = GetColor();
      c.a = track.alphaCurve.evaluate(t);
      SetColor(c);
      break;
    }
    case ZelCurveAnimType::activeState:
      // The object is on only while the curve is at 1 or more; 0.99 switches it off.
      if (SceneObject* o = track.toggleObject.get()) o->setActive(track.toggleCurve.evaluate(t) >= 1);
      break;
    case ZelCurveAnimType::particles:
      // Emits on every update, with the fraction cut off: 2.9 emits 2 particles.
      if (ParticleSystem* ps = track.particleSystem.get()) ps->emit(static_cast<int>(track.particleEmitCurve.evaluate(t)));
      break;
  }
}

void ZelCurveAnim::SetColor(const Color& c) {
  if (Image* i = image.get()) i->color = c;
  if (MeshRenderer* r = renderer.get())
    if (Material* m = r->material()) m->setColor("_Color", c);
}

void ZelCurveAnim::SetEmission(const Color& c) {
  if (Image* i = image.get()) i->color = c;
  if (MeshRenderer* r = renderer.get())
    if (Material* m = r->material()) {
      m->enableKeyword("_EMISSION");
      m->setColor("_EmissionColor", c);
    }
}

// The image takes precedence over the material; with neither, the result is opaque black.
Color ZelCurveAnim::GetColor() const {
  if (const Image* i = image.get()) return i->color;
  if (const MeshRenderer* r = renderer.get())
    if (const Material* m = r->materialForSubmesh(0)) return m->color;
  return Color{0, 0, 0, 1};
}

}  // namespace Kelvaro::Roadvex
