#include "app/scenes/world_builder.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/scenes/world_geometry.hpp"
#include "camera/camera_script.hpp"
#include "platform/core/failure.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/plane_collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_settings.hpp"
#include "track/road/vialith.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace roadvex::app {
using namespace roadvex::platform;
using Kelvaro::Roadvex::VialithController;

namespace {
// Static geometry of one material as one renderer per ground cell, all sharing `material`, so
// that the cells out of view are culled. The pieces go on children of `holder` (named `name` 0,
// 1, ... on the holder's layer); with `firstOnHolder` the first piece goes on the holder itself.
void addCellMeshes(Engine& engine, const std::string& name, SceneObject& holder, const MeshCells& cells,
                   const std::shared_ptr<Material>& material, bool castShadows, bool firstOnHolder = false) {
  int index = 0;
  for (const auto& piece : cells) {
    SceneObject* o = firstOnHolder && index == 0
                         ? &holder
                         : engine.createObject(name + std::to_string(index), &holder.transform());
    ++index;
    o->setLayer(holder.layer());
    auto* r = o->addComponent<MeshRenderer>(piece, material);
    r->castShadows = castShadows;
  }
}

std::shared_ptr<Material> materialWith(void (*setUp)(Material&)) {
  auto m = Material::create(Color::white());
  setUp(*m);
  return m;
}

void addSolidBox(Engine& engine, const std::string& name, Transform* parent, const SolidBox& box) {
  SceneObject* o = engine.createObject(name, parent);
  o->setLayer(kSolidWorldLayer);
  o->transform().setPositionAndRotation(box.center, Quat::yaw(box.yaw));
  o->addComponent<BoxCollider>()->setSize(box.size);
}

// Four walls standing on the ground's edges.
void addBoundary(Engine& engine, Transform* parent, const Vec3& center, const Vec3& extent) {
  const float h = kBoundaryWallHeight, t = 4.0f;
  const float hx = extent.x * 0.5f, hz = extent.z * 0.5f;
  const SolidBox walls[] = {{center + Vec3{hx + t * 0.5f, h * 0.5f, 0}, {t, h, extent.z + 2 * t}, 0},
                            {center + Vec3{-hx - t * 0.5f, h * 0.5f, 0}, {t, h, extent.z + 2 * t}, 0},
                            {center + Vec3{0, h * 0.5f, hz + t * 0.5f}, {extent.x, h, t}, 0},
                            {center + Vec3{0, h * 0.5f, -hz - t * 0.5f}, {extent.x, h, t}, 0}};
  for (const SolidBox& w : walls) addSolidBox(engine, "BoundaryWall", parent, w);
}

// Cars and loose obstacles do not touch the road's surface collider: they ride on the ground at
// the same height.
void keepCarsOffTheSurfaceCollider() {
  PhysicsWorld* world = PhysicsWorld::current();
  if (!world) return;
  for (int layer : {Kelvaro::Roadvex::kPlayerCarLayer, Kelvaro::Roadvex::kEnemyCarLayer,
                    Kelvaro::Roadvex::kTrafficCarLayer, Kelvaro::Roadvex::kObstacleLayer})
    world->setLayerCollision(kRoadLayer, layer, false);
}

void setUpSky(const WorldTheme& theme) {
  RenderSettings& rs = RenderSettings::current();
  rs.skyColor = theme.sky;
  rs.fogColor = theme.fog;
  rs.ambientLight = theme.ambient;
  rs.fog = true;
  rs.fogMode = FogMode::Linear;
  rs.fogStartDistance = theme.fogStart;
  rs.fogEndDistance = theme.fogEnd;
}
}  // namespace

BuiltWorld buildWorld(Engine& engine, const WorldTheme& theme) {
  const std::shared_ptr<const WorldGeometry> geometry = worldGeometry(theme);
  const WorldGeometry& g = *geometry;

  SceneObject* world = engine.createObject("World");
  Kelvaro::Roadvex::Vialith* road = Kelvaro::Roadvex::buildRoad(engine, g.road, &world->transform(), "Road");
  road->object().setLayer(kRoadLayer);
  // The road's components wake when the scene is complete; the dressing works from the same data.
  auto* controller = road->object().addComponent<VialithController>();

  // Road surface from the base mesh, with its collider on the road layer.
  // Road and markings lie flat on the ground: they cast no shadow anyone could see.
  SceneObject* roadSurface = engine.createObject("RoadSurface", &road->object().transform());
  roadSurface->setLayer(kRoadLayer);
  roadSurface->transform().setLocalPosition(Vec3{0, 0, 0});
  addCellMeshes(engine, "RoadSurface", *roadSurface, g.roadSurfaceCells, materialWith([](Material& m) { m.smoothness = 0.1f; }), false);
  roadSurface->addComponent<MeshCollider>()->setSharedMesh(g.roadSurface);
  keepCarsOffTheSurfaceCollider();
  SceneObject* markings = engine.createObject("LaneMarkings", &world->transform());
  addCellMeshes(engine, "LaneMarkings", *markings, g.laneMarkingCells, materialWith([](Material& m) { m.unlit = true; }), false);

  // In cells like the road; the first cell's renderer is the ground's own (the admin screen's
  // colour override changes the material they share). Drawn after the road and everything
  // standing on it, so it shades only the pixels they leave.
  SceneObject* groundObject = engine.createObject("Ground", &world->transform());
  groundObject->setLayer(kGroundLayer);
  addCellMeshes(engine, "Ground", *groundObject, g.groundCells, materialWith([](Material& m) { m.renderQueue = 1; }), false, true);
  // The ground's collider is a plane at height 0: exact however far from the origin a car drives
  // (a box thousands of metres wide loses so much precision in the contact tests that a car
  // resting on it can be held fast) and the cheapest surface to test a car against.
  groundObject->addComponent<PlaneCollider>();
  addBoundary(engine, &world->transform(), g.groundCenter, g.groundExtent);

  // Roadside props: every prop in one mesh, cut into cells so that those out of view are culled.
  for (const SolidBox& box : g.buildings) addSolidBox(engine, "Building", &world->transform(), box);
  SceneObject* propsObject = engine.createObject("Props", &world->transform());
  addCellMeshes(engine, "Props", *propsObject, g.propCells, Material::create(Color::white()), true);

  setUpSky(theme);
  SceneObject* sun = engine.createObject("Directional Light", &world->transform());
  sun->transform().setRotation(Quat::euler(theme.sunPitch, theme.sunYaw, 0));
  auto* light = sun->addComponent<Light>();
  light->color = theme.sun;
  light->intensity = 1.05f;
  light->shadows = LightShadows::Soft;

  // The chase camera's rig starts behind the start of the road at about a car's height, looking
  // along it; when a level runs it takes the player's car.
  SceneObject* rig = Kelvaro::Roadvex::CameraScript::CreateRig(engine);
  if (auto* script = rig->getComponent<Kelvaro::Roadvex::CameraScript>())
    if (Camera* camera = script->viewCamera.get()) camera->farClipPlane = std::max(camera->farClipPlane, theme.fogEnd + 50.0f);
  if (g.midline.size() > 12) {
    Vec3 start = g.midline[2], ahead = g.midline[12];
    Vec3 dir = (ahead - start);
    dir.y = 0;
    rig->transform().setPositionAndRotation(start, Quat::lookRotation(dir.normalized()));
  }
  return {controller, g.midline, g.groundCenter, g.groundExtent};
}

}  // namespace roadvex::app
