/*
 * Ties the road component on the same object to the level's track data. On creation the road's own
 * creation step runs first; then Setup fetches the midline, which is built on first request and
 * cached, wraps it in a new TrackInfo and publishes the road width. Apart from that, a routine can
 * slide a transform forward over several frames with an ease-out.
 */
#include "track/vialith_controller.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "track/road/vialith.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;
using roadvex::platform::Routine;
using roadvex::platform::Transform;

namespace {
// Quintic ease-out from a to b over d (not clamped: t may pass d).
Vec3 easeOutQuint(const Vec3& a, const Vec3& b, float t, float d) {
  if (d <= 0.0f) return b;
  // u runs from -1 at t = 0 to 0 at t = d, so k runs from 0 to 1. Half way, u = -0.5 gives k =
  // 0.96875: nearly the whole distance is covered in the first half.
  const float u = t / d - 1.0f;
  const float k = u * u * u * u * u + 1.0f;
  return {(b.x - a.x) * k + a.x, (b.y - a.y) * k + a.y, (b.z - a.z) * k + a.z};
}
}  // namespace

Vialith* VialithController::vialith() const { return object().getComponent<Vialith>(); }

void VialithController::onCreate() {
  if (Vialith* road = vialith()) road->CreationStep();
  Setup();
}

// An empty result does not count as cached, so the next call tries the road again.
const std::vector<Vec3>& VialithController::roadMidline() {
  if (_roadMidline.empty()) {
    _roadMidline = {};
    if (Vialith* road = vialith()) {
      road->CreateMidline(_roadMidline, 1.0f, false);
      // A chain built earlier by someone else leaves the list untouched: build it anyway rather
      // than hand the cars an empty track.
      if (_roadMidline.empty()) road->CreateMidline(_roadMidline, 1.0f, true);
    }
  }
  return _roadMidline;
}

void VialithController::Setup() {
  Vialith* road = vialith();
  if (!road) throw Failure("VialithController on {0} has no road component", object().name());
  const std::vector<Vec3>& line = roadMidline();
  currentTrackInfo = std::make_shared<TrackInfo>(line);
  roadWidth = road->m_width;
  startingPositions.clear();
}

void VialithController::DoStartTargetAnimate(Transform* target, float distance, float duration) {
  startRoutine(StartCamFollowTarget_CO(target, distance, duration));
}

Routine VialithController::StartCamFollowTarget_CO(Transform* transform, float distance, float duration) {
  if (!transform) co_return;
  roadvex::platform::Ref<roadvex::platform::SceneObject> target(&transform->object());
  // Both ends are fixed here, so anything else that moves the transform meanwhile is overwritten
  // on the next frame.
  const Vec3 start = transform->position();
  const Vec3 goal = transform->position() + transform->forward() * distance;
  float counter = 0.0f;
  while (counter < duration) {
    if (!target) co_return;
    counter += roadvex::platform::Time::deltaTime();
    // The last step can run past duration by part of a frame; at 1% over, k is only 1 + 1e-10.
    transform->setPosition(easeOutQuint(start, goal, counter, duration));
    co_await roadvex::platform::NextFrame{};
  }
}

}  // namespace Kelvaro::Roadvex
