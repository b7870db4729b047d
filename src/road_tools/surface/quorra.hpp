#pragma once
// Looks up the ground's surface type at a point from a surface map loaded from its binary asset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "road_tools/surface/quorra_node.hpp"

namespace Kelvaro::Roadvex {

class Quorra : public roadvex::platform::Component {
 public:
  static inline const std::string version = "1.2.174";

  SurfaceType defaultSurface = SurfaceType::DIRT;
  // The bytes of the surface-map asset.
  std::shared_ptr<const std::vector<std::uint8_t>> quorra;
  // The root of the loaded tree, or none.
  QuorraNode* quadTree = nullptr;

  // A debug line of the map's picture.
  struct DebugLine {
    Vec3 from, to;
    roadvex::platform::Color color;
  };
  // What Visualise drew, and until when (game time) it stays.
  std::vector<DebugLine> visualisation;
  float visualisationUntil = 0.0f;

  // Loads the tree from `quorra`. Unreadable data is logged (see lastError) and leaves no tree.
  void Init();
  SurfaceType GetSurfaceType(const Vec3& position) const;
  // Outlines every node's triangles, breadth first, for 3 seconds: TARMAC red, RACETARMAC blue,
  // GRAVEL yellow, DIRT green, other types magenta.
  void Visualise();
  static roadvex::platform::Color DebugColor(SurfaceType type);

  const std::string& lastError() const { return lastError_; }
  const QuorraTree& tree() const { return tree_; }

 protected:
  void onStart() override;

 private:
  QuorraTree tree_;
  std::string lastError_;
};

}  // namespace Kelvaro::Roadvex
