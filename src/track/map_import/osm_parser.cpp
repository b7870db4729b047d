/*
 * Reads OpenStreetMap XML into projected nodes and the roads whose nodes are present. The
 * constructor loads the document, collects the nodes, checks each highway way against them, and
 * last takes the middle of the roads' bounding box as center. The element classes read their
 * attributes through GetAttribute, whose errors name the element and its line; that line is
 * counted in a per-thread view of the text, set only while the constructor runs.
 */
#include "track/map_import/osm_parser.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "track/map_import/mercator_projection.hpp"

namespace Kelvaro::Roadvex {

namespace {

// Line number of an element (pugixml keeps byte offsets; the document text is needed to count).
thread_local std::string_view g_documentText;

// Returns 0 when the line is unknown, and Describe then leaves it out. pugixml reports an
// unavailable offset as -1; the cast makes that huge, so the size check catches it too.
std::size_t lineOf(const pugi::xml_node& element) {
  auto off = static_cast<std::size_t>(element.offset_debug());
  if (g_documentText.empty() || off > g_documentText.size()) return 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < off; ++i)
    if (g_documentText[i] == '\n') ++line;
  return line;
}

std::string quoted(std::string_view text) {
  std::string s(text.substr(0, 40));
  if (text.size() > 40) s += "...";
  return "\"" + s + "\"";
}

template <class T>
bool parseNumber(std::string_view text, T& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  if (b != e && *b == '+') ++b;  // from_chars does not take a leading plus
  auto [p, ec] = std::from_chars(b, e, out);
  // The whole text must be used up, so "12abc" fails, as do an empty text and a lone plus.
  if (ec != std::errc() || p != e || b == e) return false;
  // from_chars also accepts "inf" and "nan", which must not reach the coordinates.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// Objects an editor deleted (kept in its files until uploaded) or that are gone from the map's
// history: not part of the map, and they may carry no coordinates.
bool deleted(const pugi::xml_node& element) {
  return std::string_view(element.attribute("action").value()) == "delete" ||
         std::string_view(element.attribute("visible").value()) == "false";
}

}  // namespace

std::string BaseOsm::Describe(const pugi::xml_node& element) {
  std::string s = element.name();
  if (pugi::xml_attribute id = element.attribute("id")) s += std::string(" ") + id.value();
  std::size_t line = lineOf(element);
  if (line) s += " (line " + std::to_string(line) + ")";
  return s;
}

template <class T>
T BaseOsm::GetAttribute(const std::string& attrName, const pugi::xml_node& element) {
  pugi::xml_attribute a = element.attribute(attrName.c_str());
  if (!a) throw OsmError(Describe(element) + ": attribute \"" + attrName + "\" is missing");
  if constexpr (std::is_same_v<T, std::string>) {
    return a.value();
  } else {
    T v{};
    std::string_view text = a.value();
    if (!parseNumber(text, v))
      throw OsmError(Describe(element) + ": attribute \"" + attrName + "\" is not a number: " + quoted(text));
    return v;
  }
}

// The template body is visible only in this source file, so other files can link just these three
// types; a further T needs its own line here.
template double BaseOsm::GetAttribute<double>(const std::string&, const pugi::xml_node&);
template std::int64_t BaseOsm::GetAttribute<std::int64_t>(const std::string&, const pugi::xml_node&);
template std::string BaseOsm::GetAttribute<std::string>(const std::string&, const pugi::xml_node&);

OsmNode::OsmNode(const pugi::xml_node& node) {
  ID = GetAttribute<std::int64_t>("id", node);
  const double lon = GetAttribute<double>("lon", node);
  const double lat = GetAttribute<double>("lat", node);
  // The projection clamps latitudes near the poles; a point off the globe is a broken file.
  if (!(lon >= -180.0 && lon <= 180.0))
    throw OsmError(Describe(node) + ": attribute \"lon\" is out of range (-180 to 180): " + std::to_string(lon));
  if (!(lat >= -90.0 && lat <= 90.0))
    throw OsmError(Describe(node) + ": attribute \"lat\" is out of range (-90 to 90): " + std::to_string(lat));
  X = MercatorProjection::lonToX(lon);
  Y = MercatorProjection::latToY(lat);
}

OsmWay::OsmWay(const pugi::xml_node& node) {
  ID = GetAttribute<std::int64_t>("id", node);
  for (pugi::xml_node nd : node.children("nd")) NodeIDs.push_back(GetAttribute<std::int64_t>("ref", nd));
  for (pugi::xml_node tag : node.children("tag")) {
    // A highway tag makes the way a road whatever its value; with several such tags, the last
    // gives roadType.
    if (GetAttribute<std::string>("k", tag) == "highway") {
      isRoad = true;
      roadType = GetAttribute<std::string>("v", tag);
    }
  }
}

OSMParser::OSMParser(std::string_view xmlText, const Progress& progress) {
  pugi::xml_document doc;
  // load_buffer parses a copy, so xmlText stays unchanged for counting lines.
  pugi::xml_parse_result result = doc.load_buffer(xmlText.data(), xmlText.size());
  if (!result)
    throw OsmError(std::string("not a readable OSM XML file: ") + result.description() + " at byte " +
                   std::to_string(result.offset));
  // The destructor also runs when an element throws, so the view does not outlast the constructor;
  // the error message has been built by then.
  struct TextScope {
    explicit TextScope(std::string_view t) { g_documentText = t; }
    ~TextScope() { g_documentText = {}; }
  } scope(xmlText);

  // All nodes are read before the first way, so the check for absent nodes works whatever order
  // the file holds them in.
  pugi::xpath_node_set nodeSet = doc.select_nodes("/osm/node");
  pugi::xpath_node_set waySet = doc.select_nodes("/osm/way");
  const std::size_t total = nodeSet.size() + waySet.size();
  std::size_t done = 0;
  auto tick = [&] {
    ++done;
    // With 100,000 elements this reports at 65,536 and 100,000. Deleted elements are counted too,
    // or done would not reach total.
    if (progress && (done % 65536 == 0 || done == total)) progress(done, total);
  };
  for (const pugi::xpath_node& x : nodeSet) {
    if (deleted(x.node())) {
      tick();
      continue;
    }
    OsmNode n(x.node());
    // A repeated id replaces the earlier node.
    nodes[n.ID] = n;
    tick();
  }
  for (const pugi::xpath_node& x : waySet) {
    // A deleted way becomes an empty OsmWay with isRoad false, so it is dropped without its id or
    // nodes being read.
    OsmWay w = deleted(x.node()) ? OsmWay() : OsmWay(x.node());
    if (w.isRoad) {
      // A clipped extract keeps the ways that leave it but not their outside nodes.
      bool whole = true;
      for (std::int64_t ref : w.NodeIDs) whole = whole && nodes.count(ref) != 0;
      if (whole) roads.push_back(std::move(w));
      else skippedRoads.push_back(w.ID);
    }
    tick();
  }

  // Without a first road node to start the box from, center stays at the origin.
  if (nodes.empty() || roads.empty() || roads.front().NodeIDs.empty()) return;
  const OsmNode& first = node(roads.front().NodeIDs.front());
  double lo[2] = {first.X, first.Y}, hi[2] = {first.X, first.Y};
  for (const OsmWay& w : roads)
    for (std::int64_t id : w.NodeIDs) {
      const OsmNode& n = node(id);
      lo[0] = std::min(lo[0], n.X), hi[0] = std::max(hi[0], n.X);
      lo[1] = std::min(lo[1], n.Y), hi[1] = std::max(hi[1], n.Y);
    }
  // Eastings from 100 to 300 give 200. Rounding to float moves the origin equally for all roads,
  // so their shapes and relative positions hold.
  center = {static_cast<float>(0.5 * (lo[0] + hi[0])), 0.0f, static_cast<float>(0.5 * (lo[1] + hi[1]))};
}

const OsmNode& OSMParser::node(std::int64_t id) const {
  auto it = nodes.find(id);
  if (it == nodes.end()) throw OsmError("node " + std::to_string(id) + " is not in the file");
  return it->second;
}

std::vector<Vec3> OSMParser::roadPoints(const OsmWay& way, const Vec3& origin) const {
  std::vector<Vec3> pts;
  pts.reserve(way.NodeIDs.size());
  for (std::int64_t id : way.NodeIDs) {
    const OsmNode& n = node(id);
    // Subtract first, narrow after: 10000000.25 less 10000000 keeps its 0.25, which a float of the
    // full easting would lose.
    pts.push_back({static_cast<float>(n.X - origin.x), 0.0f, static_cast<float>(n.Y - origin.z)});
  }
  return pts;
}

std::string OSMParser::skippedRoadsNote() const {
  if (skippedRoads.empty()) return {};
  std::string note = "skipped " + std::to_string(skippedRoads.size()) +
                     (skippedRoads.size() == 1 ? " road that refers" : " roads that refer") +
                     " to nodes outside the map (way";
  note += skippedRoads.size() == 1 ? " " : "s ";
  // Of 12 skipped roads the first ten are listed, followed by an ellipsis.
  const std::size_t shown = std::min<std::size_t>(skippedRoads.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) note += (i ? ", " : "") + std::to_string(skippedRoads[i]);
  if (shown < skippedRoads.size()) note += ", ...";
  return note + ")";
}

}  // namespace Kelvaro::Roadvex
