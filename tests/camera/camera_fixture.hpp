#pragma once
// A scene for the camera tests: an engine without physics (bodies stay where they are put), cars
// as bodies with fake steering handlers, and the steering link pointed at those fakes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/camera_script.hpp"
#include "camera/steering_link.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/body.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex::testing {

using roadvex::platform::Body;
using roadvex::platform::Engine;
using roadvex::platform::Quat;
using roadvex::platform::SceneObject;
using roadvex::platform::Time;
using roadvex::platform::Vec3;

// Stands in for the vehicles' steering handler: the two things the camera reads.
struct FakeSteering {
  roadvex::platform::Ref<roadvex::platform::Body> Body;
  Vec3 roadForward{0.0f, 0.0f, 0.5f};
  Vec3 GetCurrentRoadForward() const { return roadForward; }
  CarSteeringHandler* handler() { return reinterpret_cast<CarSteeringHandler*>(this); }
};

class CameraSceneTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { SteeringLink::Install<FakeSteering>(); }
  void TearDown() override {
    engine.shutdown();
    SteeringLink::Uninstall();
    Time::setTimeScale(1.0f);
  }

  // A car body at a position, facing a yaw, with its fake steering handler.
  FakeSteering& addCar(const char* name, Vec3 position, float yaw = 0.0f) {
    SceneObject* o = engine.createObject(name);
    o->transform().setPosition(position);
    o->transform().setRotation(Quat::yaw(yaw));
    auto steering = std::make_unique<FakeSteering>();
    steering->Body = o->addComponent<Body>();
    steering->Body->setUseGravity(false);
    cars.push_back(std::move(steering));
    return *cars.back();
  }
  CameraScript& addRig() {
    SceneObject* rig = CameraScript::CreateRig(engine);
    return *rig->getComponent<CameraScript>();
  }
  static void setup(FakeSteering& car, CarType type) { ZelGameManager::PlayerCarSetup.raise(car.handler(), type); }
  // Frames of real time; returns after the frame in which real time passed `seconds` since start.
  void runUntilReal(float seconds) {
    while (Time::realtimeSinceStartup() <= seconds) engine.runFrame(kFrame);
  }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
  }

  Engine engine;
  std::vector<std::unique_ptr<FakeSteering>> cars;
};

inline ::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
  if (Vec3::distance(a, b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

}  // namespace Kelvaro::Roadvex::testing
