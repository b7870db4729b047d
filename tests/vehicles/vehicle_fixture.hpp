#pragma once
// A small world for car tests: engine, physics without gravity, a straight track along +z, the
// vehicle templates, a data folder, and helpers to build bodies and cars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/update_manager.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/engine_random.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics.hpp"
#include "support/temp_dir.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_initializer.hpp"
#include "vehicles/car_manager.hpp"
#include "vehicles/vehicle_settings.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace vehicles_test {

using namespace Kelvaro::Roadvex;
using roadvex::platform::Body;
using roadvex::platform::Engine;
using roadvex::platform::PhysicsWorld;
using roadvex::platform::Quat;
using roadvex::platform::SceneObject;
using roadvex::platform::Time;
using roadvex::platform::Vec3;

// n points one unit apart along +z starting at the origin.
inline std::shared_ptr<TrackInfo> StraightTrack(int n = 2000) {
  std::vector<Vec3> line;
  for (int i = 0; i < n; ++i) line.push_back(Vec3{0.0f, 0.0f, static_cast<float>(i)});
  return std::make_shared<TrackInfo>(line);
}

// Records every event of one class published on a bus.
template <class E>
struct Recorder {
  std::vector<E> seen;
  void On(const E& e) { seen.push_back(e); }
  void Listen(CarEvents& bus) { bus.Subscribe<&Recorder::On>(this); }
};

class VehicleWorld : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  Engine engine;
  PhysicsWorld physics{engine};
  std::shared_ptr<TrackInfo> track = StraightTrack();

  void SetUp() override {
    dir.useAsDataFolder();
    physics.setGravity(Vec3{});
    VialithController::roadWidth = 8.0f;
    roadvex::platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
    RegisterVehicleTemplates();
    roadvex::platform::EngineRandom::initState(1234);
    Time::setTimeScale(1.0f);
  }
  void TearDown() override { Time::setTimeScale(1.0f); }

  // A free body (no gravity) at a position, with a unit box collider.
  Body* NewBody(const Vec3& position, const std::string& name = "Body") {
    SceneObject* o = engine.createObject(name);
    o->transform().setPosition(position);
    auto* body = o->addComponent<Body>();
    body->setUseGravity(false);
    body->setDrag(0.0f);
    body->setAngularDrag(0.0f);
    o->addComponent<roadvex::platform::BoxCollider>();
    return body;
  }

  // Frames of a physics step each (0.02 s of game time at time scale 1).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(Time::fixedDeltaTime());
  }
  // Wall-clock frames of `seconds` in frames of 1/50 s.
  void RealSeconds(float seconds) {
    const int frames = static_cast<int>(seconds * 50.0f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.runFrame(0.02f);
  }

  // A car manager on the test track with fresh dispatchers.
  CarManager* NewCarManager(const std::string& name = "CarManager") {
    SceneObject* o = engine.createObject(name);
    auto* m = o->addComponent<CarManager>();
    m->trackOverride = track;
    m->CarHealthBarPrefab = "Vehicles/CarHealthBar";
    m->UpdateManager.reset(o->addComponent<UpdateManager>());
    m->FixedUpdateManager.reset(o->addComponent<FixedUpdateManager>());
    return m;
  }
  static std::shared_ptr<VehicleSettings> Vehicle(std::vector<std::string> components,
                                                  std::vector<std::string> meshes = {"Vehicles/Models/Sedan"}) {
    auto s = std::make_shared<VehicleSettings>();
    s->CarLayerMask = 1u << 9;
    s->CarPrefab = "Vehicles/Car";
    s->carMeshes = std::move(meshes);
    for (auto& c : components) s->CarComponents.push_back({c});
    return s;
  }
  Car* Build(CarManager* manager, std::shared_ptr<const VehicleSettings> settings, CarType type, const Vec3& position,
             bool wrongWay = false) {
    SceneObject* o = engine.createObject("CarInitializer", &manager->transform());
    auto* init = o->addComponent<CarInitializer>();
    init->vehicleSettings = std::move(settings);
    init->CarType = type;
    init->Initialize(manager, position, wrongWay);
    return init->BuiltCar();
  }
  template <class H>
  static std::vector<H*> HandlersOf(const Car& car) {
    std::vector<H*> out;
    for (auto& h : car.Handlers())
      if (auto* t = dynamic_cast<H*>(h.get())) out.push_back(t);
    return out;
  }

  // A started game manager, then put into the given state.
  ZelGameManager* GameManager(GameState state) {
    SceneObject* o = engine.createObject("GameManager");
    auto* gm = o->addComponent<ZelGameManager>();
    engine.runFrame(0.0f);  // its start-up runs on the first frame
    gm->state = state;
    return gm;
  }
};

}  // namespace vehicles_test
