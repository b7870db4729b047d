/*
 * Turns the theme asset's JSON into a ThemePack. Load fetches the JSON and hands it to Parse,
 * which fills one Theme per list entry through two small field readers. Both readers share one
 * rule: an absent key keeps the fallback, while a present key of the wrong kind throws a Failure
 * built from the caller's location text. The first bad entry ends the parse, so callers get a
 * whole pack or an exception.
 */
#include "presentation/theme_pack.hpp"

#include "platform/core/failure.hpp"
#include "platform/core/html_color.hpp"
#include "platform/core/resources.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::Failure;
using nlohmann::json;

namespace {
// An explicit null counts as present: it is not a string, so it throws instead of taking the
// fallback.
Color colorField(const json& j, const char* key, Color fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (v.is_string())
    if (auto c = roadvex::platform::parseHtmlColor(v.get<std::string>())) return *c;
  throw Failure("ThemePack: {0}.{1} is not a colour like \"#RRGGBB\"", where, key);
}

// The JSON library converts between number kinds, so 2.7 read as an int gives 2 without an error;
// a text where a number is expected throws and is rethrown as Failure.
template <class T>
T field(const json& j, const char* key, T fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  try {
    return j[key].get<T>();
  } catch (const json::exception&) {
    throw Failure("ThemePack: {0}.{1} has the wrong type", where, key);
  }
}
}  // namespace

ThemePack ThemePack::Parse(const json& j) {
  if (!j.is_object()) throw Failure("ThemePack: the asset is not an object");
  ThemePack pack;
  pack.title = field<std::string>(j, "title", "", "ThemePack");
  // A pack without the list is valid and comes back with its title and no themes.
  if (!j.contains("themeList")) return pack;
  if (!j["themeList"].is_array()) throw Failure("ThemePack: themeList is not a list");
  int n = 0;
  for (const json& t : j["themeList"]) {
    // Counts from 0, so a bad second entry is reported as themeList[1].
    const std::string where = "themeList[" + std::to_string(n++) + "]";
    if (!t.is_object()) throw Failure("ThemePack: {0} is not an object", where);
    Theme theme;
    theme.title = field<std::string>(t, "title", "", where);
    theme.index = field<int>(t, "index", 0, where);
    // Passing the field's current value as the fallback keeps the defaults in the Theme struct
    // alone.
    theme.sandColor = colorField(t, "sandColor", theme.sandColor, where);
    theme.backgroundColor1 = colorField(t, "backgroundColor1", theme.backgroundColor1, where);
    theme.backgroundColor2 = colorField(t, "backgroundColor2", theme.backgroundColor2, where);
    theme.lightColor = colorField(t, "lightColor", theme.lightColor, where);
    theme.isCold = field<bool>(t, "isCold", false, where);
    theme.isConvex = field<bool>(t, "isConvex", false, where);
    theme.path = field<std::string>(t, "path", "", where);
    theme.frameColor = colorField(t, "frameColor", theme.frameColor, where);
    theme.textColor = colorField(t, "textColor", theme.textColor, where);
    theme.buttonColor = colorField(t, "buttonColor", theme.buttonColor, where);
    theme.pathColor = colorField(t, "pathColor", theme.pathColor, where);
    theme.fogColor = colorField(t, "fogColor", theme.fogColor, where);
    theme.sagaSandColor = colorField(t, "sagaSandColor", theme.sagaSandColor, where);
    theme.illPath = field<std::string>(t, "illPath", "", where);
    pack.themeList.push_back(std::move(theme));
  }
  return pack;
}

ThemePack ThemePack::Load() {
  auto j = roadvex::platform::Resources::loadJson(kResourcePath);
  if (!j) throw Failure("The data asset {0} is missing", kResourcePath);
  return Parse(*j);
}

}  // namespace Kelvaro::Roadvex
