#include "camera/follower_base.hpp"

#include "camera/steering_link.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/transform.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Delegate;
using roadvex::platform::Vec3;

namespace {

// The steering readers of the game are in place before the first frame (this file is linked in
// whenever the component is used).
const bool steeringLinkReady = (SteeringLink::InstallDefault(), true);
Delegate<void(CarSteeringHandler*, CarType)> carSetupHandler(FollowerBase* self) {
  return Delegate<void(CarSteeringHandler*, CarType)>::bind<&FollowerBase::ZelGameManagerOnPlayerCarSetup>(self);
}
}  // namespace

void FollowerBase::onCreate() {
  // Subscribed from creation until destruction, also while disabled.
  ZelGameManager::PlayerCarSetup.subscribe(carSetupHandler(this));
  if (followTarget) UpdateOffset();
}

void FollowerBase::onDestroy() { ZelGameManager::PlayerCarSetup.unsubscribe(carSetupHandler(this)); }

void FollowerBase::ZelGameManagerOnPlayerCarSetup(CarSteeringHandler* steeringHandler, CarType carType) {
  if (carType != CarType::Player) return;
  if (auto* body = SteeringLink::BodyOf(steeringHandler)) followTarget = &body->transform();
}

void FollowerBase::UpdateOffset() { offset = Vec3{xOffset, yOffset, zOffset}; }

void FollowerBase::onLateUpdate() {
  auto* target = followTarget.get();
  if (!target) return;
  const Vec3 own = transform().position();
  const Vec3 at = target->position();
  targetPos = Vec3{useXAxis ? at.x : own.x, useYAxis ? at.y : own.y, useZAxis ? at.z : own.z} + offset;
  transform().setPosition(targetPos);
}

}  // namespace Kelvaro::Roadvex
