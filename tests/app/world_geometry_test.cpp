/*
 * Checks the store of built worlds behind worldGeometry: when it hands back a kept world, when it
 * builds anew and when it drops one. Comparing the returned pointers tells a kept world from a
 * rebuilt one, while comparing contents tells whether two builds agree. For whole worlds the
 * contents are flattened by describeWorld into one byte string covering objects, meshes, colliders
 * and ray hits. The kept worlds and the resource root outlast a single test, so the fixture resets
 * both on either side.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include "app/scenes/world_builder.hpp"
#include "app/scenes/world_geometry.hpp"
#include "app/scenes/world_theme.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::app;
namespace platform = roadvex::platform;
using platform::Vec3;

namespace {

// Some tests point the resource root at a temporary folder that is gone by the time TearDown runs,
// hence the reset there as well as in SetUp.
class WorldGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
    forgetWorldGeometries();
  }
  void TearDown() override {
    forgetWorldGeometries();
    platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  }
};

// Raw bytes: an exact record, and quick to write for a whole world's meshes.
template <class T>
void write(std::ostream& out, const T& value) {
  // Suits plain values without padding or pointers, since stray padding bytes could make equal
  // values look different. The bytes are compared within one run, so byte order does not matter.
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes the object, then its components, then its children depth first, so a change in the order
// of siblings shows up as a difference too.
void describe(std::ostream& out, const platform::SceneObject& o) {
  out << o.name() << " layer " << o.layer() << ' ';
  write(out, o.transform().position());
  write(out, o.transform().rotation());
  out << '\n';
  for (const auto& c : o.components()) {
    // The name's spelling depends on the compiler but is the same throughout a run. Components
    // other than renderers and colliders are recorded by this name alone.
    out << "  " << typeid(*c).name() << '\n';
    if (auto* renderer = dynamic_cast<const platform::MeshRenderer*>(c.get())) {
      // The mesh is used without a null check, so a renderer in the built world must have one.
      const platform::MeshData& m = *renderer->mesh();
      for (const Vec3& v : m.vertices) write(out, v);
      for (const Vec3& n : m.normals) write(out, n);
      for (const auto& col : m.colors) write(out, col);
      for (const auto& s : m.submeshes)
        for (std::uint32_t i : s) write(out, i);
      out << renderer->castShadows << '\n';
    }
    if (auto* collider = dynamic_cast<const platform::Collider*>(c.get())) {
      const platform::Bounds b = collider->bounds();
      write(out, b.min);
      write(out, b.max);
      out << collider->isTrigger() << '\n';
    }
  }
  for (int i = 0; i < o.transform().childCount(); ++i) describe(out, o.transform().child(i)->object());
}

// Every object of a freshly built world in order with its placement, components, meshes and
// collider bounds, then what rays straight down along the road and across the world hit.
std::string describeWorld(const WorldTheme& theme) {
  // The engine and physics world end with this call, so a second call shares just what is kept
  // outside them, such as the geometry.
  platform::Engine engine;
  platform::PhysicsWorld physics{engine};
  BuiltWorld world = buildWorld(engine, theme);
  engine.runFrame(0.02f);
  std::ostringstream out;
  for (platform::SceneObject* root : engine.rootObjects()) describe(out, *root);
  // A sample of the road: every 37th midline point, with four rays around it.
  for (std::size_t i = 0; i < world.midline.size(); i += 37)
    for (float side : {-3.0f, 0.0f, 5.5f, 40.0f}) {
      platform::RaycastHit hit;
      // The side offset is along the world's x with half as much in z, not square to the road.
      // Starting 30 m up, a 60 m ray reaches 30 m below the midline point.
      const Vec3 from = world.midline[i] + Vec3{side, 30, side * 0.5f};
      if (physics.raycast(from, Vec3::down(), 60, ~0u, hit)) {
        write(out, hit.point);
        write(out, hit.normal);
        out << hit.collider->object().name() << '\n';
      } else {
        // Misses are written as well, so that a hit turning into a miss changes the text.
        out << "miss\n";
      }
    }
  return out.str();
}

}  // namespace

TEST_F(WorldGeometryTest, AWorldLoadedAgainIsTheWorldLoadedFirst) {
  for (int world : {2, 3}) {
    const WorldTheme theme = loadWorldTheme(world);
    const std::string first = describeWorld(theme);
    // Taken between the two descriptions, so the comparison below shows that the second one reused
    // this geometry.
    const auto kept = worldGeometry(theme);
    const std::string again = describeWorld(theme);
    EXPECT_EQ(worldGeometry(theme), kept) << "world " << world << " was built anew";
    // Two nearly empty descriptions would also be equal; this makes sure that a real world was
    // recorded.
    EXPECT_GT(first.size(), 100000u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long binary strings on a
    // mismatch.
    EXPECT_TRUE(first == again) << "world " << world << " differs when loaded again";
  }
}

TEST_F(WorldGeometryTest, KeptPerThemeAndForTheLastFewWorldsOnly) {
  const WorldTheme theme = loadWorldTheme(2);
  const auto first = worldGeometry(theme);
  EXPECT_EQ(worldGeometry(theme), first);
  // A theme read again is another object with equal values, so the match has to go by value.
  EXPECT_EQ(worldGeometry(loadWorldTheme(2)), first);

  // Another seed places other props on the same road; another colour paints other meshes.
  WorldTheme reseeded = theme;
  reseeded.seed += 1;
  const auto other = worldGeometry(reseeded);
  EXPECT_NE(other, first);
  // Compares the points themselves; the two worlds are separate objects.
  EXPECT_EQ(other->midline, first->midline);
  ASSERT_FALSE(first->buildings.empty());
  ASSERT_FALSE(other->buildings.empty());
  EXPECT_NE(other->buildings.front().center, first->buildings.front().center);
  WorldTheme recoloured = theme;
  recoloured.ground = platform::Color::hex(0x102030);
  EXPECT_EQ(worldGeometry(recoloured)->groundCells.front()->colors.front(), recoloured.ground);

  // The most recently used worlds stay; one more pushes out the one used longest ago.
  auto others = [&](std::uint32_t from, std::size_t count) {
    // Uses the seeds from up to from + count - 1. The two calls below start at 100 and 200 so that
    // their worlds do not coincide.
    for (std::uint32_t s = from; s < from + count; ++s) {
      WorldTheme t = theme;
      t.seed = s;
      worldGeometry(t);
    }
  };
  // Asking again also makes this world the most recently used, which the counts below rely on.
  EXPECT_EQ(worldGeometry(theme), first);
  // One fewer than the limit leaves room for the first world: with a limit of 4, three others and
  // this one fit exactly.
  others(100, kKeptWorldGeometries - 1);
  EXPECT_EQ(worldGeometry(theme), first);
  // A full set of newer worlds fills the store, so the first one must go.
  others(200, kKeptWorldGeometries);
  const auto rebuilt = worldGeometry(theme);
  // The old world is still held here, so its address cannot be reused and a differing pointer does
  // mean a new build.
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(rebuilt->groundCenter, first->groundCenter);
}

TEST_F(WorldGeometryTest, AChangedRoadAssetBuildsAnewAndAMissingOneFails) {
  roadvex::testing::TempDir dir;
  const auto assets = roadvex::testing::sourceDir() / "assets";
  std::filesystem::create_directories(dir.path() / "roads");
  std::filesystem::copy_file(assets / "roads" / "world2.json", dir.path() / "roads" / "world2.json");
  // Loaded before the root moves, because the temporary folder holds nothing but the road file.
  const WorldTheme theme = loadWorldTheme(2);
  platform::Resources::setRoot(dir.path());
  const auto before = worldGeometry(theme);

  std::ifstream in(dir.path() / "roads" / "world2.json");
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string road = text.str();
  const auto at = road.find("\"width\": 12");
  // The search depends on the asset's exact spacing; if that changes, the test stops here instead
  // of replacing at an invalid position.
  ASSERT_NE(at, std::string::npos);
  road.replace(at, 11, "\"width\": 16");
  // The unnamed stream closes at the end of this statement, so the new text is on disk before it
  // is read again.
  std::ofstream(dir.path() / "roads" / "world2.json") << road;
  // Drops the loaded resources but not the kept worlds, so it must be the changed road that causes
  // the new build.
  platform::Resources::clearCache();
  const auto after = worldGeometry(theme);
  EXPECT_NE(after, before);
  EXPECT_FLOAT_EQ(before->road.width, 12);
  EXPECT_FLOAT_EQ(after->road.width, 16);

  WorldTheme lost = theme;
  lost.road = "roads/none";
  try {
    worldGeometry(lost);
    ADD_FAILURE() << "built a world without its road";
  } catch (const platform::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("roads/none"), std::string::npos) << e.what();
  }
}

namespace {
// A failed ASSERT returns from this helper, not from the calling test, and keeps the loop from
// indexing past the shorter list. Cells are matched by position, so their order counts.
void expectSameCells(const MeshCells& a, const MeshCells& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->vertices, b[i]->vertices);
    EXPECT_EQ(a[i]->colors, b[i]->colors);
    EXPECT_EQ(a[i]->submeshes, b[i]->submeshes);
  }
}

// Turns the outcome into text, so that two failures can be compared by message. Exceptions other
// than Failure pass through and fail the test.
std::string failureOf(const WorldTheme& theme) {
  try {
    worldGeometry(theme);
  } catch (const platform::Failure& e) {
    return e.what();
  }
  return "no failure";
}
}  // namespace

// A world built ahead on the helper thread is the world built when it loads; one that cannot be
// built fails when it loads, with the same message, and again when it loads again.
TEST_F(WorldGeometryTest, PrebuiltWorldsAreTheWorldsBuiltWhenTheyLoad) {
  const WorldTheme theme = loadWorldTheme(3);
  const auto built = worldGeometry(theme);
  // Empties the store so that the prebuilt world cannot be the one above, which stays usable
  // because it is still held here.
  forgetWorldGeometries();
  prebuildWorldGeometries({loadWorldTheme(2), theme});
  const auto prebuilt = worldGeometry(theme);
  EXPECT_NE(prebuilt, built);
  EXPECT_EQ(worldGeometry(theme), prebuilt);
  EXPECT_EQ(prebuilt->midline, built->midline);
  ASSERT_EQ(prebuilt->buildings.size(), built->buildings.size());
  for (std::size_t i = 0; i < built->buildings.size(); ++i)
    EXPECT_EQ(prebuilt->buildings[i].center, built->buildings[i].center);
  expectSameCells(prebuilt->roadSurfaceCells, built->roadSurfaceCells);
  expectSameCells(prebuilt->laneMarkingCells, built->laneMarkingCells);
  expectSameCells(prebuilt->groundCells, built->groundCells);
  expectSameCells(prebuilt->propCells, built->propCells);
  EXPECT_EQ(prebuilt->roadSurface->vertices, built->roadSurface->vertices);

  roadvex::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "roads");
  std::ofstream(dir.path() / "roads" / "broken.json") << R"({"width": 12, "markers": 5})";
  std::ofstream(dir.path() / "roads" / "unreadable.json") << "{ not json";
  platform::Resources::setRoot(dir.path());
  // Three ways to fail: valid JSON with a number where the markers belong, text that is not JSON,
  // and a file that does not exist.
  for (const char* road : {"roads/broken", "roads/unreadable", "roads/missing"}) {
    WorldTheme bad = theme;
    bad.road = road;
    const std::string expected = failureOf(bad);
    EXPECT_NE(expected, "no failure") << road;
    // Both stores are emptied, so the helper has to read the road itself instead of meeting the
    // outcome of the direct attempt.
    forgetWorldGeometries();
    platform::Resources::clearCache();
    // Must not throw here; the failure is due when the world is asked for.
    prebuildWorldGeometries({bad});
    EXPECT_EQ(failureOf(bad), expected) << road;
    EXPECT_EQ(failureOf(bad), expected) << road;
  }
}
