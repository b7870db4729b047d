/*
 * Converts the car upgrade settings between their JSON asset and the struct. Load fetches the
 * asset and passes it to fromJson, which starts from the defaults and lets the two readers
 * overwrite the fields that are present. A reader throws before it writes its field, so bad data
 * yields no settings object at all.
 */
#include "data/car_upgrade_settings.hpp"

#include <cmath>
#include <limits>

#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;

namespace {

void readInt(const nlohmann::json& j, const char* key, std::int32_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // A whole number written as 1000.0 is stored as floating point and is rejected here.
  if (!it->is_number_integer()) throw Failure("CarUpgradeSettings: \"{0}\" must be an integer", key);
  // Unsigned values are compared as unsigned, because a huge one read as signed could wrap to a
  // negative number and pass the range test.
  const bool fits = it->is_number_unsigned()
                        ? it->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                        : (it->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                           it->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
  if (!fits) throw Failure("CarUpgradeSettings: \"{0}\" is out of range", key);
  out = static_cast<std::int32_t>(it->get<std::int64_t>());
}

void readFloat(const nlohmann::json& j, const char* key, float& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_number()) throw Failure("CarUpgradeSettings: \"{0}\" must be a number", key);
  float v = it->get<float>();
  // Checked after narrowing to float, so a value such as 1e39, finite as a double, is rejected
  // too.
  if (!std::isfinite(v)) throw Failure("CarUpgradeSettings: \"{0}\" must be finite", key);
  out = v;
}

}  // namespace

CarUpgradeSettings CarUpgradeSettings::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw Failure("CarUpgradeSettings: the asset must be a JSON object");
  CarUpgradeSettings s;
  readInt(j, "UpgradeBaseCost", s.UpgradeBaseCost);
  readInt(j, "CostIncreasePerLevel", s.CostIncreasePerLevel);
  readFloat(j, "SpeedIncreasePerLevel", s.SpeedIncreasePerLevel);
  readFloat(j, "DamageIncreasePerLevel", s.DamageIncreasePerLevel);
  return s;
}

nlohmann::ordered_json CarUpgradeSettings::toJson() const {
  nlohmann::ordered_json j;
  j["UpgradeBaseCost"] = UpgradeBaseCost;
  j["CostIncreasePerLevel"] = CostIncreasePerLevel;
  j["SpeedIncreasePerLevel"] = SpeedIncreasePerLevel;
  j["DamageIncreasePerLevel"] = DamageIncreasePerLevel;
  return j;
}

std::shared_ptr<CarUpgradeSettings> CarUpgradeSettings::Load(const std::string& resourcePath) {
  auto j = roadvex::platform::Resources::loadJson(resourcePath);
  // A missing asset gives null, while one with bad fields throws from fromJson, so callers must
  // handle both.
  if (!j) return nullptr;
  return std::make_shared<CarUpgradeSettings>(fromJson(*j));
}

}  // namespace Kelvaro::Roadvex
