/*
 * Loads the surface map at start, answers surface queries from it and outlines its triangles as
 * debug lines. Init parses the asset bytes into tree_ and points quadTree at its root;
 * GetSurfaceType and Visualise then read that state, and without a tree they give the default
 * surface and no lines.
 */
#include "road_tools/surface/quorra.hpp"

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "road_tools/surface/quorra_file.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Color;

void Quorra::onStart() {
  Init();
  Visualise();
}

void Quorra::Init() {
  // quadTree points into tree_, so it is cleared before the old nodes are replaced and set again
  // once the load has ended.
  quadTree = nullptr;
  tree_ = QuorraTree{};
  lastError_.clear();
  if (!quorra || quorra->size() < 2) return;
  try {
    tree_ = QuorraFile::Read(*quorra);
  } catch (const QuorraFormatError& e) {
    lastError_ = e.what();
    roadvex::platform::Log::error(std::string("Quorra: ") + e.what());
    tree_ = QuorraTree{};
  }
  quadTree = tree_.root();
}

SurfaceType Quorra::GetSurfaceType(const Vec3& position) const {
  if (!quadTree) return defaultSurface;
  return tree_.Lookup(position, defaultSurface);
}

Color Quorra::DebugColor(SurfaceType type) {
  switch (type) {
    case SurfaceType::TARMAC: return {1, 0, 0};
    case SurfaceType::RACETARMAC: return {0, 0, 1};
    case SurfaceType::GRAVEL: return {1, 0.92f, 0.016f};
    case SurfaceType::DIRT: return {0, 1, 0};
    default: return {1, 0, 1};
  }
}

void Quorra::Visualise() {
  visualisation.clear();
  const QuorraNode* root = tree_.root();
  if (!root) return;
  for (const QuorraNode* n : tree_.BreadthFirst())
    for (int i : n->triangleIndexes) {
      // Node indexes refer to the root's list. A triangle listed by two nodes is outlined twice.
      const QuorraTriangle& t = root->triangles[static_cast<std::size_t>(i)];
      Color c = DebugColor(t.type);
      visualisation.push_back({t.a, t.b, c});
      visualisation.push_back({t.b, t.c, c});
      visualisation.push_back({t.c, t.a, c});
    }
  visualisationUntil = roadvex::platform::Time::time() + 3.0f;
}

}  // namespace Kelvaro::Roadvex
