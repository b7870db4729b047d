/*
 * Drives the chase camera rig as a small state machine that runs in the physics step. Car setup
 * events supply the bodies, and a caught enemy moves the state from FollowPlayer to FollowEnemy,
 * then GameOver, and back to FollowPlayer. Each state moves the rig its own way, while the
 * camera's place on the rig changes only through ApplyCameraPlacement. The takedown is timed on
 * the real-time clock, since the game's time scale is lowered during it.
 */
#include "camera/camera_script.hpp"

#include <algorithm>
#include <cmath>

#include "camera/steering_link.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/body.hpp"
#include "platform/render/camera.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Body;
using roadvex::platform::Camera;
using roadvex::platform::Delegate;
using roadvex::platform::Quat;
using roadvex::platform::Time;
using roadvex::platform::Vec3;

namespace {

// The steering readers of the game are in place before the first frame (this file is linked in
// whenever the component is used).
const bool steeringLinkReady = (SteeringLink::InstallDefault(), true);

// Built afresh for both subscribe and unsubscribe, so both calls must bind the same method and
// object.
Delegate<void(CarSteeringHandler*, CarType)> carSetupHandler(CameraScript* self) {
  return Delegate<void(CarSteeringHandler*, CarType)>::bind<&CameraScript::ZelGameManagerOnPlayerCarSetup>(self);
}
Delegate<void(Body*)> caughtHandler(CameraScript* self) {
  return Delegate<void(Body*)>::bind<&CameraScript::EnemyCaught>(self);
}

}  // namespace

Vec3 CameraScript::Blend(const Vec3& current, const Vec3& target, float k) {
  const float keep = 1.0f - k;
  return {current.x * keep + target.x * k, current.y * keep + target.y * k, current.z * keep + target.z * k};
}

void CameraScript::onCreate() { ApplyCameraPlacement(); }

void CameraScript::onEnable() {
  ZelGameManager::PlayerCarSetup.subscribe(carSetupHandler(this));
  ZelGameManager::OnEnemyCaught.subscribe(caughtHandler(this));
}

void CameraScript::onDisable() {
  ZelGameManager::PlayerCarSetup.unsubscribe(carSetupHandler(this));
  ZelGameManager::OnEnemyCaught.unsubscribe(caughtHandler(this));
  // A takedown cut short must not leave the game in slow motion.
  if (state == CameraState::FollowEnemy) Time::setTimeScale(1.0f);
}

void CameraScript::ApplyCameraPlacement() {
  Camera* camera = viewCamera.get();
  if (!camera) return;
  auto& node = camera->transform();
  // The offsets are in the rig's frame, so they are applied only to a direct child. With the
  // default values a full look-over puts the camera at (0, 10.2, -7.3) with a pitch of 35 degrees.
  if (node.parent() == &transform()) {
    node.setLocalPosition(cameraOffset + lookOverOffset * _lookOver);
    node.setLocalRotation(Quat::euler(cameraPitch + lookOverPitch * _lookOver, 0.0f, 0.0f));
  }
  camera->fieldOfView = fieldOfView;
  camera->farClipPlane = farClipPlane;
}

roadvex::platform::SceneObject* CameraScript::CreateRig(roadvex::platform::Engine& engine,
                                                        roadvex::platform::Transform* parent) {
  roadvex::platform::Engine::ConstructionScope scope(engine);
  auto* rig = engine.createObject("BoardFrame", parent);
  auto* script = rig->addComponent<CameraScript>();
  auto* cameraObject = engine.createObject("Main Camera", &rig->transform());
  cameraObject->setTag("MainCamera");
  // Must be set before onCreate runs, since ApplyCameraPlacement does nothing without a camera.
  script->viewCamera = cameraObject->addComponent<Camera>();
  return rig;
}

void CameraScript::ZelGameManagerOnPlayerCarSetup(CarSteeringHandler* carSteeringHandler, CarType carType) {
  Body* body = SteeringLink::BodyOf(carSteeringHandler);
  switch (carType) {
    case CarType::Enemy:
      enemyBody = body;
      break;
    case CarType::Player: {
      playerBody = body;
      steeringHandler = carSteeringHandler;
      if (!body) break;  // a car without a body leaves the rig where it is
      const Vec3 carPosition = body->position();
      const Vec3 rigPosition = carPosition - body->transform().forward() * setupDistance;
      transform().setPosition(rigPosition);
      transform().setRotation(Quat::lookRotation(carPosition - rigPosition, Vec3::up()));
      break;
    }
    default:
      break;
  }
}

void CameraScript::EnemyCaught(Body* rbody) {
  // A null body starts the takedown too; a body other than the registered enemy is ignored.
  if (rbody != nullptr && rbody != enemyBody.get()) return;
  Time::setTimeScale(slowMotionTimeScale);
  state = CameraState::FollowEnemy;
  enemyCaughtTime = Time::realtimeSinceStartup();
}

void CameraScript::onFixedStep() {
  const float now = Time::realtimeSinceStartup();
  switch (state) {
    case CameraState::FollowPlayer:
      FollowFromBehind(playerBody.get());
      break;
    case CameraState::FollowEnemy:
      FocusOnTakedown(enemyBody.get());
      // Slow motion ends after 0.4 of the view duration and GameOver lasts until 1.5 times it,
      // both counted from the catch. A duration of 5 would give 2 and 7.5 real seconds.
      if (Time::timeScale() < 1.0f &&
          now > enemyCaughtTime + ZelGameGlobals::takeDownViewDuration * slowMotionDurationPercent) {
        Time::setTimeScale(1.0f);
        state = CameraState::GameOver;
      }
      break;
    case CameraState::GameOver:
      LetWreckGo(enemyBody.get());
      if (now > enemyCaughtTime + ZelGameGlobals::takeDownViewDuration * 1.5f) state = CameraState::FollowPlayer;
      break;
  }
}

void CameraScript::FollowFromBehind(Body* body) {
  if (!body) return;
  auto& rig = transform();
  // The share is per step, not per second: a gap of 10 to a standing car shrinks to 4.5, then
  // 2.025. A different physics step length therefore changes how tightly the rig follows.
  rig.setPosition(Blend(rig.position(), body->position(), springDamping));
  // The steering handler belongs to the same car as the body, so it is alive while the body is.
  const Vec3 f = SteeringLink::RoadForwardOf(steeringHandler);
  // Dropping the height keeps slopes from tipping the rig. Off the road the vector is zero and the
  // rig keeps its heading.
  const Vec3 flat{f.x, 0.0f, f.z};
  if (flat.length() > 0.0f) {
    const float t = Time::fixedDeltaTime() * turnSpeed;
    rig.setRotation(Quat::slerp(rig.rotation(), Quat::lookRotation(flat, Vec3::up()), t));
  }
  // Comes after the turn because the look-over test measures along the rig's current axes.
  LookOverTheEnemy(body);
}

void CameraScript::LookOverTheEnemy(Body* player) {
  float wanted = 0.0f;
  if (Body* enemy = enemyBody.get()) {
    const Vec3 d = enemy->position() - player->position();
    const float along = Vec3::dot(d, transform().forward());
    const float side = std::fabs(Vec3::dot(d, transform().right()));
    // Negative values along the rig's forward axis lie behind the player. With the defaults an
    // enemy 8 behind and 2 aside raises the camera, while one 15 behind does not.
    if (along < 0.0f && along > -lookOverReachBehind && side < lookOverReachSide) wanted = 1.0f;
  }
  // Capped at 1 so that a long step or a high speed cannot overshoot the wanted value.
  const float step = std::min(1.0f, Time::fixedDeltaTime() * lookOverSpeed);
  const float next = _lookOver + (wanted - _lookOver) * step;
  // Once the value has settled, the camera is not placed again.
  if (std::fabs(next - _lookOver) < 1e-6f) return;
  _lookOver = next;
  ApplyCameraPlacement();
}

void CameraScript::FocusOnTakedown(Body* body) {
  if (!body) return;
  auto& rig = transform();
  const Vec3 target = body->position();
  rig.setPosition(Blend(rig.position(), target, springDampingEnemy));
  Vec3 d = target - rig.position();
  // Only the horizontal direction counts, so the rig stays level when the enemy is higher or
  // lower. If nothing is left after flattening, there is no direction to turn to and the rotation
  // stands.
  d.y = 0.0f;
  if (d.length() > 0.0f) {
    const float t = Time::fixedDeltaTime() * enemyTurnSpeed;
    rig.setRotation(Quat::slerp(rig.rotation(), Quat::lookRotation(d, Vec3::up()), t));
  }
}

// Closes 5% of the gap per step, so 10 becomes 9.5, and leaves the rotation alone. A moving wreck
// can thus pull away from the rig.
void CameraScript::LetWreckGo(Body* body) {
  if (!body) return;
  auto& rig = transform();
  const Vec3 current = rig.position(), target = body->position();
  rig.setPosition({current.x * 0.95f + target.x * 0.05f, current.y * 0.95f + target.y * 0.05f,
                   current.z * 0.95f + target.z * 0.05f});
}

}  // namespace Kelvaro::Roadvex
