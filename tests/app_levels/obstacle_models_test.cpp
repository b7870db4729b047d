#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/content/level_layouts.hpp"
#include "app/content/obstacle_models.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/contact_listener.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_impact_controller.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace roadvex::app {
namespace {

using Kelvaro::Roadvex::CarEvents;
using Kelvaro::Roadvex::CarImpactController;
using Kelvaro::Roadvex::kObstacleLayer;
using platform::Body;
using platform::BoxCollider;
using platform::Engine;
using platform::MeshRenderer;
using platform::Quat;
using platform::SceneObject;
using platform::Vec3;

TEST(ObstacleModels, EachKindIsSmallColouredAndFilledByItsTrigger) {
  for (ObstacleKind kind : kObstacleKinds) {
    SCOPED_TRACE(ObstacleKindName(kind));
    EXPECT_EQ(ObstacleKindFromName(ObstacleKindName(kind)), kind);
    const auto mesh = ObstacleMesh(kind);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, ObstacleMesh(kind));  // shared by every obstacle of the kind
    // A layout may hold 120 of them on a software renderer.
    EXPECT_GT(mesh->triangleCount(), 0u);
    EXPECT_LE(mesh->triangleCount(), 100u);
    EXPECT_EQ(mesh->colors.size(), mesh->vertices.size());
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    // The trigger box is what a car hits: it must match the visible model to a few centimetres.
    Vec3 lo, hi;
    mesh->bounds(lo, hi);
    const Vec3 size = ObstacleSpecOf(kind).size;
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);  // stands on the road
    EXPECT_NEAR(hi.y, size.y, 0.06f);
    EXPECT_NEAR(hi.x - lo.x, size.x, 0.06f);
    EXPECT_NEAR(hi.z - lo.z, size.z, 0.06f);
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-3f);
    EXPECT_NEAR(lo.z + hi.z, 0.0f, 1e-3f);
  }
  EXPECT_FALSE(ObstacleKindFromName("Cone").has_value());
}

class ObstacleWorld : public ::testing::Test {
 protected:
  Engine engine;
  platform::PhysicsWorld physics{engine};
};

TEST_F(ObstacleWorld, ACarDrivingInKnocksTheObstacleLooseAndItLandsOnTheGround) {
  SceneObject* ground = engine.createObject("Ground");
  auto* floor = ground->addComponent<BoxCollider>();
  floor->setSize({200, 1, 200});
  floor->setCenter({0, -0.5f, 0});

  for (ObstacleKind kind : kObstacleKinds) {
    SCOPED_TRACE(ObstacleKindName(kind));
    SceneObject* o = CreateObstacle(engine, nullptr, kind, Vec3{0, 0, 10}, Quat::yaw(90));
    EXPECT_EQ(o->layer(), kObstacleLayer);
    EXPECT_NEAR(o->transform().forward().x, 1.0f, 1e-5f);  // yaw 90 faces +x
    auto* body = o->getComponent<Body>();
    auto* trigger = o->getComponent<BoxCollider>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_FLOAT_EQ(body->mass(), ObstacleSpecOf(kind).mass);

    // Untouched, it stays exactly where it was put.
    for (int i = 0; i < 10; ++i) engine.runFrame(platform::Time::fixedDeltaTime());
    EXPECT_NEAR((o->transform().position() - Vec3{0, 0, 10}).length(), 0.0f, 1e-5f);

    // The car's side of the contact: the impact controller of a player car behind it.
    SceneObject* car = engine.createObject("Car");
    car->transform().setPosition({0, 0.5f, 7});
    auto* carBody = car->addComponent<Body>();
    carBody->setUseGravity(false);
    carBody->setIsKinematic(true);
    CarImpactController impact;
    CarImpactController::Settings settings;
    settings.collisionLayers = platform::layerBit(kObstacleLayer);
    impact.InjectProperty(carBody, std::make_shared<CarEvents>(), nullptr, true, settings);
    impact.TriggerEnter(*trigger);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(trigger->isTrigger());
    EXPECT_GT(body->velocity().length(), 1.0f);

    // Loose and solid, it tumbles and comes to rest on the ground rather than falling through.
    for (int i = 0; i < 300; ++i) engine.runFrame(platform::Time::fixedDeltaTime());
    const Vec3 rest = o->transform().position();
    EXPECT_GT(rest.y, -0.3f);
    EXPECT_LT(rest.y, 1.0f);
    EXPECT_LT(body->velocity().length(), 0.5f);
    engine.destroyImmediately(o);
    engine.destroyImmediately(car);
  }
}

// Stands in for a car: a body that hands its trigger entries to an impact controller.
class Rammer : public platform::Component, public platform::ContactListener {
 public:
  CarImpactController impact;
  int entries = 0;
  void onTriggerEnter(platform::Collider& other) override {
    ++entries;
    impact.TriggerEnter(other);
  }
};

TEST_F(ObstacleWorld, ADrivingBodyMeetsTheTriggerInThePhysicsWorld) {
  SceneObject* obstacle = CreateObstacle(engine, nullptr, ObstacleKind::Barrel, Vec3{0, 0, 12}, Quat::identity());
  SceneObject* car = engine.createObject("Car");
  car->transform().setPosition({0, 0.6f, 0});
  auto* body = car->addComponent<Body>();
  body->setUseGravity(false);
  body->setMass(1200);
  car->addComponent<BoxCollider>()->setSize({1.8f, 1.0f, 4.2f});
  auto* rammer = car->addComponent<Rammer>();
  CarImpactController::Settings settings;
  settings.collisionLayers = platform::layerBit(kObstacleLayer);
  rammer->impact.InjectProperty(body, std::make_shared<CarEvents>(), nullptr, true, settings);
  body->setVelocity({0, 0, 20});
  for (int i = 0; i < 50 && rammer->entries == 0; ++i) engine.runFrame(platform::Time::fixedDeltaTime());
  EXPECT_EQ(rammer->entries, 1);
  EXPECT_FALSE(obstacle->getComponent<Body>()->isKinematic());
  EXPECT_FALSE(obstacle->getComponent<BoxCollider>()->isTrigger());
  // Until the car reached it, the trigger held neither the car up nor itself in the way.
  EXPECT_GT(body->velocity().z, 19.0f);
}

TEST_F(ObstacleWorld, DecorationsStandBesideTheRoadAndCarryNoCollider) {
  Kelvaro::Roadvex::RoadData road;
  road.width = 12;
  Kelvaro::Roadvex::RoadMarkerData a, b;
  b.position = {600, 0, 0};
  road.markers = {a, b};
  Kelvaro::Roadvex::buildRoad(engine, road)->object().addComponent<Kelvaro::Roadvex::VialithController>();
  const LevelLayout layout = parseLevelLayout(nlohmann::json::parse(R"({"spacing": [40, 60], "maxObstacles": 0, "groups": [],
      "decorations": [{"kind": "flag", "spacing": 50, "side": "left", "offset": 2},
                      {"kind": "lamp", "spacing": 100, "side": "both", "offset": 3}]})"),
                                              "Deco");
  SceneObject* root = buildLevelLayout(engine, nullptr, "Deco", layout, 1);
  EXPECT_TRUE(root->getComponentsInChildren<Body>(true).empty());
  EXPECT_TRUE(root->getComponentsInChildren<platform::Collider>(true).empty());
  std::size_t left = 0, right = 0;
  for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>(true))
    for (const Vec3& v : r->mesh()->vertices) {
      // Nothing reaches onto the road (the flag's pennant hangs back along the road, not over it).
      EXPECT_GE(std::abs(v.z), 6.0f + 2.0f - 0.3f) << v.x << " " << v.z;
      (v.z > 0 ? left : right) += 1;
    }
  EXPECT_GT(left, 0u);
  EXPECT_GT(right, 0u);
  EXPECT_GT(left, right);  // flags on one side only
}

}  // namespace
}  // namespace roadvex::app
