#include "track/map_import/osm_parser.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "track/map_import/mercator_projection.hpp"

namespace Kelvaro::Roadvex {

namespace {

// Line number of an element (pugixml keeps byte offsets; the document text is needed to count).
thread_local std::string_view g_documentText;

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
  if (ec != std::errc() || p != e || b == e) return false;
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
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

template float BaseOsm::GetAttribute<float>(const std::string&, const pugi::xml_node&);
template double BaseOsm::GetAttribute<double>(const std::string&, const pugi::xml_node&);
template std::uint64_t BaseOsm::GetAttribute<std::uint64_t>(const std::string&, const pugi::xml_node&);
template std::string BaseOsm::GetAttribute<std::string>(const std::string&, const pugi::xml_node&);

OsmNode::OsmNode(const pugi::xml_node& node) {
  ID = GetAttribute<std::uint64_t>("id", node);
  float lon = GetAttribute<float>("lon", node);
  float lat = GetAttribute<float>("lat", node);
  // Latitudes are clamped by the projection; a longitude outside the globe is a broken file.
  if (!(lon >= -180.0f && lon <= 180.0f))
    throw OsmError(Describe(node) + ": attribute \"lon\" is out of range (-180 to 180): " + std::to_string(lon));
  X = static_cast<float>(MercatorProjection::lonToX(lon));
  Y = static_cast<float>(MercatorProjection::latToY(lat));
}

OsmWay::OsmWay(const pugi::xml_node& node) {
  ID = GetAttribute<std::uint64_t>("id", node);
  for (pugi::xml_node nd : node.children("nd")) NodeIDs.push_back(GetAttribute<std::uint64_t>("ref", nd));
  for (pugi::xml_node tag : node.children("tag")) {
    if (GetAttribute<std::string>("k", tag) == "highway") {
      isRoad = true;
      roadType = GetAttribute<std::string>("v", tag);
    }
  }
}

OSMParser::OSMParser(std::string_view xmlText, const Progress& progress) {
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(xmlText.data(), xmlText.size());
  if (!result)
    throw OsmError(std::string("not a readable OSM XML file: ") + result.description() + " at byte " +
                   std::to_string(result.offset));
  struct TextScope {
    explicit TextScope(std::string_view t) { g_documentText = t; }
    ~TextScope() { g_documentText = {}; }
  } scope(xmlText);

  pugi::xpath_node_set nodeSet = doc.select_nodes("/osm/node");
  pugi::xpath_node_set waySet = doc.select_nodes("/osm/way");
  const std::size_t total = nodeSet.size() + waySet.size();
  std::size_t done = 0;
  auto tick = [&] {
    ++done;
    if (progress && (done % 65536 == 0 || done == total)) progress(done, total);
  };
  for (const pugi::xpath_node& x : nodeSet) {
    OsmNode n(x.node());
    nodes[n.ID] = n;
    tick();
  }
  for (const pugi::xpath_node& x : waySet) {
    OsmWay w(x.node());
    if (w.isRoad) {
      for (std::uint64_t ref : w.NodeIDs)
        if (!nodes.count(ref))
          throw OsmError(BaseOsm::Describe(x.node()) + ": refers to node " + std::to_string(ref) +
                         ", which the file does not contain");
      roads.push_back(std::move(w));
    }
    tick();
  }

  if (nodes.empty() || roads.empty() || roads.front().NodeIDs.empty()) return;
  Vec3 lo = node(roads.front().NodeIDs.front()).position(), hi = lo;
  for (const OsmWay& w : roads)
    for (std::uint64_t id : w.NodeIDs) {
      Vec3 p = node(id).position();
      lo = Vec3::min(lo, p);
      hi = Vec3::max(hi, p);
    }
  center = (lo + hi) * 0.5f;
}

const OsmNode& OSMParser::node(std::uint64_t id) const {
  auto it = nodes.find(id);
  if (it == nodes.end()) throw OsmError("node " + std::to_string(id) + " is not in the file");
  return it->second;
}

std::vector<Vec3> OSMParser::roadPoints(const OsmWay& way) const {
  std::vector<Vec3> pts;
  pts.reserve(way.NodeIDs.size());
  for (std::uint64_t id : way.NodeIDs) pts.push_back(node(id).position());
  return pts;
}

}  // namespace Kelvaro::Roadvex
