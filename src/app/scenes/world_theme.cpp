/*
 * Reads a world's JSON description into a WorldTheme and checks it on the way. The loader finds
 * the asset by build index and hands it to the parser, which needs a road name and a kind for
 * every prop set. Colours and numbers that are absent take a default, while one that is present
 * but malformed raises a Failure naming the field, so a typing error does not quietly turn into a
 * default.
 */
#include "app/scenes/world_theme.hpp"

#include <cctype>

#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "platform/core/resources.hpp"

namespace roadvex::app {
using platform::Failure;
using nlohmann::json;

Color parseColor(const json& value, const std::string& field) {
  if (!value.is_string()) throw Failure("World theme: {0} must be a colour like \"#rrggbb\"", field);
  std::string s = value.get<std::string>();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw Failure("World theme: {0} is not a colour: '{1}'", field, s);
  // Reads the two digits starting at `at`; the length check above keeps both inside the string.
  // "#ff8000" gives 255 / 255 = 1, 128 / 255 = 0.502 and 0.
  auto hex = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
      // The cast to unsigned char matters because tolower is undefined for negative values, which
      // a plain char can hold for bytes above 127.
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
      int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
      if (d < 0) throw Failure("World theme: {0} is not a colour: '{1}'", field, s);
      v = v * 16 + d;
    }
    return static_cast<float>(v) / 255.0f;
  };
  // Six digits mean an opaque colour; with eight, the last two are the alpha.
  return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
}

namespace {
float number(const json& j, const char* key, float fallback, const std::string& where) {
  // Only an absent key takes the fallback. An explicit null is not a number and throws.
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw Failure("World theme: {0}.{1} must be a number", where, key);
  return j[key].get<float>();
}
std::uint32_t seed(const json& j) {
  if (!j.contains("seed")) return 1;
  if (!roadvex::platform::isNumberWithin(j["seed"], 0, 4294967295.0))
    throw Failure("World theme: theme.seed must be a number from 0 to 4294967295");
  // The range check has to come first, as converting a double outside the target's range is
  // undefined. A double holds every whole number up to 4294967295 exactly.
  return static_cast<std::uint32_t>(j["seed"].get<double>());
}
Color color(const json& j, const char* key, Color fallback) {
  return j.contains(key) ? parseColor(j[key], key) : fallback;
}
}  // namespace

WorldTheme parseWorldTheme(const json& j) {
  if (!j.is_object()) throw Failure("World theme must be a JSON object");
  WorldTheme t;
  if (!j.contains("road") || !j["road"].is_string()) throw Failure("World theme: road must name a road asset");
  t.name = j.value("name", std::string("World"));
  t.road = j["road"].get<std::string>();
  t.sky = color(j, "sky", Color::hex(0x7fb8f0));
  t.fog = color(j, "fog", Color::hex(0xc8dcf0));
  t.ambient = color(j, "ambient", Color::hex(0x5c6474));
  t.sun = color(j, "sun", Color::hex(0xfff2dc));
  t.ground = color(j, "ground", Color::hex(0x6a9a4a));
  t.roadSurface = color(j, "roadSurface", Color::hex(0x4a4d55));
  t.roadEdge = color(j, "roadEdge", Color::hex(0xf0f0f0));
  t.laneMark = color(j, "laneMark", Color::hex(0xf6d24a));
  t.shoulder = color(j, "shoulder", Color::hex(0x8a8a80));
  // The fallback is the value the new WorldTheme already holds, so the defaults of these four
  // fields live in the struct and not here.
  t.sunYaw = number(j, "sunYaw", t.sunYaw, "theme");
  t.sunPitch = number(j, "sunPitch", t.sunPitch, "theme");
  t.fogStart = number(j, "fogStart", t.fogStart, "theme");
  t.fogEnd = number(j, "fogEnd", t.fogEnd, "theme");
  t.seed = seed(j);
  if (j.contains("props")) {
    if (!j["props"].is_array()) throw Failure("World theme: props must be an array");
    for (std::size_t i = 0; i < j["props"].size(); ++i) {
      const json& p = j["props"][i];
      std::string where = "props[" + std::to_string(i) + "]";
      if (!p.is_object() || !p.contains("kind") || !p["kind"].is_string())
        throw Failure("World theme: {0} needs a kind", where);
      PropSet s;
      s.kind = p["kind"].get<std::string>();
      s.spacing = number(p, "spacing", s.spacing, where);
      // buildRoadsideProps steps by 0.7 to 1.3 times the spacing, so this lower limit keeps steps
      // at 1.4 or more and bounds the number of props.
      if (s.spacing < 2) throw Failure("World theme: {0}.spacing must be at least 2", where);
      s.minOffset = number(p, "minOffset", s.minOffset, where);
      s.maxOffset = number(p, "maxOffset", s.maxOffset, where);
      // Compared after the defaults are filled in, so a minOffset given alone fails too if it
      // exceeds the default maxOffset.
      if (s.maxOffset < s.minOffset) throw Failure("World theme: {0}.maxOffset is below minOffset", where);
      if (p.contains("colors")) {
        if (!p["colors"].is_array()) throw Failure("World theme: {0}.colors must be an array", where);
        // One bad entry rejects the whole theme. With no colours listed, the prop builders fall
        // back to their own.
        for (auto& c : p["colors"]) s.colors.push_back(parseColor(c, where + ".colors"));
      }
      t.props.push_back(std::move(s));
    }
  }
  return t;
}

// Index 2 reads "Worlds/World2". A missing asset and bad content both surface as Failure, which
// prebuildWorlds catches and buildWorldScene lets through.
WorldTheme loadWorldTheme(int buildIndex) {
  std::string path = "Worlds/World" + std::to_string(buildIndex);
  auto j = platform::Resources::loadJson(path);
  if (!j) throw Failure("World theme {0} is missing", path);
  return parseWorldTheme(*j);
}

}  // namespace roadvex::app
