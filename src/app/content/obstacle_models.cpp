/*
 * Models the road obstacles and roadside decorations in code and turns obstacles into scene
 * objects. CreateObstacle joins three things chosen by kind: the size and mass from
 * ObstacleSpecOf, the mesh from ObstacleMesh and a material, the last two built on first use and
 * shared from then on. Decorations get no scene object here: AddDecoration bakes each one into a
 * mesh the caller owns. The name functions translate between the enums and the words used in
 * layout data.
 */
#include "app/content/obstacle_models.hpp"

#include <cmath>

#include "app/content/mesh_shapes.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "vehicles/vehicle_templates.hpp"

namespace roadvex::app {
using platform::Body;
using platform::BoxCollider;
using platform::Material;
using platform::MeshRenderer;
using platform::SceneObject;

namespace {
const Color kConeOrange = Color::hex(0xff6a13);
const Color kWhite = Color::hex(0xf4f4f0);
const Color kRed = Color::hex(0xd7262e);
const Color kBlack = Color::hex(0x222428);
const Color kWood = Color::hex(0xc58a45);
const Color kWoodDark = Color::hex(0x8a5a2b);
const Color kBarrelBlue = Color::hex(0x1f6fd1);
const Color kYellow = Color::hex(0xf5c518);
const Color kGrey = Color::hex(0x9aa0a6);
const Color kGreen = Color::hex(0x2fa84f);

MeshData coneMesh() {
  MeshData m;
  MeshShapes::addBox(m, {0, 0.025f, 0}, {0.5f, 0.05f, 0.5f}, kBlack);
  // The body in three bands: orange, a white reflective stripe, orange tip.
  MeshShapes::addCylinder(m, {0, 0.05f, 0}, 0.2f, 0.14f, 0.3f, 8, kConeOrange);
  // Each band starts at the height and radius where the one below ends: 0.05 + 0.3 = 0.35, then
  // 0.5, then a tip at 0.75, the height given in ObstacleSpecOf.
  MeshShapes::addCylinder(m, {0, 0.35f, 0}, 0.14f, 0.1f, 0.15f, 8, kWhite);
  MeshShapes::addCylinder(m, {0, 0.5f, 0}, 0.1f, 0.0f, 0.25f, 8, kConeOrange);
  return m;
}

MeshData barrierMesh() {
  MeshData m;
  // Two A-frame feet and a board striped red and white across the road.
  for (float x : {-0.8f, 0.8f}) {
    MeshShapes::addBox(m, {x, 0.45f, 0}, {0.08f, 0.9f, 0.08f}, kGrey);
    MeshShapes::addBox(m, {x, 0.04f, 0}, {0.12f, 0.08f, 0.6f}, kBlack);
  }
  // A white board with two red stripes, slightly proud of it.
  MeshShapes::addBox(m, {0, 0.7f, 0}, {2.0f, 0.3f, 0.06f}, kWhite);
  // Stripes 0.08 deep on a board 0.06 deep stand out 1 cm on both faces; at equal depth the two
  // colours would lie in one plane and flicker.
  for (float x : {-0.4f, 0.4f}) MeshShapes::addBox(m, {x, 0.7f, 0}, {0.4f, 0.3f, 0.08f}, kRed);
  return m;
}

MeshData crateMesh() {
  MeshData m;
  MeshShapes::addBox(m, {0, 0.45f, 0}, {0.9f, 0.9f, 0.9f}, kWood);
  // Dark battens on the front and back and a lid rim, slightly proud of the faces.
  MeshShapes::addBox(m, {0, 0.45f, 0}, {0.96f, 0.16f, 0.96f}, kWoodDark);
  MeshShapes::addBox(m, {0, 0.88f, 0}, {0.96f, 0.06f, 0.96f}, kWoodDark);
  return m;
}

MeshData barrelMesh() {
  MeshData m;
  MeshShapes::addCylinder(m, {0, 0, 0}, 0.32f, 0.32f, 0.9f, 8, kBarrelBlue);
  // At radius 0.33 the band is the widest part, and twice that is the 0.66 footprint in
  // ObstacleSpecOf.
  MeshShapes::addCylinder(m, {0, 0.3f, 0}, 0.33f, 0.33f, 0.12f, 8, kYellow);  // a band round the middle
  return m;
}

MeshData buildMesh(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::Cone: return coneMesh();
    case ObstacleKind::Barrier: return barrierMesh();
    case ObstacleKind::Crate: return crateMesh();
    case ObstacleKind::Barrel: return barrelMesh();
  }
  return {};
}

// Appends `src` to `dst`, turned by `rotation` and moved to `position`.
void appendPlaced(MeshData& dst, const MeshData& src, const Vec3& position, const Quat& rotation) {
  // Indices in `src` count from its own first vertex, so they are shifted by what `dst` held
  // before: with 24 vertices there, index 5 becomes 29. Read it before anything is appended. `src`
  // must be a different mesh from `dst`, since it is walked while `dst` grows.
  const auto base = static_cast<std::uint32_t>(dst.vertices.size());
  for (const Vec3& v : src.vertices) dst.vertices.push_back(position + rotation * v);
  // Normals are directions: they turn with the model but are not moved.
  for (const Vec3& n : src.normals) dst.normals.push_back(rotation * n);
  dst.colors.insert(dst.colors.end(), src.colors.begin(), src.colors.end());
  dst.uvs.insert(dst.uvs.end(), src.uvs.begin(), src.uvs.end());
  for (std::uint32_t i : src.triangles()) dst.triangles().push_back(base + i);
}

// Models stand on y = 0 around the origin, with +z as the direction that AddDecoration turns
// toward `forward`.
MeshData decorationMesh(DecorationKind kind) {
  MeshData m;
  switch (kind) {
    case DecorationKind::Flag:  // pole with a pennant pointing back along the road
      MeshShapes::addBox(m, {0, 1.75f, 0}, {0.08f, 3.5f, 0.08f}, kGrey);
      // Centred half its length behind the pole, the pennant spans z from -1 to 0, so it trails
      // from the pole.
      MeshShapes::addBox(m, {0, 3.1f, -0.5f}, {0.03f, 0.7f, 1.0f}, kRed);
      break;
    case DecorationKind::Tyres:  // a stack of three tyres with a white top band
      MeshShapes::addCylinder(m, {0, 0, 0}, 0.4f, 0.4f, 0.75f, 8, kBlack);
      MeshShapes::addCylinder(m, {0, 0.75f, 0}, 0.4f, 0.4f, 0.22f, 8, kWhite);
      break;
    case DecorationKind::Sign:  // a yellow arrow board on two legs, facing the traffic
      MeshShapes::addBox(m, {-0.5f, 0.6f, 0}, {0.08f, 1.2f, 0.08f}, kGrey);
      MeshShapes::addBox(m, {0.5f, 0.6f, 0}, {0.08f, 1.2f, 0.08f}, kGrey);
      MeshShapes::addBox(m, {0, 1.5f, 0}, {1.5f, 0.7f, 0.06f}, kYellow);
      // The bar reaches z = -0.06 while the board's face is at -0.03, so it shows on the -z side,
      // the one met by a driver heading along +z.
      MeshShapes::addBox(m, {0, 1.5f, -0.04f}, {0.9f, 0.2f, 0.04f}, kBlack);
      break;
    case DecorationKind::Lamp:  // a post with a green lamp head
      MeshShapes::addBox(m, {0, 2.0f, 0}, {0.14f, 4.0f, 0.14f}, kGrey);
      MeshShapes::addBox(m, {0, 4.05f, 0}, {0.4f, 0.25f, 0.4f}, kGreen);
      break;
  }
  return m;
}
}  // namespace

// These words serve both as the spelling ObstacleKindFromName accepts and as the ending of the
// object's name, such as "Obstacle_cone"; changing one changes which layout data parses.
const char* ObstacleKindName(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::Cone: return "cone";
    case ObstacleKind::Barrier: return "barrier";
    case ObstacleKind::Crate: return "crate";
    case ObstacleKind::Barrel: return "barrel";
  }
  return "?";
}

std::optional<ObstacleKind> ObstacleKindFromName(std::string_view name) {
  // Exact, case-sensitive match; "Cone" yields nullopt.
  for (ObstacleKind k : kObstacleKinds)
    if (name == ObstacleKindName(k)) return k;
  return std::nullopt;
}

// Sizes follow the outer measures of the meshes above, for example 0.5 for the cone's square foot,
// and have to be changed together with them.
ObstacleSpec ObstacleSpecOf(ObstacleKind kind) {
  switch (kind) {
    case ObstacleKind::Cone: return {{0.5f, 0.75f, 0.5f}, 1.0f};
    case ObstacleKind::Barrier: return {{2.0f, 0.85f, 0.6f}, 3.0f};
    case ObstacleKind::Crate: return {{0.96f, 0.94f, 0.96f}, 2.0f};
    case ObstacleKind::Barrel: return {{0.66f, 0.9f, 0.66f}, 2.5f};
  }
  return {{1, 1, 1}, 1};
}

std::shared_ptr<const MeshData> ObstacleMesh(ObstacleKind kind) {
  // Built on the first call and kept until the program ends.
  static const std::array<std::shared_ptr<const MeshData>, kObstacleKinds.size()> meshes = [] {
    std::array<std::shared_ptr<const MeshData>, kObstacleKinds.size()> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::make_shared<const MeshData>(buildMesh(kObstacleKinds[i]));
    return out;
  }();
  // The enum value is the index, so kObstacleKinds must list the kinds in enum order: Crate is 2
  // and has to be the third entry. A kind missing from that array would index past its end.
  return meshes[static_cast<std::size_t>(kind)];
}

SceneObject* CreateObstacle(platform::Engine& engine, platform::Transform* parent, ObstacleKind kind,
                            const Vec3& position, const Quat& rotation) {
  const ObstacleSpec spec = ObstacleSpecOf(kind);
  SceneObject* o = engine.createObject(std::string("Obstacle_") + ObstacleKindName(kind), parent);
  o->setLayer(Kelvaro::Roadvex::kObstacleLayer);
  o->transform().setPositionAndRotation(position, rotation);

  // One vertex-coloured material per kind, shared like the mesh.
  static const std::array<std::shared_ptr<Material>, kObstacleKinds.size()> materials = [] {
    // Obstacles of a kind hold the same material, so a change made through one of them shows on
    // the others.
    std::array<std::shared_ptr<Material>, kObstacleKinds.size()> out;
    for (auto& m : out) m = Material::create(Color::white());
    return out;
  }();
  auto* renderer = o->addComponent<MeshRenderer>(ObstacleMesh(kind), materials[static_cast<std::size_t>(kind)]);
  renderer->castShadows = false;

  // Kinematic until hit; loose, it tumbles and comes to rest on the road.
  auto* body = o->addComponent<Body>();
  body->setMass(spec.mass);
  body->setDrag(0.3f);
  body->setAngularDrag(0.5f);
  body->setIsKinematic(true);
  auto* collider = o->addComponent<BoxCollider>();
  collider->setSize(spec.size);
  // `position` is the base of the obstacle, so the box is raised by half its height: a barrel 0.9
  // high gets its centre at 0.45 and spans 0 to 0.9.
  collider->setCenter({0, spec.size.y * 0.5f, 0});
  collider->setIsTrigger(true);
  return o;
}

const char* DecorationKindName(DecorationKind kind) {
  switch (kind) {
    case DecorationKind::Flag: return "flag";
    case DecorationKind::Tyres: return "tyres";
    case DecorationKind::Sign: return "sign";
    case DecorationKind::Lamp: return "lamp";
  }
  return "?";
}

std::optional<DecorationKind> DecorationKindFromName(std::string_view name) {
  // Kinds are spelled out here; one added to the enum but not to this list could never be read
  // from data.
  for (DecorationKind k : {DecorationKind::Flag, DecorationKind::Tyres, DecorationKind::Sign, DecorationKind::Lamp})
    if (name == DecorationKindName(k)) return k;
  return std::nullopt;
}

void AddDecoration(MeshData& mesh, DecorationKind kind, const Vec3& position, const Vec3& forward) {
  Vec3 f{forward.x, 0, forward.z};
  // Dropping y keeps the model upright on a slope: (0.6, 0.8, 0) flattens to (0.6, 0, 0) and turns
  // it toward +x. A forward that is zero or vertical leaves no heading, and the model then keeps
  // facing +z.
  const Quat rotation = f.length() > 1e-5f ? Quat::lookRotation(f.normalized()) : Quat::identity();
  appendPlaced(mesh, decorationMesh(kind), position, rotation);
}

}  // namespace roadvex::app
