/*
 * Bends the object's materials when it is hit by animating one shader vector. A contact gives a
 * bend vector, Shake replaces any running routine, and ShakeRoutine swings the bend out and then
 * springs it back toward zero. The renderer found in onStart is the target of every write, and
 * without one setBend does nothing.
 */
#include "presentation/standard_bend_shader_example.hpp"

#include <algorithm>

#include "game/zel_lerp.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void StandardBendShaderExample::onStart() {
  thisRenderer.reset(object().getComponent<MeshRenderer>());
  thisCollider.reset(object().getComponent<CapsuleCollider>());
  MeshRenderer* r = thisRenderer.get();
  if (!r) return;
  const Vec3 p = transform().position();
  // Without a capsule collider the shader receives a height of 0.
  const float height = thisCollider ? thisCollider->height() : 0.0f;
  for (Material* m : r->materials()) {
    m->setVector("_BendOrigin", Vec4{p.x, p.y, p.z, 0});
    m->setFloat("_BendHeight", height);
  }
}

void StandardBendShaderExample::onContactEnter(const Contact& contact) {
  if (contact.pointCount < 1) return;
  // The bend follows the first contact's normal, scaled by the impact speed.
  Shake(contact.points[0].normal * contact.relativeVelocity.length());
}

void StandardBendShaderExample::Shake(const Vec3& s) {
  // Two shakes at once would overwrite each other's bend in the same frame.
  if (shake_) stopRoutine(shake_);
  shake_ = startRoutine(ShakeRoutine(s));
}

void StandardBendShaderExample::setBend(const Vec3& v) {
  if (MeshRenderer* r = thisRenderer.get())
    for (Material* m : r->materials()) m->setVector("_BendAmount", Vec4{v.x, v.y, v.z, 0});
}

// The vector is taken by value because the routine outlives the call that started it, and a
// reference could dangle.
Routine StandardBendShaderExample::ShakeRoutine(Vec3 s) {
  const Vec3 zero{};
  for (float t = 0; t < bendOutDuration;) {
    const float u = t / bendOutDuration - 1;
    // As u runs from -1 to 0 the factor rises from 0 toward 1, fast at first: half-way through, u
    // is -0.5 and the factor is already 0.875.
    setBend(zero + (s - zero) * (u * u * u + 1));
    co_await WaitEndOfFrame{};
    t = std::min(t + Time::deltaTime(), bendOutDuration);
  }
  for (float t = 0; t < springBackDuration;) {
    setBend(ZelLerp::EaseOutBounce(s, zero, t, springBackDuration));
    co_await WaitEndOfFrame{};
    t = std::min(t + Time::deltaTime(), springBackDuration);
  }
  shake_ = 0;
}

}  // namespace Kelvaro::Roadvex
