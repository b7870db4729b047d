#pragma once
// OpenStreetMap XML: nodes projected onto the ground plane in metres and the ways that are roads
// (those with a "highway" tag). Malformed input throws OsmError naming the element at fault.
// Ids are signed: editors give new, unsaved objects negative ids. Deleted objects (action="delete"
// or visible="false") are left out.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace pugi {
class xml_node;
}

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

class OsmError : public std::runtime_error {
 public:
  explicit OsmError(const std::string& what) : std::runtime_error(what) {}
};

class BaseOsm {
 public:
  // The named attribute of `element` as T (double, std::int64_t or std::string). A
  // missing attribute, or text that is not wholly a finite number of that type, throws OsmError.
  template <class T>
  static T GetAttribute(const std::string& attrName, const pugi::xml_node& element);
  // "node 17 (line 4)" or "nd (line 9)": how errors name an element.
  static std::string Describe(const pugi::xml_node& element);
};

class OsmNode : public BaseOsm {
 public:
  OsmNode() = default;
  explicit OsmNode(const pugi::xml_node& node);
  std::int64_t ID = 0;
  // Easting and northing in metres. Double: map coordinates run to 10^7 m, where a float's steps
  // are a metre apart.
  double X = 0.0;
  double Y = 0.0;
  explicit operator Vec3() const { return position(); }
  Vec3 position() const { return {static_cast<float>(X), 0.0f, static_cast<float>(Y)}; }
};

class OsmWay : public BaseOsm {
 public:
  OsmWay() = default;
  explicit OsmWay(const pugi::xml_node& node);
  std::int64_t ID = 0;
  std::vector<std::int64_t> NodeIDs;
  bool isRoad = false;
  std::string roadType;
};

class OSMParser {
 public:
  // Called now and then while parsing with the elements read so far and the total.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  OSMParser() = default;  // no file: no nodes, no roads
  explicit OSMParser(std::string_view xmlText, const Progress& progress = {});

  std::map<std::int64_t, OsmNode> nodes;
  std::vector<OsmWay> roads;
  Vec3 center{};
  // Roads left out because they refer to a node the file does not hold (a way that leaves a
  // clipped extract), in file order.
  std::vector<std::int64_t> skippedRoads;

  const OsmNode& node(std::int64_t id) const;  // throws OsmError when absent
  // The way's node positions in order, relative to `origin` (subtracted in double precision).
  std::vector<Vec3> roadPoints(const OsmWay& way, const Vec3& origin = {}) const;
  // "skipped 2 roads that leave the map (ways 7, 9)", or empty when none was skipped.
  std::string skippedRoadsNote() const;
};

}  // namespace Kelvaro::Roadvex
