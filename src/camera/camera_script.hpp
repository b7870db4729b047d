#pragma once
// The chase camera rig. It follows the player's car from behind, turning with the road rather than
// with every twitch of the car, and stages the takedown: when the enemy is caught it swings over to
// the enemy and slows the game to 0.4 for a moment (in real time), then lets the wreck drift away
// before it returns to the player. It learns the bodies to follow from PlayerCarSetup.
//
// The component moves and turns its own object, the rig, in the physics step. The main camera is a
// child of the rig; where it sits on the rig (distance, height, pitch, field of view) is designer
// data on this component, applied when the rig wakes.
#include "camera/camera_state.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {
class Body;
class Camera;
class Engine;
class SceneObject;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class CarSteeringHandler;
enum class CarType;

class CameraScript : public roadvex::platform::Component {
 public:
  // Share of the way to the player's car covered per physics step.
  static constexpr float springDamping = 0.55f;
  // Turn rate toward the road direction, per second of physics step.
  static constexpr float turnSpeed = 2.0f;
  // Share of the way to the enemy covered per physics step during the takedown.
  static constexpr float springDampingEnemy = 0.85f;
  // Share of the way to the wreck covered per physics step afterwards.
  static constexpr float springDampingGameOver = 0.05f;
  // Share of the takedown view spent in slow motion.
  static constexpr float slowMotionDurationPercent = 0.4f;
  static constexpr float slowMotionTimeScale = 0.4f;
  // Turn rate toward the enemy during the takedown, per second of physics step.
  static constexpr float enemyTurnSpeed = 0.2f;
  // Distance behind the player's car at which the rig is placed when the car is set up.
  static constexpr float setupDistance = 10.0f;

  roadvex::platform::Ref<roadvex::platform::Body> playerBody;
  roadvex::platform::Ref<roadvex::platform::Body> enemyBody;
  CarSteeringHandler* steeringHandler = nullptr;
  CameraState state = CameraState::FollowPlayer;
  // Real-time seconds since start when the enemy was caught.
  float enemyCaughtTime = 0.0f;

  // ---- designer-set: the main camera on the rig (portrait 540 x 960 arcade chase)
  // Camera position in the rig's frame: behind (-z) and above the car.
  roadvex::platform::Vec3 cameraOffset{0.0f, 6.2f, -9.8f};
  // Degrees the camera looks down from the rig's horizon.
  float cameraPitch = 21.0f;
  // Vertical field of view in degrees.
  float fieldOfView = 62.0f;
  float farClipPlane = 450.0f;
  // While the enemy is right behind the player's car (between the camera and the car, or about to
  // be), the camera rises and looks down more steeply, so that the enemy never fills the view.
  roadvex::platform::Vec3 lookOverOffset{0.0f, 4.0f, 2.5f};
  float lookOverPitch = 14.0f;
  // Rate at which the camera rises or settles back, per second.
  float lookOverSpeed = 3.0f;
  // How far behind the player's car, and how far to its side, the enemy makes the camera rise.
  float lookOverReachBehind = 14.0f;
  float lookOverReachSide = 4.5f;
  // The camera that these values place; set by CreateRig or on the component.
  roadvex::platform::Ref<roadvex::platform::Camera> viewCamera;

  // PlayerCarSetup: remembers the enemy's body, or takes the player's body and steering handler
  // and puts the rig 10 units behind the car, looking at it.
  void ZelGameManagerOnPlayerCarSetup(CarSteeringHandler* carSteeringHandler, CarType carType);
  // OnEnemyCaught: for the registered enemy's body (or no body) starts the takedown.
  void EnemyCaught(roadvex::platform::Body* rbody);

  // Puts viewCamera where the designer values say, relative to the rig (raised by the share
  // LookOver() of the look-over values).
  void ApplyCameraPlacement();
  float LookOver() const { return _lookOver; }

  // A rig object ("BoardFrame") with this component and a child main camera ("Main Camera",
  // tagged "MainCamera").
  static roadvex::platform::SceneObject* CreateRig(roadvex::platform::Engine& engine,
                                                   roadvex::platform::Transform* parent = nullptr);

  // current × (1 − k) + target × k per component, in single precision.
  static roadvex::platform::Vec3 Blend(const roadvex::platform::Vec3& current, const roadvex::platform::Vec3& target,
                                       float k);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFixedStep() override;

 private:
  void FollowFromBehind(roadvex::platform::Body* body);
  void FocusOnTakedown(roadvex::platform::Body* body);
  void LetWreckGo(roadvex::platform::Body* body);
  void LookOverTheEnemy(roadvex::platform::Body* player);

  float _lookOver = 0.0f;
};

}  // namespace Kelvaro::Roadvex
