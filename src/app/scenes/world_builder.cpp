#include "app/scenes/world_builder.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/content/mesh_shapes.hpp"
#include "app/scenes/world_chunks.hpp"
#include "app/scenes/world_props.hpp"
#include "camera/camera_script.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/plane_collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_settings.hpp"
#include "road_tools/base_mesh/base_mesh.hpp"
#include "track/road/road_json.hpp"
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
constexpr float kWorldCellSize = 80.0f;
void addCellMeshes(Engine& engine, const std::string& name, SceneObject& holder, const MeshData& mesh,
                   const std::shared_ptr<Material>& material, bool castShadows, bool firstOnHolder = false) {
  int index = 0;
  for (MeshData& piece : splitIntoCells(mesh, kWorldCellSize)) {
    SceneObject* o = firstOnHolder && index == 0
                         ? &holder
                         : engine.createObject(name + std::to_string(index), &holder.transform());
    ++index;
    o->setLayer(holder.layer());
    auto* r = o->addComponent<MeshRenderer>(std::make_shared<const MeshData>(std::move(piece)), material);
    r->castShadows = castShadows;
  }
}

std::shared_ptr<Material> materialWith(void (*setUp)(Material&)) {
  auto m = Material::create(Color::white());
  setUp(*m);
  return m;
}

// Dashed centre line and solid edge lines, a few centimetres above the road surface.
MeshData laneMarkings(const std::vector<Vec3>& midline, float width, const WorldTheme& theme) {
  MeshData m;
  float half = width * 0.5f;
  const float lift = 0.03f, edgeInset = 0.6f, edgeWidth = 0.25f, dashWidth = 0.22f;
  float travelled = 0;
  for (std::size_t i = 1; i < midline.size(); ++i) {
    Vec3 a = midline[i - 1], b = midline[i];
    Vec3 d = b - a;
    d.y = 0;
    float len = d.length();
    if (len < 1e-4f) continue;
    Vec3 right = Vec3::cross(Vec3::up(), d / len);
    auto strip = [&](float offset, float w, const Color& c) {
      Vec3 lo = right * (offset - w * 0.5f), hi = right * (offset + w * 0.5f);
      Vec3 up{0, lift, 0};
      MeshShapes::addQuad(m, a + lo + up, b + lo + up, b + hi + up, a + hi + up, c);
    };
    strip(-(half - edgeInset), edgeWidth, theme.roadEdge);
    strip(half - edgeInset, edgeWidth, theme.roadEdge);
    if (std::fmod(travelled, 6.0f) < 3.0f) strip(0, dashWidth, theme.laneMark);
    travelled += len;
  }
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
  auto roadJson = Resources::loadJson(theme.road);
  if (!roadJson) throw Failure("Road asset {0} is missing", theme.road);
  Kelvaro::Roadvex::RoadData roadData = Kelvaro::Roadvex::parseRoadJson(*roadJson);

  SceneObject* world = engine.createObject("World");
  Kelvaro::Roadvex::Vialith* road = Kelvaro::Roadvex::buildRoad(engine, roadData, &world->transform(), "Road");
  road->object().setLayer(kRoadLayer);
  // The road's components wake when the scene is complete; the dressing works from the same data.
  auto* controller = road->object().addComponent<VialithController>();
  const std::vector<Vec3> midline = Kelvaro::Roadvex::roadMidline(roadData);

  // Road surface from the base mesh, with its collider on the road layer.
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> quads;
  std::vector<float> positions;
  Kelvaro::Roadvex::CreateBaseMeshQuad(Kelvaro::Roadvex::roadMarkerPoses(roadData), roadData.closed, roadData.position,
                                       vertices, quads, positions, roadData.width);
  MeshData surface = Kelvaro::Roadvex::BaseMeshData(vertices, quads, positions);
  surface.colors.assign(surface.vertices.size(), theme.roadSurface);
  // Road and markings lie flat on the ground: they cast no shadow anyone could see.
  SceneObject* roadSurface = engine.createObject("RoadSurface", &road->object().transform());
  roadSurface->setLayer(kRoadLayer);
  roadSurface->transform().setLocalPosition(Vec3{0, 0, 0});
  addCellMeshes(engine, "RoadSurface", *roadSurface, surface, materialWith([](Material& m) { m.smoothness = 0.1f; }), false);
  roadSurface->addComponent<MeshCollider>()->setMesh(surface);
  keepCarsOffTheSurfaceCollider();
  SceneObject* markings = engine.createObject("LaneMarkings", &world->transform());
  addCellMeshes(engine, "LaneMarkings", *markings, laneMarkings(midline, roadData.width, theme),
                materialWith([](Material& m) { m.unlit = true; }), false);

  // Flat ground at height 0, a little larger than the road's extent.
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  for (const Vec3& p : midline) {
    lo = Vec3::min(lo, p);
    hi = Vec3::max(hi, p);
  }
  if (midline.empty()) lo = hi = Vec3{};
  const float margin = 400;
  Vec3 center{(lo.x + hi.x) * 0.5f, 0, (lo.z + hi.z) * 0.5f};
  Vec3 extent{hi.x - lo.x + 2 * margin, 0, hi.z - lo.z + 2 * margin};
  // Tiles rather than one huge quad, so that fog and light vary across the ground.
  MeshData groundMesh;
  const float tile = 40;
  int nx = std::max(1, static_cast<int>(std::ceil(extent.x / tile))), nz = std::max(1, static_cast<int>(std::ceil(extent.z / tile)));
  for (int ix = 0; ix < nx; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      Vec3 c{center.x - extent.x * 0.5f + (static_cast<float>(ix) + 0.5f) * tile, -0.02f,
             center.z - extent.z * 0.5f + (static_cast<float>(iz) + 0.5f) * tile};
      MeshShapes::addQuadUp(groundMesh, c, tile, tile, theme.ground);
    }
  // In cells like the road; the first cell's renderer is the ground's own (the admin screen's
  // colour override changes the material they share). Drawn after the road and everything
  // standing on it, so it shades only the pixels they leave.
  SceneObject* groundObject = engine.createObject("Ground", &world->transform());
  groundObject->setLayer(kGroundLayer);
  addCellMeshes(engine, "Ground", *groundObject, groundMesh, materialWith([](Material& m) { m.renderQueue = 1; }), false, true);
  // The ground's collider is a plane at height 0: exact however far from the origin a car drives
  // (a box thousands of metres wide loses so much precision in the contact tests that a car
  // resting on it can be held fast) and the cheapest surface to test a car against.
  groundObject->addComponent<PlaneCollider>();
  addBoundary(engine, &world->transform(), center, extent);

  // Roadside props: every prop in one mesh, cut into cells so that those out of view are culled.
  MeshData props;
  for (PropChunk& chunk : buildRoadsideProps(theme, midline, roadData.width)) {
    for (const SolidBox& box : chunk.solids) addSolidBox(engine, "Building", &world->transform(), box);
    appendMesh(props, chunk.mesh);
  }
  SceneObject* propsObject = engine.createObject("Props", &world->transform());
  addCellMeshes(engine, "Props", *propsObject, props, Material::create(Color::white()), true);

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
  if (midline.size() > 12) {
    Vec3 start = midline[2], ahead = midline[12];
    Vec3 dir = (ahead - start);
    dir.y = 0;
    rig->transform().setPositionAndRotation(start, Quat::lookRotation(dir.normalized()));
  }
  return {controller, midline, center, extent};
}

}  // namespace roadvex::app
