/*
 * Drives a test body along the road. onStart fetches the track info and the body; each fixed step
 * then locates the road, picks a direction, damps the velocity and pushes.
 */
#include "track/dummy_test_car_controller.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "track/vialith_controller.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Body;
using roadvex::platform::ForceMode;

void DummyTestCarController::onStart() {
  if (VialithController* c = vialithController.get()) trackInfo = c->currentTrackInfo;
  rbody.reset(object().getComponent<Body>());
}

void DummyTestCarController::onFixedStep() {
  Body* body = rbody.get();
  if (!trackInfo || !body) return;
  const Vec3 position = transform().position();
  foundRoad = trackInfo->FindIndexOnRoad(currentMidlineIndex, position, 120);
  const std::int64_t i = currentMidlineIndex;
  if (!foundRoad) {
    roadForward = Vec3{};
  } else {
    const Vec3 a = Unit3(trackInfo->Point(i + 36) - trackInfo->Point(i + 30));
    const Vec3 b = Unit3(trackInfo->Point(i + 84) - trackInfo->Point(i + 42));
    // Compares a near stretch with one farther ahead: parallel unit directions give 1, a right
    // angle 0. The last value stays while no road is found.
    roadStraightness = Vec3::dot(a, b);
    roadForward = trackInfo->GetRoadForward(currentMidlineIndex, position, 12);
  }
  const Vec3 direction = foundRoad ? roadForward : Unit3(trackInfo->Point(i + 10) - body->position());
  // Damping bounds the speed: adding 3 per step would level off at 75, where 4 percent equals 3.
  body->setVelocity(body->velocity() * 0.96f);
  body->addForceAtPosition(direction * 3.0f, position + transform().forward() * 0.3f, ForceMode::VelocityChange);
}

}  // namespace Kelvaro::Roadvex
