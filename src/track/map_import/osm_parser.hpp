#pragma once
// OpenStreetMap XML: nodes projected onto the ground plane in metres and the ways that are roads
// (those with a "highway" tag). Malformed input throws OsmError naming the element at fault.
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
  // The named attribute of `element` as T (float, double, std::uint64_t or std::string). A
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
  std::uint64_t ID = 0;
  float X = 0.0f;  // easting, metres
  float Y = 0.0f;  // northing, metres
  explicit operator Vec3() const { return {X, 0.0f, Y}; }
  Vec3 position() const { return {X, 0.0f, Y}; }
};

class OsmWay : public BaseOsm {
 public:
  OsmWay() = default;
  explicit OsmWay(const pugi::xml_node& node);
  std::uint64_t ID = 0;
  std::vector<std::uint64_t> NodeIDs;
  bool isRoad = false;
  std::string roadType;
};

class OSMParser {
 public:
  // Called now and then while parsing with the elements read so far and the total.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  OSMParser() = default;  // no file: no nodes, no roads
  explicit OSMParser(std::string_view xmlText, const Progress& progress = {});

  std::map<std::uint64_t, OsmNode> nodes;
  std::vector<OsmWay> roads;
  Vec3 center{};

  const OsmNode& node(std::uint64_t id) const;  // throws OsmError when absent
  // The way's node positions in order.
  std::vector<Vec3> roadPoints(const OsmWay& way) const;
};

}  // namespace Kelvaro::Roadvex
