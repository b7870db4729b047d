#pragma once
// The segment table: the road cut into tiles of equal length, each with a segment type shown as a
// letter ("A" + type). Controls mark the tiles where a new type begins.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace roadvex::platform {
class Material;
}

namespace Kelvaro::Roadvex {

enum class SurfaceMode : std::int32_t { SINGLE = 0, TRANSITION = 1 };

enum class SurfaceType : std::int32_t {
  TARMAC = 0, RACETARMAC = 1, GRAVEL = 2, DIRT = 3, MUD = 4, SNOW = 5, SAND = 6, GRASS = 7,
  CUSTOM01 = 100, CUSTOM02, CUSTOM03, CUSTOM04, CUSTOM05, CUSTOM06, CUSTOM07, CUSTOM08, CUSTOM09, CUSTOM10,
  CUSTOM11, CUSTOM12, CUSTOM13, CUSTOM14, CUSTOM15, CUSTOM16, CUSTOM17, CUSTOM18, CUSTOM19, CUSTOM20,
};

struct Segment {
  Segment() = default;
  Segment(std::int32_t type_, std::int32_t next_) : next(next_), type(type_) {}

  std::shared_ptr<roadvex::platform::Material> material;
  std::int32_t next = 0;
  std::int32_t type = 0;
  SurfaceMode surfaceMode = SurfaceMode::SINGLE;
  SurfaceType surfaceTypeTop = SurfaceType::TARMAC;
  SurfaceType surfaceTypeBottom = SurfaceType::TARMAC;
  float flatness = 1;
  float shoulderFlatness = 1;
};

struct SegmentControl {
  float position = 0;  // fraction 0..1 of the road's length
  std::int32_t type = 0;
};

class Segments {
 public:
  std::vector<Segment> segments;
  std::vector<SegmentControl> controls;
  float m_length = 0;
  float m_width = 0;
  bool m_closed = false;
  std::int32_t tileCount = 0;

  // Creation step: a table without types gets type 0 (next 0).
  void Create();
  // Recounts the tiles and snaps the controls onto them; later controls on a taken tile go.
  void UpdateControls();
  // Appends a type whose type and next are its own index; returns that index.
  std::int32_t AddSegment();
  std::int32_t GetSegmentType(std::int32_t tile) const;
  void SetSegmentType(std::int32_t tile, std::int32_t type);
  // One letter per tile.
  std::string GetString() const;
  std::int32_t GetMeshCount() const;
  std::int32_t GetLength(std::int32_t index) const;
  std::int32_t GetType(std::int32_t index) const;
  // The segment type record for a type index, or null.
  const Segment* Find(std::int32_t type) const;

  // "A" + type; "Auto" for −1. Parsing gives −1 for "Auto" and for anything that is not one letter.
  static std::string TypeToString(std::int32_t type);
  static std::int32_t StringToType(const std::string& text);

 private:
  struct Run {
    char letter;
    std::int32_t length;
  };
  std::vector<Run> Runs() const;
  std::int32_t TileOf(float position) const;
  std::int32_t NextOf(std::int32_t type) const;
};

}  // namespace Kelvaro::Roadvex
