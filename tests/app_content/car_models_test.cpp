/*
 * Checks the car models from raw mesh to finished object: closed outward surfaces, sizes, light
 * placement, paint, colliders, resting on the ground and the collision sparks. Mesh tests call
 * BuildCarModelMesh directly, while the others go through CreateCarModel or the resource
 * templates, which the fixture registers first. outwardFault is the shared geometry check, and one
 * test feeds it damaged meshes to prove that it can fail. Models are built facing +x and turned by
 * -90 degrees under a car, whose forward is +z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

#include "app/content/car_models.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"

namespace roadvex::app {
namespace {

using platform::Body;
using platform::Engine;
using platform::MeshCollider;
using platform::MeshRenderer;
using platform::ParticleSystem;
using platform::Quat;
using platform::Resources;
using platform::SceneObject;

// Listed by hand, so a new kind has to be added here to be covered by the loops over all models.
constexpr CarModelKind kAllKinds[] = {CarModelKind::Player, CarModelKind::Enemy, CarModelKind::Hatchback,
                                      CarModelKind::Sedan,  CarModelKind::Van,   CarModelKind::Pickup,
                                      CarModelKind::Taxi};

// Checks that the triangles form closed surfaces wound outward: every edge a->b is matched by an
// edge b->a (closed and consistently wound), and every piece connected through edges encloses a
// positive volume (wound outward rather than inward). Returns a description of the first fault.
std::string outwardFault(const MeshData& mesh) {
  using Key = std::tuple<long, long, long>;
  // Faces keep their own copies of a corner, so corners are matched by position, rounded to
  // 1/10000 of a unit. For example, x = 0.5 and x = 0.50002 both become 5000.
  auto key = [&](std::uint32_t i) {
    const Vec3& v = mesh.vertices[i];
    return Key{std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
  };
  std::map<Key, int> ids;
  // Gives a new position the next number and a known one its old number, because emplace leaves an
  // existing entry alone.
  auto id = [&](std::uint32_t i) { return ids.emplace(key(i), static_cast<int>(ids.size())).first->second; };
  std::vector<std::array<int, 3>> tris;
  std::vector<std::array<Vec3, 3>> corners;
  // The sub-meshes are pooled, since a surface may be closed only by faces from several materials.
  // The corners keep their unrounded positions for the volume sum.
  for (const auto& list : mesh.submeshes)
    for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
      tris.push_back({id(list[i]), id(list[i + 1]), id(list[i + 2])});
      corners.push_back({mesh.vertices[list[i]], mesh.vertices[list[i + 1]], mesh.vertices[list[i + 2]]});
    }
  std::map<std::pair<int, int>, std::vector<std::size_t>> edges;  // directed edge -> triangles
  for (std::size_t t = 0; t < tris.size(); ++t)
    for (int e = 0; e < 3; ++e) edges[{tris[t][e], tris[t][(e + 1) % 3]}].push_back(t);
  // A union-find over triangles: each starts as its own piece, and pieces merge where triangles
  // share an edge.
  std::vector<std::size_t> parent(tris.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Follows parents to the piece's representative, shortening the path on the way so that later
  // lookups are quick.
  auto find = [&](std::size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (auto& [edge, owners] : edges) {
    // Two corners rounded to the same position give an edge that is its own reverse and says
    // nothing about closure.
    if (edge.first == edge.second) continue;  // a collapsed triangle edge
    auto reverse = edges.find({edge.second, edge.first});
    // Counts are compared, not mere presence, because parts that touch can share an edge: two
    // triangles one way then need two the other way. A single flipped triangle leaves its edges
    // doubled in one direction and missing in the other.
    if (reverse == edges.end() || reverse->second.size() != owners.size())
      return "an edge without its reverse partner (open or inconsistently wound surface)";
    // Joining to the first partner is enough. The reverse edge has its own turn in this loop and
    // ties in the remaining triangles.
    for (std::size_t t : owners) parent[find(t)] = find(reverse->second.front());
  }
  std::map<std::size_t, double> volume;
  for (std::size_t t = 0; t < tris.size(); ++t) {
    const auto& [a, b, c] = corners[t];
    // The signed volume of the tetrahedron from the origin to the triangle. Corners (1,0,0),
    // (0,1,0), (0,0,1) give 1/6, and swapping two gives -1/6. Over a closed piece the parts
    // outside cancel, so the sum is the enclosed volume wherever the origin lies.
    volume[find(t)] += Vec3::dot(a, Vec3::cross(b, c)) / 6.0;
  }
  // Judged piece by piece, as a small inverted part would vanish in the total of a large correct
  // body. A flat piece with no volume counts as a fault too.
  for (auto& [piece, v] : volume)
    if (v <= 0) return "a piece wound inward (volume " + std::to_string(v) + ")";
  return {};
}

// Registration is repeated for each test, so registerCarModels must tolerate being called again in
// one process. The engine is shut down after the test body's own objects, such as a physics world,
// are gone.
class CarModelTest : public ::testing::Test {
 protected:
  void SetUp() override { registerCarModels(); }
  void TearDown() override { engine.shutdown(); }
  Engine engine;
};

TEST_F(CarModelTest, EveryModelIsClosedAndFacesOutward) {
  for (CarModelKind kind : kAllKinds) {
    SCOPED_TRACE(CarModelName(kind));
    CarModelMesh m = BuildCarModelMesh(kind);
    EXPECT_EQ(outwardFault(m.mesh), "");
    EXPECT_EQ(outwardFault(m.colliderHull), "");
    // The stored normals agree with the winding.
    for (const auto& list : m.mesh.submeshes)
      for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
        const Vec3 &a = m.mesh.vertices[list[i]], &b = m.mesh.vertices[list[i + 1]], &c = m.mesh.vertices[list[i + 2]];
        // Only the sign matters, so the cross product is not normalised. A triangle without area
        // gives 0 and fails.
        ASSERT_GT(Vec3::dot(Vec3::cross(b - a, c - a), m.mesh.normals[list[i]]), 0.0f);
      }
  }
}

TEST_F(CarModelTest, TheOutwardCheckCatchesInvertedAndOpenPieces) {
  CarModelMesh m = BuildCarModelMesh(CarModelKind::Sedan);
  MeshData inverted = m.mesh;
  auto& list = inverted.submeshes[kPaintSlot];
  // Swapping two corners of a triangle reverses its winding. With just the paint turned, either
  // its seams to other slots lose their partners or a closed paint piece gets a negative volume,
  // so the test accepts any fault text.
  for (std::size_t i = 0; i + 2 < list.size(); i += 3) std::swap(list[i + 1], list[i + 2]);
  EXPECT_NE(outwardFault(inverted), "");
  MeshData open = m.mesh;
  open.submeshes[kFixedSlot].resize(open.submeshes[kFixedSlot].size() - 6);  // one face of a part gone
  EXPECT_NE(outwardFault(open), "");
}

TEST_F(CarModelTest, SizesAreThoseOfRoadCarsStandingOnTheirWheels) {
  // Ranges in metres: length runs along z, width along x and height along y.
  struct Expected {
    CarModelKind kind;
    float minLength, maxLength, minHeight, maxHeight;
  } table[] = {
      {CarModelKind::Player, 4.2f, 4.7f, 1.1f, 1.4f},    {CarModelKind::Enemy, 4.5f, 5.0f, 1.3f, 1.7f},
      {CarModelKind::Hatchback, 3.8f, 4.2f, 1.4f, 1.7f}, {CarModelKind::Sedan, 4.3f, 4.8f, 1.35f, 1.6f},
      {CarModelKind::Van, 4.7f, 5.1f, 1.9f, 2.3f},       {CarModelKind::Pickup, 4.9f, 5.4f, 1.6f, 1.9f},
      {CarModelKind::Taxi, 4.3f, 4.8f, 1.6f, 1.9f},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(CarModelName(e.kind));
    CarModelMesh m = BuildCarModelMesh(e.kind);
    Vec3 lo, hi;
    m.mesh.bounds(lo, hi);
    EXPECT_GE(m.size.z, e.minLength);
    EXPECT_LE(m.size.z, e.maxLength);
    EXPECT_GE(m.size.x, 1.8f);
    EXPECT_LE(m.size.x, 2.1f);
    EXPECT_GE(m.size.y, e.minHeight);
    EXPECT_LE(m.size.y, e.maxHeight);
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);            // the wheels stand on y = 0
    // The sum is zero when the sides mirror each other, as with -0.95 and 0.95.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-3f);     // symmetric across
    // The middle may sit up to 0.15 m off the origin, so front and rear overhangs need not be
    // equal.
    EXPECT_NEAR((lo.z + hi.z) * 0.5f, 0.0f, 0.15f);
    // Small enough for a road full of them in the software renderer.
    EXPECT_GE(m.mesh.triangleCount(), 150u);
    EXPECT_LE(m.mesh.triangleCount(), 520u);
    // The hull that collides covers the body and stands on the ground too.
    Vec3 hlo, hhi;
    m.colliderHull.bounds(hlo, hhi);
    EXPECT_NEAR(hlo.y, 0.0f, 1e-4f);
    // The hull may be simpler and a little smaller than what is drawn: for a 4.5 m car it must be
    // longer than 4.05 m. Its top must not rise above the visible roof.
    EXPECT_GT(hhi.z - hlo.z, m.size.z * 0.9f);
    EXPECT_GT(hhi.x - hlo.x, m.size.x * 0.85f);
    EXPECT_GT(hhi.y, m.size.y * 0.8f);
    EXPECT_LE(hhi.y, hi.y + 1e-4f);
  }
}

// Head lights at the front and tail lights at the back, and the template facing +x so that the car
// assembly's -90 degree turn makes it face the car's heading.
TEST_F(CarModelTest, LightsSitAtTheEndsAndTheAssemblyTurnFacesTheModelForward) {
  for (CarModelKind kind : kAllKinds) {
    SCOPED_TRACE(CarModelName(kind));
    SceneObject* car = engine.createObject("car");
    SceneObject* model = Resources::instantiate(CarModelPath(kind), &car->transform());
    ASSERT_NE(model, nullptr);
    model->transform().setLocalRotation(Quat::yaw(-90.0f));
    MeshRenderer* r = model->getComponentInChildren<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    const MeshData& mesh = *r->mesh();
    ASSERT_EQ(mesh.submeshes.size(), std::size_t{kCarModelSlots});
    for (CarModelSlot slot : {kPaintSlot, kFixedSlot, kLightSlot}) EXPECT_FALSE(mesh.submeshes[slot].empty()) << slot;
    // The lights by colour, in the car's frame (forward is +z there).
    float headMin = 1e9f, headMax = -1e9f, tailMin = 1e9f, tailMax = -1e9f, headX = 0;
    int heads = 0, tails = 0;
    for (std::uint32_t i : mesh.submeshes[kLightSlot]) {
      // The car stays where it was created, without a turn of its own, so world positions serve as
      // positions in its frame.
      const Vec3 p = r->transform().transformPoint(mesh.vertices[i]);
      const Color& c = mesh.colors[i];
      if (p.y > 1.3f) continue;  // the taxi's roof sign
      // Green separates the two: white (1, 1, 1) counts as a head light and red (0.9, 0.1, 0.1) as
      // a tail light, while amber (1, 0.6, 0) is neither and fails.
      if (c.g > 0.8f) {
        headMin = std::min(headMin, p.z), headMax = std::max(headMax, p.z), headX += p.x, ++heads;
      } else if (c.r > 0.6f && c.g < 0.3f) {
        tailMin = std::min(tailMin, p.z), tailMax = std::max(tailMax, p.z), ++tails;
      } else {
        ADD_FAILURE() << "a light that is neither a head nor a tail light";
      }
    }
    // Both kinds must be present, or the limits below would still hold their starting values and
    // the average would divide by zero.
    ASSERT_GT(heads, 0);
    ASSERT_GT(tails, 0);
    Vec3 lo, hi;
    r->worldBounds(lo, hi);
    // The smallest z is tested, so no head light corner may lie further back than this; the
    // largest z then shows that they reach the front end.
    EXPECT_GT(headMin, 1.5f);
    EXPECT_GT(headMax, hi.z - 0.3f);  // at the front end
    EXPECT_LT(tailMax, -1.5f);
    EXPECT_LT(tailMin, lo.z + 0.3f);  // at the back end
    // The average x is near zero when the lamps balance across the car; a single lamp on one side
    // would shift it.
    EXPECT_NEAR(headX / static_cast<float>(heads), 0.0f, 0.05f);  // a pair, one each side
    EXPECT_TRUE(r->materialForSubmesh(kLightSlot)->emissive());
    EXPECT_FALSE(r->materialForSubmesh(kPaintSlot)->emissive());
    EXPECT_FALSE(r->materialForSubmesh(kFixedSlot)->emissive());
    engine.destroy(car);
  }
}

TEST_F(CarModelTest, BodyColourIsAParameterOfEachModel) {
  SceneObject* a = CreateCarModel(engine, nullptr, CarModelKind::Player, Color::hex(0x00ff00));
  SceneObject* b = CreateCarModel(engine, nullptr, CarModelKind::Player, Color::hex(0x0000ff));
  EXPECT_EQ(CarModelBodyColor(*a), Color::hex(0x00ff00));
  EXPECT_EQ(CarModelBodyColor(*b), Color::hex(0x0000ff));
  // Repainting one car must leave the other alone, so the paint cannot be a material that both
  // share.
  SetCarModelBodyColor(*a, Color::hex(0xff0000));
  EXPECT_EQ(CarModelBodyColor(*a), Color::hex(0xff0000));
  EXPECT_EQ(CarModelBodyColor(*b), Color::hex(0x0000ff));
  // The other materials and the mesh are shared between cars of one kind.
  auto* ra = a->getComponentInChildren<MeshRenderer>();
  auto* rb = b->getComponentInChildren<MeshRenderer>();
  // Compares pointers, not contents: a second car of a kind must not bring its own copy of the
  // mesh.
  EXPECT_EQ(ra->mesh(), rb->mesh());
  EXPECT_EQ(ra->sharedMaterials()[kFixedSlot], rb->sharedMaterials()[kFixedSlot]);
  EXPECT_EQ(ra->sharedMaterials()[kLightSlot], rb->sharedMaterials()[kLightSlot]);
}

TEST_F(CarModelTest, EveryTemplateBuildsAndTrafficColoursVary) {
  std::vector<std::string> paths = {kPlayerCarModelPath, kEnemyCarModelPath};
  for (const std::string& p : TrafficCarModelPaths()) paths.push_back(p);
  // The player, the enemy and five traffic cars.
  ASSERT_EQ(paths.size(), 7u);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Resources::hasTemplate(path));
    SceneObject* model = Resources::instantiate(path);
    ASSERT_NE(model, nullptr);
    auto* collider = model->getComponentInChildren<MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->convex());
    EXPECT_FALSE(collider->mesh().vertices.empty());
  }
  std::vector<Color> colours;
  // Three cars from one template, whose colour is chosen anew for an instance.
  for (int i = 0; i < 3; ++i) colours.push_back(CarModelBodyColor(*Resources::instantiate("Cars/Traffic2")));
  // Fails only when all three match, so two cars may happen to get the same colour.
  EXPECT_FALSE(colours[0] == colours[1] && colours[1] == colours[2]);
  // The taxi is the exception to varying colours and keeps its default.
  EXPECT_EQ(CarModelBodyColor(*Resources::instantiate("Cars/Traffic5")), DefaultCarBodyColor(CarModelKind::Taxi));
  EXPECT_NE(Resources::instantiate(kCollisionSparksPath), nullptr);
}

// A model under a body, dropped onto the ground, comes to rest on its wheels.
TEST_F(CarModelTest, AModelOnABodyRestsOnItsWheels) {
  platform::PhysicsWorld world(engine);
  SceneObject* ground = engine.createObject("ground");
  // The box is 1 m high and centred at -0.5, so its top lies at y = 0. As the wheels stand on the
  // model's y = 0, a car at rest should be at height 0.
  ground->transform().setPosition({0, -0.5f, 0});
  ground->addComponent<platform::BoxCollider>()->setSize({50, 1, 50});
  for (CarModelKind kind : {CarModelKind::Player, CarModelKind::Van}) {
    SCOPED_TRACE(CarModelName(kind));
    SceneObject* car = engine.createObject("car");
    // The first car is still there when the van is dropped, so the van starts 10 m to the side.
    // Both fall from 1 m.
    car->transform().setPosition({kind == CarModelKind::Van ? 10.0f : 0.0f, 1.0f, 0});
    auto* body = car->addComponent<Body>();
    body->setMass(1200);
    // The model hangs below the object with the body, so its collider has to act for that body;
    // otherwise the car would fall through the ground.
    SceneObject* model = CreateCarModel(engine, &car->transform(), kind, Color::white());
    model->transform().setLocalRotation(Quat::yaw(-90.0f));
    // Two seconds in all, against roughly 0.45 s for a 1 m fall under ordinary gravity, which
    // leaves time to settle.
    for (int i = 0; i < 120; ++i) engine.runFrame(1.0f / 60.0f);
    EXPECT_NEAR(car->transform().position().y, 0.0f, 0.05f);
    EXPECT_LT(body->velocity().length(), 0.1f);
    EXPECT_LT(Vec3::angle(car->transform().up(), Vec3::up()), 1.0f);
  }
}

TEST_F(CarModelTest, EachPlayOfTheSparksThrowsOneShortBrightBurst) {
  SceneObject* sparks = Resources::instantiate(kCollisionSparksPath);
  ASSERT_NE(sparks, nullptr);
  auto* ps = sparks->getComponent<ParticleSystem>();
  auto* burst = sparks->getComponent<ParticleBurst>();
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(burst, nullptr);
  // Strong red, fair green and limited blue keep the sparks between orange and pale yellow.
  EXPECT_GT(ps->startColor.r, 0.9f);
  EXPECT_GT(ps->startColor.g, 0.5f);
  EXPECT_LT(ps->startColor.b, 0.6f);
  EXPECT_LE(ps->startLifetime.y, 0.6f);

  // Away from the origin, so that particles left at the origin would be noticed below.
  sparks->transform().setPosition({3, 1, 4});
  ps->play();
  engine.runFrame(1.0f / 60.0f);
  // The whole burst appears in the first frame, and the system has already stopped by itself.
  EXPECT_EQ(ps->particleCount(), burst->count);
  EXPECT_FALSE(ps->isPlaying());
  for (const auto& p : ps->particles()) EXPECT_LT(Vec3::distance(p.position, {3, 1, 4}), 0.6f);
  for (int i = 0; i < 10; ++i) engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), burst->count);  // no further emission without a new play
  for (int i = 0; i < 40; ++i) engine.runFrame(1.0f / 60.0f);
  // By now 51 frames, or 0.85 s, have passed since the play, longer than the 0.6 s allowed above.
  EXPECT_EQ(ps->particleCount(), 0);            // short-lived
  // A second play on the same object must give a full burst again, so sparks can be reused.
  ps->play();
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), burst->count);
}

}  // namespace
}  // namespace roadvex::app
