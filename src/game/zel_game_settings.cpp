/*
 * Turns the JSON of the settings asset into a list of typed properties. The manager loads the
 * asset on creation and hands it to fromJson, which reads each entry through the small typed
 * readers above it. Absent members keep their defaults, while a wrong type throws, and a single
 * bad entry abandons the whole list.
 */
#include "game/zel_game_settings.hpp"

#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "platform/core/resources.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;

namespace {

GamePropertyType readType(const nlohmann::json& v) {
  // The position in this table is the enumeration value, so the order must match GamePropertyType:
  // "list" at index 4 becomes list = 4.
  static constexpr const char* names[] = {"none", "color", "colorTexture", "colorTextureBump", "list", "toggle"};
  // Whole numbers only: 2 is accepted, but 2.0 is a floating-point value and ends at the throw, as
  // do 6 and an unknown name.
  if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n >= 0 && n <= 5) return static_cast<GamePropertyType>(n);
  } else if (v.is_string()) {
    for (int i = 0; i < 6; ++i)
      if (v.get<std::string>() == names[i]) return static_cast<GamePropertyType>(i);
  }
  throw Failure("ZelGameSettings: unknown property type {0}", roadvex::platform::describeJson(v));
}

roadvex::platform::Color readColor(const nlohmann::json& v) {
  auto num = [](const nlohmann::json& x) {
    if (!x.is_number()) throw Failure("ZelGameSettings: colour components must be numbers");
    return x.get<float>();
  };
  // Channels absent from an object stay 0, alpha included, so {"r":1} gives red with alpha 0.
  roadvex::platform::Color c{0, 0, 0, 0};
  if (v.is_array()) {
    if (v.size() != 4) throw Failure("ZelGameSettings: a colour needs four components");
    c = {num(v[0]), num(v[1]), num(v[2]), num(v[3])};
  } else if (v.is_object()) {
    // The contains test has to come first, because operator[] on a const JSON object requires the
    // key to exist.
    if (v.contains("r")) c.r = num(v["r"]);
    if (v.contains("g")) c.g = num(v["g"]);
    if (v.contains("b")) c.b = num(v["b"]);
    if (v.contains("a")) c.a = num(v["a"]);
  } else {
    throw Failure("ZelGameSettings: a colour must be an array or an object");
  }
  return c;
}

std::string readString(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  // An explicit null counts as absent here, unlike in readBool, where null is an error.
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) throw Failure("ZelGameSettings: \"{0}\" must be a string", key);
  return it->get<std::string>();
}

bool readBool(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return false;
  if (!it->is_boolean()) throw Failure("ZelGameSettings: \"{0}\" must be true or false", key);
  return it->get<bool>();
}

}  // namespace

ZelGameSettings ZelGameSettings::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw Failure("ZelGameSettings: the asset must be a JSON object");
  ZelGameSettings s;
  auto it = j.find("properties");
  if (it == j.end()) return s;
  if (!it->is_array()) throw Failure("ZelGameSettings: \"properties\" must be a list");
  for (const auto& p : *it) {
    if (!p.is_object()) throw Failure("ZelGameSettings: each property must be an object");
    ZelGameProperty prop;
    prop.name = readString(p, "name");
    // Only a missing key keeps the default; a null type or colour reaches its reader and throws.
    if (auto t = p.find("type"); t != p.end()) prop.type = readType(*t);
    if (auto c = p.find("color"); c != p.end()) prop.color = readColor(*c);
    prop.path = readString(p, "path");
    prop.alternative = readBool(p, "alternative");
    prop.flipped = readBool(p, "flipped");
    s.properties.push_back(std::move(prop));
  }
  return s;
}

void ZelGameSettingsManager::onCreate() {
  // A missing asset leaves gameSettings empty, whereas a malformed one lets the Failure from
  // fromJson leave onCreate.
  if (auto j = roadvex::platform::Resources::loadJson(kResourcePath)) gameSettings = ZelGameSettings::fromJson(*j);
}

}  // namespace Kelvaro::Roadvex
