/*
 * Moves an object along a spline: each frame Step advances the time, and Advance turns it into an
 * eased curve position and rotation.
 */
#include "track/splines/zel_follow_spline.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "track/splines/zel_spline.hpp"
#include "track/splines/zel_spline_script.hpp"

namespace Kelvaro::Roadvex {

void ZelFollowSpline::onStart() {
  if (!spline) spline = object().getComponent<ZelSplineScript>();
  time = offsetTime;
}

void ZelFollowSpline::onUpdate() { Advance(roadvex::platform::Time::deltaTime()); }

// Overshoot is corrected once, so a step should not exceed one run. From 0.9 a step of 0.2 reaches
// 1.1, which wraps to 0.1 or, with pingPong, reflects to 0.9 and reverses d.
void ZelFollowSpline::Step(float& t, float& d, float dt, float dur, bool pingPong) {
  // A zero duration would make the step infinite; treat it as one frame per run.
  t += dur > 0.0f ? d * dt / dur : d;
  if (pingPong) {
    if (t > 1.0f) {
      d = -d;
      t = 1.0f - (t - 1.0f);
    }
    if (t < 0.0f) {
      d = -d;
      t = -t;
    }
  } else {
    if (t > 1.0f) t -= 1.0f;
    if (t < 0.0f) t += 1.0f;
  }
}

void ZelFollowSpline::Advance(float dt) {
  Step(time, dir, dt, duration, pingPong);
  if (!spline) return;
  CurvePos c = ZelSpline::GetSmoothCurvePos(spline->points, 0, spline->handleLength,
                                            ZelLerp::Float(time, lerpType, 1.0f), spline->loop);
  // Points of a spline outside world space are relative to startPos, so it is added back.
  Vec3 p = c.position + offset + (spline->worldSpace ? Vec3{} : spline->startPos);
  transform().setPosition(p);
  transform().setLocalEulerAngles(Vec3::scale(curveEuler, c.euler));
}

}  // namespace Kelvaro::Roadvex
