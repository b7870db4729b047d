#include "app/content/car_models.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "app/content/mesh_shapes.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"

namespace roadvex::app {

using platform::Engine;
using platform::Material;
using platform::MeshRenderer;
using platform::Quat;
using platform::SceneObject;
using platform::Transform;

namespace {

// ---- shapes -----------------------------------------------------------------------------------

// A six-faced block: a bottom rectangle and a top rectangle that may be narrower, shorter and
// shifted along z, and whose top may slope from back to front (a hood, a windscreen, a hatch).
struct Block {
  float y0 = 0, hw0 = 1, zb0 = -1, zf0 = 1;             // bottom: height, half width, back and front z
  float yb1 = 1, yf1 = 1, hw1 = 1, zb1 = -1, zf1 = 1;   // top: heights at back and front, half width, z
  float cx = 0;                                         // centre across

  // z of the front (or back) face at height y.
  float frontAt(float y) const { return zf0 + (zf1 - zf0) * (y - y0) / (yf1 - y0); }
  float backAt(float y) const { return zb0 + (zb1 - zb0) * (y - y0) / (yb1 - y0); }
  float halfWidthAt(float y) const { return hw0 + (hw1 - hw0) * (y - y0) / (std::min(yb1, yf1) - y0); }
};

Block box(float x0, float x1, float y0, float y1, float z0, float z1) {
  Block b;
  b.cx = (x0 + x1) * 0.5f;
  b.hw0 = b.hw1 = (x1 - x0) * 0.5f;
  b.y0 = y0;
  b.yb1 = b.yf1 = y1;
  b.zb0 = b.zb1 = z0;
  b.zf0 = b.zf1 = z1;
  return b;
}

void addBlock(MeshData& m, const Block& k, const Color& c) {
  auto b = [&](float x, float z) { return Vec3{k.cx + x * k.hw0, k.y0, z < 0 ? k.zb0 : k.zf0}; };
  auto t = [&](float x, float z) { return Vec3{k.cx + x * k.hw1, z < 0 ? k.yb1 : k.yf1, z < 0 ? k.zb1 : k.zf1}; };
  // Each face clockwise seen from outside.
  MeshShapes::addQuad(m, b(-1, -1), t(-1, -1), t(1, -1), b(1, -1), c);  // back
  MeshShapes::addQuad(m, b(1, 1), t(1, 1), t(-1, 1), b(-1, 1), c);      // front
  MeshShapes::addQuad(m, b(-1, 1), t(-1, 1), t(-1, -1), b(-1, -1), c);  // left
  MeshShapes::addQuad(m, b(1, -1), t(1, -1), t(1, 1), b(1, 1), c);      // right
  MeshShapes::addQuad(m, t(-1, -1), t(-1, 1), t(1, 1), t(1, -1), c);    // top
  MeshShapes::addQuad(m, b(-1, 1), b(-1, -1), b(1, -1), b(1, 1), c);    // bottom
}

// ---- colours ----------------------------------------------------------------------------------

const Color kWhite = Color::white();
const Color kTyre = Color::hex(0x1c1c20);
const Color kHub = Color::hex(0xb9bec6);
const Color kTrim = Color::hex(0x2a2c31);
const Color kChrome = Color::hex(0x9aa1ab);
const Color kArmour = Color::hex(0x3b3f45);
const Color kGlass = Color::hex(0x22384f);
const Color kHeadLight = Color::hex(0xfff3c4);
const Color kTailLight = Color::hex(0xd8141a);
const Color kSignLight = Color::hex(0xfff6d8);

// The parts of a model by kind of surface, merged into the material slots at the end.
enum Surface : std::size_t { kPaintPart, kTrimPart, kGlassPart, kHeadPart, kTailPart, kSurfaces };
constexpr CarModelSlot kSlotOf[kSurfaces] = {kPaintSlot, kFixedSlot, kFixedSlot, kLightSlot, kLightSlot};

struct Parts {
  std::array<MeshData, kSurfaces> surface;
  MeshData hull;

  MeshData& paint() { return surface[kPaintPart]; }
  MeshData& trim() { return surface[kTrimPart]; }
  MeshData& glass() { return surface[kGlassPart]; }
  MeshData& head() { return surface[kHeadPart]; }
  MeshData& tail() { return surface[kTailPart]; }
};

struct Wheels {
  float radius, width, x, frontZ, rearZ;
};

void addWheels(Parts& p, const Wheels& w) {
  for (float side : {-1.0f, 1.0f})
    for (float z : {w.frontZ, w.rearZ}) {
      Vec3 c{side * w.x, w.radius, z};
      MeshShapes::addWheel(p.trim(), c, w.radius, w.width, 8, kTyre);
      MeshShapes::addWheel(p.trim(), c, w.radius * 0.55f, w.width + 0.04f, 6, kHub);
    }
}

// A pair of lights on the front or back face of `body`, centred at height y, `h` tall and `w`
// wide, their centres `spacing` apart; they stand 2 cm proud of the face.
void addLights(MeshData& m, const Block& body, bool front, float y, float h, float w, float spacing, const Color& c) {
  const float lo = y - h * 0.5f, hi = y + h * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    const float x = body.cx + side * spacing * 0.5f;
    if (front) {
      const float inner = std::min(body.frontAt(lo), body.frontAt(hi)) - 0.03f;
      const float outer = std::max(body.frontAt(lo), body.frontAt(hi)) + 0.02f;
      addBlock(m, box(x - w * 0.5f, x + w * 0.5f, lo, hi, inner, outer), c);
    } else {
      const float inner = std::max(body.backAt(lo), body.backAt(hi)) + 0.03f;
      const float outer = std::min(body.backAt(lo), body.backAt(hi)) - 0.02f;
      addBlock(m, box(x - w * 0.5f, x + w * 0.5f, lo, hi, outer, inner), c);
    }
  }
}

// A bumper across the full width at one end, from y0 to y1, reaching `out` beyond `z`.
void addBumper(MeshData& m, float halfWidth, float y0, float y1, float z, float out, const Color& c) {
  if (out > 0)
    addBlock(m, box(-halfWidth, halfWidth, y0, y1, z - 0.12f, z + out), c);
  else
    addBlock(m, box(-halfWidth, halfWidth, y0, y1, z + out, z + 0.12f), c);
}

// The hull that collides: the body from the ground up plus the roof, as closed blocks.
void addHull(Parts& p, const Block& body, const Block& roof) {
  Block lower = body;
  lower.y0 = 0.0f;
  lower.hw0 = body.hw0 * 0.96f;
  addBlock(p.hull, lower, kWhite);
  addBlock(p.hull, roof, kWhite);
}

// The roof: a slab over the top of the glass, slightly overhanging it.
Block roofOver(const Block& glass, float thickness, float overhang = 0.03f) {
  Block r;
  r.y0 = std::min(glass.yb1, glass.yf1) - 0.02f;
  r.hw0 = glass.hw1 + overhang;
  r.zb0 = glass.zb1 - overhang;
  r.zf0 = glass.zf1 + overhang;
  r.yb1 = r.yf1 = r.y0 + thickness;
  r.hw1 = r.hw0 - 0.03f;
  r.zb1 = r.zb0 + 0.03f;
  r.zf1 = r.zf0 - 0.03f;
  return r;
}

Block slab(float y0, float y1, float hw0, float hw1, float zb0, float zf0, float zb1, float zf1) {
  Block b;
  b.y0 = y0;
  b.yb1 = b.yf1 = y1;
  b.hw0 = hw0;
  b.hw1 = hw1;
  b.zb0 = zb0;
  b.zf0 = zf0;
  b.zb1 = zb1;
  b.zf1 = zf1;
  return b;
}

// ---- the models -------------------------------------------------------------------------------

// A low two-door sports car with a fastback cabin, splitter, side skirts and a rear wing.
void buildPlayer(Parts& p) {
  addWheels(p, {0.34f, 0.28f, 0.84f, 1.36f, -1.34f});
  addBlock(p.trim(), box(-0.78f, 0.78f, 0.14f, 0.42f, -2.08f, 2.1f), kTrim);  // sill and skirts
  Block body = slab(0.40f, 0.0f, 0.96f, 0.91f, -2.2f, 2.18f, -2.1f, 1.98f);
  body.yb1 = 0.76f;
  body.yf1 = 0.62f;
  addBlock(p.paint(), body, kWhite);
  Block glass = slab(0.64f, 1.13f, 0.84f, 0.64f, -1.3f, 0.9f, -0.74f, 0.1f);
  addBlock(p.glass(), glass, kGlass);
  Block roof = roofOver(glass, 0.07f);
  addBlock(p.paint(), roof, kWhite);
  // A black front splitter and a rear diffuser.
  addBlock(p.trim(), box(-0.9f, 0.9f, 0.12f, 0.26f, 2.0f, 2.25f), kTrim);
  addBlock(p.trim(), box(-0.88f, 0.88f, 0.14f, 0.3f, -2.28f, -2.05f), kTrim);
  // Rear wing on two posts.
  for (float x : {-0.55f, 0.55f}) addBlock(p.trim(), box(x - 0.04f, x + 0.04f, 0.7f, 0.94f, -2.02f, -1.9f), kTrim);
  addBlock(p.trim(), box(-0.88f, 0.88f, 0.92f, 0.97f, -2.12f, -1.84f), kTrim);
  addLights(p.head(), body, true, 0.55f, 0.08f, 0.38f, 1.28f, kHeadLight);
  addLights(p.tail(), body, false, 0.64f, 0.08f, 0.5f, 1.3f, kTailLight);
  addHull(p, body, roof);
}

// The enemy: a heavy muscle car with armour plates, a chopped roof, a hood scoop and a bull bar.
void buildEnemy(Parts& p) {
  addWheels(p, {0.41f, 0.34f, 0.84f, 1.45f, -1.42f});
  addBlock(p.trim(), box(-0.76f, 0.76f, 0.2f, 0.52f, -2.2f, 2.22f), kTrim);
  Block body = slab(0.48f, 0.0f, 1.02f, 0.97f, -2.32f, 2.3f, -2.26f, 2.2f);
  body.yb1 = 1.0f;
  body.yf1 = 0.93f;
  addBlock(p.paint(), body, kWhite);
  Block glass = slab(0.9f, 1.33f, 0.86f, 0.74f, -1.2f, 0.55f, -0.86f, 0.02f);
  addBlock(p.glass(), glass, kGlass);
  Block roof = roofOver(glass, 0.1f, 0.05f);
  addBlock(p.trim(), roof, kArmour);
  // Hood scoop.
  addBlock(p.trim(), box(-0.28f, 0.28f, 0.9f, 1.08f, 0.7f, 1.6f), kArmour);
  // Armour plates along the doors.
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 1.0f;
    addBlock(p.trim(), box(x - 0.035f, x + 0.035f, 0.56f, 0.86f, -1.05f, 1.05f), kArmour);
  }
  // Bull bar: two rails on three posts in front of the grille.
  addBlock(p.trim(), box(-0.9f, 0.9f, 0.42f, 0.54f, 2.32f, 2.46f), kChrome);
  addBlock(p.trim(), box(-0.9f, 0.9f, 0.7f, 0.8f, 2.32f, 2.46f), kChrome);
  for (float x : {-0.6f, 0.0f, 0.6f}) addBlock(p.trim(), box(x - 0.05f, x + 0.05f, 0.3f, 0.8f, 2.3f, 2.44f), kChrome);
  addBumper(p.trim(), 1.0f, 0.26f, 0.5f, -2.3f, -0.14f, kArmour);
  addLights(p.head(), body, true, 0.86f, 0.09f, 0.3f, 1.42f, kHeadLight);
  addLights(p.tail(), body, false, 0.84f, 0.1f, 0.56f, 1.36f, kTailLight);
  addHull(p, body, roof);
}

// A small five-door hatchback with an upright rear.
void buildHatchback(Parts& p) {
  addWheels(p, {0.31f, 0.24f, 0.76f, 1.24f, -1.22f});
  addBlock(p.trim(), box(-0.68f, 0.68f, 0.16f, 0.4f, -1.85f, 1.86f), kTrim);
  Block body = slab(0.38f, 0.0f, 0.87f, 0.83f, -1.96f, 1.96f, -1.93f, 1.74f);
  body.yb1 = 0.88f;
  body.yf1 = 0.76f;
  addBlock(p.paint(), body, kWhite);
  Block glass = slab(0.78f, 1.42f, 0.79f, 0.66f, -1.9f, 0.62f, -1.8f, -0.22f);
  addBlock(p.glass(), glass, kGlass);
  Block roof = roofOver(glass, 0.08f);
  addBlock(p.paint(), roof, kWhite);
  addBumper(p.trim(), 0.86f, 0.2f, 0.42f, 1.96f, 0.08f, kTrim);
  addBumper(p.trim(), 0.86f, 0.2f, 0.42f, -1.96f, -0.08f, kTrim);
  addLights(p.head(), body, true, 0.66f, 0.1f, 0.3f, 1.3f, kHeadLight);
  addLights(p.tail(), body, false, 0.74f, 0.16f, 0.16f, 1.5f, kTailLight);
  addHull(p, body, roof);
}

// A four-door saloon with a separate boot; the taxi is the same car with a roof sign and band.
Block buildSedanBody(Parts& p, Block& roofOut) {
  addWheels(p, {0.32f, 0.25f, 0.8f, 1.42f, -1.38f});
  addBlock(p.trim(), box(-0.72f, 0.72f, 0.17f, 0.4f, -2.12f, 2.16f), kTrim);
  Block body = slab(0.38f, 0.0f, 0.91f, 0.87f, -2.25f, 2.25f, -2.18f, 2.1f);
  body.yb1 = 0.84f;
  body.yf1 = 0.77f;
  addBlock(p.paint(), body, kWhite);
  Block glass = slab(0.76f, 1.38f, 0.83f, 0.68f, -1.22f, 1.02f, -0.78f, 0.28f);
  addBlock(p.glass(), glass, kGlass);
  roofOut = roofOver(glass, 0.08f);
  addBlock(p.paint(), roofOut, kWhite);
  addBumper(p.trim(), 0.9f, 0.2f, 0.4f, 2.25f, 0.07f, kChrome);
  addBumper(p.trim(), 0.9f, 0.2f, 0.4f, -2.25f, -0.07f, kChrome);
  addLights(p.head(), body, true, 0.66f, 0.1f, 0.34f, 1.3f, kHeadLight);
  addLights(p.tail(), body, false, 0.72f, 0.12f, 0.4f, 1.36f, kTailLight);
  addHull(p, body, roofOut);
  return body;
}

void buildSedan(Parts& p) {
  Block roof;
  buildSedanBody(p, roof);
}

void buildTaxi(Parts& p) {
  Block roof;
  Block body = buildSedanBody(p, roof);
  // A dark band along the sides, just proud of the body's flanks.
  const float half = body.halfWidthAt(0.6f) + 0.012f;
  addBlock(p.trim(), box(-half, half, 0.56f, 0.64f, -1.95f, 1.95f), kTrim);
  // The lit roof sign on a short base.
  const float top = roof.yb1;
  addBlock(p.trim(), box(-0.12f, 0.12f, top - 0.02f, top + 0.05f, -0.3f, -0.1f), kTrim);
  addBlock(p.head(), box(-0.34f, 0.34f, top + 0.04f, top + 0.24f, -0.34f, -0.06f), kSignLight);
}

// A tall delivery van: a short bonnet, a glazed cab and a panel box behind it.
void buildVan(Parts& p) {
  addWheels(p, {0.35f, 0.27f, 0.84f, 1.62f, -1.56f});
  addBlock(p.trim(), box(-0.76f, 0.76f, 0.2f, 0.46f, -2.36f, 2.38f), kTrim);
  Block body = slab(0.44f, 1.06f, 0.99f, 0.97f, -2.47f, 2.45f, -2.46f, 2.28f);
  body.yf1 = 0.98f;
  addBlock(p.paint(), body, kWhite);
  addBlock(p.paint(), slab(1.02f, 2.04f, 0.97f, 0.94f, -2.46f, 0.72f, -2.44f, 0.66f), kWhite);
  Block glass = slab(0.96f, 2.03f, 0.95f, 0.9f, 0.6f, 2.12f, 0.6f, 1.0f);
  addBlock(p.glass(), glass, kGlass);
  Block roof = slab(2.0f, 2.1f, 0.96f, 0.93f, -2.47f, 1.04f, -2.44f, 1.0f);
  addBlock(p.paint(), roof, kWhite);
  addBumper(p.trim(), 0.98f, 0.24f, 0.48f, 2.45f, 0.08f, kTrim);
  addBumper(p.trim(), 0.98f, 0.24f, 0.48f, -2.47f, -0.08f, kTrim);
  addLights(p.head(), body, true, 0.82f, 0.12f, 0.3f, 1.42f, kHeadLight);
  addLights(p.tail(), body, false, 0.78f, 0.24f, 0.14f, 1.7f, kTailLight);
  addHull(p, body, roof);
}

// A pickup truck: a high bonnet, a crew cab and an open bed.
void buildPickup(Parts& p) {
  addWheels(p, {0.38f, 0.3f, 0.84f, 1.66f, -1.6f});
  addBlock(p.trim(), box(-0.74f, 0.74f, 0.24f, 0.54f, -2.42f, 2.44f), kTrim);
  Block body = slab(0.52f, 1.0f, 0.99f, 0.97f, -2.55f, 2.55f, -2.54f, 2.4f);
  body.yf1 = 0.96f;
  addBlock(p.paint(), body, kWhite);
  Block glass = slab(0.96f, 1.6f, 0.93f, 0.82f, -0.78f, 0.72f, -0.74f, 0.2f);
  addBlock(p.glass(), glass, kGlass);
  Block roof = roofOver(glass, 0.08f);
  addBlock(p.paint(), roof, kWhite);
  // The bed: liner, side walls and tailgate.
  addBlock(p.trim(), box(-0.86f, 0.86f, 0.98f, 1.02f, -2.46f, -0.8f), kTrim);
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * 0.915f;
    addBlock(p.paint(), box(x - 0.055f, x + 0.055f, 0.98f, 1.34f, -2.54f, -0.8f), kWhite);
  }
  addBlock(p.paint(), box(-0.86f, 0.86f, 0.98f, 1.3f, -2.54f, -2.44f), kWhite);
  addBumper(p.trim(), 1.0f, 0.3f, 0.56f, 2.55f, 0.1f, kChrome);
  addBumper(p.trim(), 1.0f, 0.3f, 0.56f, -2.55f, -0.1f, kChrome);
  addLights(p.head(), body, true, 0.84f, 0.12f, 0.34f, 1.4f, kHeadLight);
  addLights(p.tail(), body, false, 0.82f, 0.24f, 0.12f, 1.76f, kTailLight);
  // The hull covers the bed walls too.
  addHull(p, body, roof);
  addBlock(p.hull, box(-0.97f, 0.97f, 0.98f, 1.34f, -2.54f, -0.8f), kWhite);
}

// The surfaces merged into one mesh with a sub-mesh per material slot.
MeshData merge(Parts& p) {
  MeshData out;
  out.submeshes.assign(kCarModelSlots, {});
  for (std::size_t s = 0; s < kSurfaces; ++s) {
    const MeshData& part = p.surface[s];
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    out.normals.insert(out.normals.end(), part.normals.begin(), part.normals.end());
    out.colors.insert(out.colors.end(), part.colors.begin(), part.colors.end());
    for (std::uint32_t i : part.triangles()) out.submeshes[kSlotOf[s]].push_back(base + i);
  }
  return out;
}

// ---- materials and templates ------------------------------------------------------------------

std::shared_ptr<Material> paintMaterial(const Color& color) {
  auto m = Material::create(color);
  m->name = "CarPaint";
  m->smoothness = 0.55f;
  return m;
}

struct SharedMaterials {
  std::shared_ptr<Material> fixed, lights;
};

const SharedMaterials& sharedMaterials() {
  static const SharedMaterials shared = [] {
    SharedMaterials s;
    s.fixed = Material::create();
    s.fixed->name = "CarParts";
    s.fixed->smoothness = 0.35f;
    // Lights show their own colour at full strength, with a little glow on top.
    s.lights = Material::create();
    s.lights->name = "CarLights";
    s.lights->unlit = true;
    s.lights->emissionColor = Color{0.16f, 0.1f, 0.06f};
    s.lights->enableKeyword("_EMISSION");
    return s;
  }();
  return shared;
}

struct SharedMesh {
  std::shared_ptr<const MeshData> mesh;
  std::shared_ptr<const MeshData> hull;
};

const SharedMesh& sharedMesh(CarModelKind kind) {
  static std::map<CarModelKind, SharedMesh> cache;
  auto it = cache.find(kind);
  if (it == cache.end()) {
    CarModelMesh built = BuildCarModelMesh(kind);
    SharedMesh s{std::make_shared<const MeshData>(std::move(built.mesh)),
                 std::make_shared<const MeshData>(std::move(built.colliderHull))};
    it = cache.emplace(kind, std::move(s)).first;
  }
  return it->second;
}

// Traffic colours; no bright blue or red, so that the player's and the enemy's cars stand out.
const std::vector<Color>& trafficPalette() {
  static const std::vector<Color> palette = {
      Color::hex(0xd9dde2), Color::hex(0x2aa39a), Color::hex(0x2e9a5a), Color::hex(0xe0a21f), Color::hex(0x8c3b9e),
      Color::hex(0x5a6470), Color::hex(0xd98b3a), Color::hex(0x1f3c6e), Color::hex(0xf1ece0), Color::hex(0x7a4e2d),
  };
  return palette;
}

struct TrafficModel {
  const char* path;
  CarModelKind kind;
};
constexpr TrafficModel kTraffic[] = {
    {"Cars/Traffic1", CarModelKind::Hatchback}, {"Cars/Traffic2", CarModelKind::Sedan},
    {"Cars/Traffic3", CarModelKind::Van},       {"Cars/Traffic4", CarModelKind::Pickup},
    {"Cars/Traffic5", CarModelKind::Taxi},
};

MeshRenderer* bodyRenderer(const SceneObject& model) {
  for (Transform* child : model.transform().children())
    if (child->object().name() == "Mesh")
      if (auto* r = child->object().getComponent<MeshRenderer>()) return r;
  return nullptr;
}

}  // namespace

// ---- public -----------------------------------------------------------------------------------

const char* CarModelName(CarModelKind kind) {
  switch (kind) {
    case CarModelKind::Player: return "PlayerCar";
    case CarModelKind::Enemy: return "EnemyCar";
    case CarModelKind::Hatchback: return "Hatchback";
    case CarModelKind::Sedan: return "Sedan";
    case CarModelKind::Van: return "Van";
    case CarModelKind::Pickup: return "Pickup";
    case CarModelKind::Taxi: return "Taxi";
  }
  return "Car";
}

Color DefaultCarBodyColor(CarModelKind kind) {
  switch (kind) {
    case CarModelKind::Player: return Color::hex(0x1e6fe0);
    case CarModelKind::Enemy: return Color::hex(0xb3161c);
    case CarModelKind::Hatchback: return Color::hex(0x2e9a5a);
    case CarModelKind::Sedan: return Color::hex(0xd9dde2);
    case CarModelKind::Van: return Color::hex(0xf1ece0);
    case CarModelKind::Pickup: return Color::hex(0xd98b3a);
    case CarModelKind::Taxi: return Color::hex(0xf2c21b);
  }
  return Color::white();
}

CarModelMesh BuildCarModelMesh(CarModelKind kind) {
  Parts p;
  switch (kind) {
    case CarModelKind::Player: buildPlayer(p); break;
    case CarModelKind::Enemy: buildEnemy(p); break;
    case CarModelKind::Hatchback: buildHatchback(p); break;
    case CarModelKind::Sedan: buildSedan(p); break;
    case CarModelKind::Van: buildVan(p); break;
    case CarModelKind::Pickup: buildPickup(p); break;
    case CarModelKind::Taxi: buildTaxi(p); break;
  }
  CarModelMesh out;
  out.mesh = merge(p);
  out.colliderHull = std::move(p.hull);
  Vec3 lo, hi;
  out.mesh.bounds(lo, hi);
  out.size = hi - lo;
  return out;
}

SceneObject* CreateCarModel(Engine& engine, Transform* parent, CarModelKind kind, const Color& bodyColor) {
  Engine::ConstructionScope scope(engine);
  const SharedMesh& shared = sharedMesh(kind);
  const SharedMaterials& mats = sharedMaterials();
  SceneObject* root = engine.createObject(CarModelName(kind), parent);
  SceneObject* meshObject = engine.createObject("Mesh", &root->transform());
  // The meshes face +z; the root faces +x.
  meshObject->transform().setLocalRotation(Quat::yaw(90.0f));
  auto* renderer = meshObject->addComponent<MeshRenderer>();
  renderer->setMesh(shared.mesh);
  std::vector<std::shared_ptr<Material>> materials(kCarModelSlots);
  materials[kPaintSlot] = paintMaterial(bodyColor);
  materials[kFixedSlot] = mats.fixed;
  materials[kLightSlot] = mats.lights;
  renderer->setSharedMaterials(std::move(materials));
  auto* collider = meshObject->addComponent<platform::MeshCollider>();
  collider->setConvex(true);
  collider->setMesh(*shared.hull);
  // The driving model pushes the car itself; friction against the road would only brake it.
  collider->setFriction(0.0f);
  return root;
}

void SetCarModelBodyColor(SceneObject& model, const Color& bodyColor) {
  if (MeshRenderer* r = bodyRenderer(model))
    if (Material* m = r->material(kPaintSlot)) m->color = bodyColor;
}

Color CarModelBodyColor(const SceneObject& model) {
  if (MeshRenderer* r = bodyRenderer(model))
    if (const Material* m = r->materialForSubmesh(kPaintSlot)) return m->color;
  return Color::clear();
}

void ParticleBurst::onUpdate() {
  auto* system = object().getComponent<platform::ParticleSystem>();
  if (!system || !system->isPlaying()) return;
  system->stop();
  system->emit(count);
}

SceneObject* CreateCollisionSparks(Engine& engine, Transform* parent) {
  Engine::ConstructionScope scope(engine);
  SceneObject* o = engine.createObject("CollisionSparks", parent);
  auto* ps = o->addComponent<platform::ParticleSystem>();
  ps->maxParticles = 160;
  ps->startLifetime = {0.18f, 0.45f};
  ps->startSpeed = {4.0f, 10.0f};
  ps->startSize = {0.07f, 0.16f};
  ps->startColor = Color{1.0f, 0.86f, 0.42f, 1.0f};
  ps->sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, 0.3f}};
  ps->colorOverLifetime.keys = {{0.0f, Color{1.0f, 1.0f, 0.9f, 1.0f}},
                                {0.45f, Color{1.0f, 0.62f, 0.18f, 1.0f}},
                                {1.0f, Color{0.8f, 0.18f, 0.05f, 0.0f}}};
  ps->gravityModifier = 1.2f;
  ps->drag = 1.5f;
  ps->rateOverTime = 0.0f;
  ps->blend = platform::BlendMode::Additive;
  ps->shape = platform::EmissionShape::Sphere;
  ps->shapeRadius = 0.15f;
  o->addComponent<ParticleBurst>();
  return o;
}

std::vector<std::string> TrafficCarModelPaths() {
  std::vector<std::string> paths;
  for (const TrafficModel& t : kTraffic) paths.emplace_back(t.path);
  return paths;
}

std::string CarModelPath(CarModelKind kind) {
  if (kind == CarModelKind::Player) return kPlayerCarModelPath;
  if (kind == CarModelKind::Enemy) return kEnemyCarModelPath;
  for (const TrafficModel& t : kTraffic)
    if (t.kind == kind) return t.path;
  return {};
}

void registerCarModels() {
  platform::Resources::registerTemplate(kPlayerCarModelPath, [](Engine& e, Transform* parent) {
    return CreateCarModel(e, parent, CarModelKind::Player, DefaultCarBodyColor(CarModelKind::Player));
  });
  platform::Resources::registerTemplate(kEnemyCarModelPath, [](Engine& e, Transform* parent) {
    return CreateCarModel(e, parent, CarModelKind::Enemy, DefaultCarBodyColor(CarModelKind::Enemy));
  });
  for (std::size_t i = 0; i < std::size(kTraffic); ++i) {
    const CarModelKind kind = kTraffic[i].kind;
    // Traffic models step through a palette (each from its own place in it), so a road full of
    // traffic is not all one colour. The taxi stays yellow.
    platform::Resources::registerTemplate(kTraffic[i].path, [kind, i](Engine& e, Transform* parent) {
      static std::size_t next = 0;
      Color color = DefaultCarBodyColor(kind);
      if (kind != CarModelKind::Taxi) {
        const auto& palette = trafficPalette();
        color = palette[(i * 3 + next++) % palette.size()];
      }
      return CreateCarModel(e, parent, kind, color);
    });
  }
  platform::Resources::registerTemplate(kCollisionSparksPath, CreateCollisionSparks);
}

}  // namespace roadvex::app
