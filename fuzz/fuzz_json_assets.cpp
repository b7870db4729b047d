// Data-asset readers: the first byte picks the kind of asset, the rest is its file. Any bytes either
// read or fail with a Failure (JsonError for text that is not JSON or nests too deep) or, from the
// readers that take members with the library's typed getters, its type error; the engine reports
// both alike.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/scenes/world_theme.hpp"
#include "data/car_upgrade_settings.hpp"
#include "game/level_layouts.hpp"
#include "game/zel_game_settings.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "vehicles/vehicle_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const nlohmann::json j = roadvex::platform::parseJson(text, "Asset");
    switch (data[0] % 6) {
      case 0: (void)CarUpgradeSettings::fromJson(j); break;
      case 1: (void)ZelGameSettings::fromJson(j); break;
      case 2: (void)LevelSOGrid::fromJson(j); break;
      case 3: (void)LevelSOSections::fromJson(j); break;
      case 4: (void)roadvex::app::parseWorldTheme(j); break;
      default: (void)VehicleSettings::FromJson(j); break;
    }
  } catch (const roadvex::platform::Failure& e) {
    if (std::string(e.what()).size() > 1000) __builtin_trap();  // error texts stay short
  } catch (const nlohmann::json::type_error&) {
  }
  return 0;
}
