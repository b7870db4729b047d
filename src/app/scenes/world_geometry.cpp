/*
 * Turns a theme and its road data into the meshes, prop solids and ground bounds of a world, and
 * keeps recent results for reuse. worldGeometry answers from the kept list or builds on the spot.
 * prebuildWorldGeometries puts futures into the same list and has one worker thread fulfil them,
 * so a request for a world still in progress waits for it instead of building it twice. The list
 * has no lock: the worker touches only its own jobs, and the public functions must all be called
 * from one thread.
 */
#include "app/scenes/world_geometry.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

#include "app/content/mesh_shapes.hpp"
#include "app/scenes/world_chunks.hpp"
#include "platform/core/allocation_counter.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "road_tools/base_mesh/base_mesh.hpp"

namespace roadvex::app {
using namespace roadvex::platform;

namespace {

// Each piece is moved, not copied, into a shared pointer to const, so renderers and the kept
// geometry can hold the same mesh.
MeshCells cells(const MeshData& mesh) {
  MeshCells out;
  std::vector<MeshData> pieces = splitIntoCells(mesh, kWorldCellSize);
  out.reserve(pieces.size());
  for (MeshData& piece : pieces) out.push_back(std::make_shared<const MeshData>(std::move(piece)));
  return out;
}

MeshData roadSurface(const Kelvaro::Roadvex::RoadData& road, const WorldTheme& theme) {
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> quads;
  std::vector<float> positions;
  Kelvaro::Roadvex::CreateBaseMeshQuad(Kelvaro::Roadvex::roadMarkerPoses(road), road.closed, road.position, vertices,
                                       quads, positions, road.width);
  MeshData surface = Kelvaro::Roadvex::BaseMeshData(vertices, quads, positions);
  // One colour for every vertex: splitIntoCells carries an attribute over only when its count
  // equals the vertex count.
  surface.colors.assign(surface.vertices.size(), theme.roadSurface);
  return surface;
}

// Dashed centre line and solid edge lines, a few centimetres above the road surface.
MeshData laneMarkings(const std::vector<Vec3>& midline, float width, const WorldTheme& theme) {
  MeshData m;
  float half = width * 0.5f;
  const float lift = 0.03f, edgeInset = 0.6f, edgeWidth = 0.25f, dashWidth = 0.22f;
  float travelled = 0;
  forEachGroundSegment(midline, [&](std::size_t, const Vec3& a, const Vec3& b, const Vec3& forward, float len) {
    Vec3 right = Vec3::cross(Vec3::up(), forward);
    // A quad along the segment, `offset` metres from the midline. On a road 10 metres wide the
    // edge lines are centred 4.4 metres out and cover 4.275 to 4.525.
    auto strip = [&](float offset, float w, const Color& c) {
      Vec3 lo = right * (offset - w * 0.5f), hi = right * (offset + w * 0.5f);
      Vec3 up{0, lift, 0};
      MeshShapes::addQuad(m, a + lo + up, b + lo + up, b + hi + up, a + hi + up, c);
    };
    strip(-(half - edgeInset), edgeWidth, theme.roadEdge);
    strip(half - edgeInset, edgeWidth, theme.roadEdge);
    // Decided once per segment from the distance at its start, so dashes begin and end on midline
    // points. With 2 metre segments those starting at 0 and 2 are painted and the one at 4 is not:
    // 4 metres of dash, then a 2 metre gap.
    if (std::fmod(travelled, 6.0f) < 3.0f) strip(0, dashWidth, theme.laneMark);
    travelled += len;
  });
  return m;
}

// Flat ground at height 0, a little larger than the road's extent, in tiles rather than one huge
// quad so that fog and light vary across it.
MeshData ground(const std::vector<Vec3>& midline, const WorldTheme& theme, Vec3& center, Vec3& extent) {
  Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
  for (const Vec3& p : midline) {
    lo = Vec3::min(lo, p);
    hi = Vec3::max(hi, p);
  }
  // Without points the bounds would stay inverted; collapsing them to the origin gives a ground of
  // 800 by 800 metres from the margins alone.
  if (midline.empty()) lo = hi = Vec3{};
  const float margin = 400;
  center = {(lo.x + hi.x) * 0.5f, 0, (lo.z + hi.z) * 0.5f};
  extent = {hi.x - lo.x + 2 * margin, 0, hi.z - lo.z + 2 * margin};
  MeshData mesh;
  const float tile = 40;
  // Rounded up so the tiles cover the whole extent: 1010 metres need 26 tiles, which reach 30
  // metres past the far edge.
  int nx = std::max(1, static_cast<int>(std::ceil(extent.x / tile))), nz = std::max(1, static_cast<int>(std::ceil(extent.z / tile)));
  for (int ix = 0; ix < nx; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      // The centre of a tile, counted from the low edge. It lies 2 centimetres below height 0 so
      // that a road surface at 0 does not flicker against it.
      Vec3 c{center.x - extent.x * 0.5f + (static_cast<float>(ix) + 0.5f) * tile, -0.02f,
             center.z - extent.z * 0.5f + (static_cast<float>(iz) + 0.5f) * tile};
      MeshShapes::addQuadUp(mesh, c, tile, tile, theme.ground);
    }
  return mesh;
}

// Works from its arguments and never touches the kept worlds, which is what lets the worker thread
// run it too.
std::shared_ptr<const WorldGeometry> build(const WorldTheme& theme, const nlohmann::json& roadJson) {
  auto g = std::make_shared<WorldGeometry>();
  g->road = Kelvaro::Roadvex::parseRoadJson(roadJson);
  g->midline = Kelvaro::Roadvex::roadMidline(g->road);
  auto surface = std::make_shared<const MeshData>(roadSurface(g->road, theme));
  g->roadSurfaceCells = cells(*surface);
  // The uncut surface is kept beside its cells because the road's collider uses it whole.
  g->roadSurface = std::move(surface);
  g->laneMarkingCells = cells(laneMarkings(g->midline, g->road.width, theme));
  // This call also fills in the ground's centre and extent.
  g->groundCells = cells(ground(g->midline, theme, g->groundCenter, g->groundExtent));
  // Every prop in one mesh, cut into cells so that those out of view are culled.
  MeshData props;
  for (PropChunk& chunk : buildRoadsideProps(theme, g->midline, g->road.width)) {
    g->buildings.insert(g->buildings.end(), chunk.solids.begin(), chunk.solids.end());
    appendMesh(props, chunk.mesh);
  }
  g->propCells = cells(props);
  return g;
}

// The road data is part of the key along with the theme, so a changed road asset leads to a new
// build.
struct KeptWorld {
  WorldTheme theme;
  nlohmann::json road;
  std::shared_future<std::shared_ptr<const WorldGeometry>> geometry;  // ready, or being prebuilt
};

// Most recently used first.
std::vector<KeptWorld>& keptWorlds() {
  static std::vector<KeptWorld> kept;
  return kept;
}

// The pointer goes into the list's storage: inserting, erasing or rotating makes it stale.
KeptWorld* findKept(const WorldTheme& theme, const nlohmann::json& road) {
  auto& kept = keptWorlds();
  auto it = std::find_if(kept.begin(), kept.end(), [&](const KeptWorld& k) { return k.theme == theme && k.road == road; });
  return it == kept.end() ? nullptr : &*it;
}

// A full list drops its last entry, the one unused for longest. Scenes holding that geometry keep
// it alive through their own pointers.
void keepFirst(KeptWorld world) {
  auto& kept = keptWorlds();
  if (kept.size() >= kKeptWorldGeometries) kept.pop_back();
  kept.insert(kept.begin(), std::move(world));
}

// The prebuilding thread only fulfils the promises it was given; it is waited for before another
// prebuild, when the kept worlds are forgotten and at exit.
struct Prebuilder {
  std::thread worker;
  void wait() {
    if (worker.joinable()) worker.join();
  }
  ~Prebuilder() { wait(); }
};

Prebuilder& prebuilder() {
  static Prebuilder p;
  return p;
}

}  // namespace

std::shared_ptr<const WorldGeometry> worldGeometry(const WorldTheme& theme) {
  auto roadJson = Resources::loadJson(theme.road);
  if (!roadJson) throw Failure("Road asset {0} is missing", theme.road);
  if (KeptWorld* k = findKept(theme, *roadJson)) {
    auto& kept = keptWorlds();
    // Moves the hit to the front and shifts those before it back by one: A, B, C with C found
    // becomes C, A, B. From here on `k` no longer points at the hit.
    std::rotate(kept.begin(), kept.begin() + (k - kept.data()), kept.begin() + (k - kept.data()) + 1);
    try {
      // Blocks while the worker is still building this world, and rethrows what a failed prebuild
      // threw.
      return kept.front().geometry.get();
    } catch (...) {
      // A prebuild that failed is not kept: it fails like a build now.
      kept.erase(kept.begin());
      throw;
    }
  }
  std::promise<std::shared_ptr<const WorldGeometry>> built;
  // Built before anything is kept, so a build that throws leaves the list as it was.
  built.set_value(build(theme, *roadJson));
  keepFirst({theme, *roadJson, built.get_future().share()});
  return keptWorlds().front().geometry.get();
}

void prebuildWorldGeometries(const std::vector<WorldTheme>& themes) {
  // Assigning to a thread that is still joinable would end the program, so the previous worker is
  // joined first.
  prebuilder().wait();
  struct Job {
    WorldTheme theme;
    nlohmann::json road;
    std::promise<std::shared_ptr<const WorldGeometry>> geometry;
  };
  std::vector<Job> jobs;
  for (const WorldTheme& theme : themes) {
    std::optional<nlohmann::json> roadJson;
    try {
      roadJson = Resources::loadJson(theme.road);
    } catch (const Failure&) {
      // Unreadable: loading the world reports it.
    }
    if (!roadJson || findKept(theme, *roadJson)) continue;  // a missing road fails when the world loads
    Job& job = jobs.emplace_back(Job{theme, *roadJson, {}});
    // The list gets the future while the job keeps the promise. Listing it before the thread
    // starts makes it findable at once, also for a repeat of the same theme later in this loop.
    keepFirst({theme, *roadJson, job.geometry.get_future().share()});
  }
  if (jobs.empty()) return;
  prebuilder().worker = std::thread([jobs = std::move(jobs)]() mutable {
    pthread_setname_np(pthread_self(), "world-prebuild");  // tells it apart from the main thread in profiles
    platform::AllocationCounter::ignoreThisThread();
    for (Job& job : jobs) {
      try {
        job.geometry.set_value(build(job.theme, job.road));
      } catch (...) {
        // Hands the failure to whoever asks for this world; an exception leaving the thread would
        // end the program. The remaining jobs still run.
        job.geometry.set_exception(std::current_exception());
      }
    }
  });
}

void forgetWorldGeometries() {
  prebuilder().wait();
  keptWorlds().clear();
}

}  // namespace roadvex::app
