/*
 * Pushes a car sideways across the road while the driver steers. Events record whether steering is
 * under way and where on the midline to start, and each physics step CheckMidline finds the road
 * before FixedTick turns the input into a sideways acceleration. An optional arrow shows the road
 * direction found. InjectProperty must run before stepping, and Dispose removes the subscriptions.
 */
#include "vehicles/car_steering_handler.hpp"

#include <memory>

#include "game/zel_game_globals.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/mesh_data.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "vehicles/primitive_meshes.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Color;
using roadvex::platform::ForceMode;
using roadvex::platform::Quat;
using roadvex::platform::SceneObject;

void CarSteeringHandler::InjectProperty(std::shared_ptr<CarEvents> carEvents,
                                        roadvex::platform::Transform* rotationPivot,
                                        std::shared_ptr<TrackInfo> trackInfo, roadvex::platform::Body* body,
                                        Settings settings) {
  _carEvents = std::move(carEvents);
  _carEvents->Subscribe<&CarSteeringHandler::UpdateDirection>(this);
  _carEvents->Subscribe<&CarSteeringHandler::MovementChanged>(this);
  _carEvents->Subscribe<&CarSteeringHandler::ObjectiveFinished>(this);
  _carEvents->Subscribe<&CarSteeringHandler::InitMidlineIndex>(this);
  _carEvents->Subscribe<&CarSteeringHandler::CarReset>(this);
  _rotationPivot = rotationPivot;
  _trackInfo = std::move(trackInfo);
  Body.reset(body);
  _settings = settings;
  _isActive = true;
}

void CarSteeringHandler::Dispose() {
  if (!_carEvents) return;
  _carEvents->Unsubscribe<&CarSteeringHandler::UpdateDirection>(this);
  _carEvents->Unsubscribe<&CarSteeringHandler::MovementChanged>(this);
  _carEvents->Unsubscribe<&CarSteeringHandler::ObjectiveFinished>(this);
  _carEvents->Unsubscribe<&CarSteeringHandler::InitMidlineIndex>(this);
  _carEvents->Unsubscribe<&CarSteeringHandler::CarReset>(this);
}

void CarSteeringHandler::MovementChanged(const MovementStateChangedEvent& e) {
  _isSteering = e.StartedMoving();
  // Ending the movement clears the direction at once, as FixedTick no longer recomputes it.
  if (!_isSteering) _steerDirection = Vec3{};
}

Vec3 CarSteeringHandler::GetCurrentPosition(float ahead) const {
  // Without a track the result is the origin, not an error.
  return _trackInfo ? _trackInfo->GetMidlinePoint(_currentMidlineIndex, ahead) : Vec3{};
}

void CarSteeringHandler::CheckMidline() {
  if (!_trackInfo || !_rotationPivot) return;
  const Vec3 pos = _rotationPivot->position();
  _foundRoad = _trackInfo->FindIndexOnRoad(_currentMidlineIndex, pos, _settings.maxSearchIndex);
  // Losing the road clears the direction, unlike in the movement handler, and FixedTick then
  // applies no steering at all.
  _roadForward = _foundRoad ? _trackInfo->GetRoadForward(_currentMidlineIndex, pos, 12.0f) : Vec3{};
  if (ZelGameGlobals::debugCar || showDebugArrow) {
    // Built once, on first need, and reused; later steps only move it to the point 6 ahead and
    // turn it.
    if (!debugArrow) debugArrow.reset(NewDebugArrow(GetCurrentPosition(0.0f), Color{0.0f, 1.0f, 1.0f, 1.0f}));
    if (SceneObject* arrow = debugArrow.get()) {
      arrow->transform().setPosition(GetCurrentPosition(6.0f));
      // A zero direction gives no rotation to look along, so the arrow keeps its last one.
      if (_roadForward.length() > 1e-5f) arrow->transform().setRotation(Quat::lookRotation(_roadForward));
    }
  }
}

void CarSteeringHandler::FixedTick() {
  if (!_isActive) return;
  // Has to come before the test of _foundRoad, which it refreshes.
  CheckMidline();
  roadvex::platform::Body* body = Body.get();
  if (!_isSteering || !_foundRoad || !body) return;
  // Up crossed with forward points to the right: a road along +z gives +x. Normalising keeps the
  // steering strength independent of the road vector's length.
  const Vec3 right = Unit3(Vec3::cross(Vec3::up(), _roadForward));
  _steerDirection = right * _steerInput;
  // The sign of the input sets the side and its size sets the strength: responsiveness 10 with
  // input -0.5 gives 5 to the left.
  Vec3 a = Unit3(_steerDirection) * (_settings.steeringResponsiveness * std::fabs(_steerInput));
  const float speed = body->speed();
  // Limited by the body's speed, so a standing car cannot slide sideways: 5 becomes 2 at speed 2.
  if (a.length() > speed) a = Unit3(a) * speed;
  // The vertical part is dropped so that steering never lifts the car or presses it down.
  body->addForce(Vec3{a.x, 0.0f, a.z}, ForceMode::Acceleration);
}

SceneObject* CarSteeringHandler::NewDebugArrow(const Vec3& pos, const Color& color) {
  auto& engine = roadvex::platform::Engine::current();
  SceneObject* arrow = engine.createObject("DebugArrow");
  arrow->transform().setPosition(pos);
  auto material = roadvex::platform::Material::create(color);
  auto cube = UnitCubeMesh();
  // Parts are children of the arrow, so moving or turning the arrow carries them along.
  auto addPart = [&](const char* name, const Vec3& localPos, const Vec3& scale, float yaw) {
    SceneObject* part = engine.createObject(name, &arrow->transform());
    part->transform().setLocalPosition(localPos);
    part->transform().setLocalScale(scale);
    part->transform().setLocalRotation(Quat::euler(0.0f, yaw, 0.0f));
    part->addComponent<roadvex::platform::MeshRenderer>(cube, material);
  };
  addPart("Shaft", Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.5f, 0.5f, 1.5f}, 0.0f);
  // Turned by 45 degrees, the square block points a corner forward and reads as an arrowhead.
  addPart("Head", Vec3{0.0f, 0.0f, 1.0f}, Vec3{1.0f, 0.5f, 1.0f}, 45.0f);
  return arrow;
}

}  // namespace Kelvaro::Roadvex
