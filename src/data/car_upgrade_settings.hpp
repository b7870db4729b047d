#pragma once
// Prices and per-step gains of the two car upgrades (data asset "CarUpgradeSettings").
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace Kelvaro::Roadvex {

struct CarUpgradeSettings {
  std::int32_t UpgradeBaseCost = 1000;
  std::int32_t CostIncreasePerLevel = 500;
  float SpeedIncreasePerLevel = 0.05f;   // designers keep it within 0..0.2
  float DamageIncreasePerLevel = 0.05f;  // designers keep it within 0..0.2

  // Missing members keep their defaults; a member of the wrong type fails with a message naming it.
  static CarUpgradeSettings fromJson(const nlohmann::json& j);
  nlohmann::ordered_json toJson() const;
  // The data asset at `resourcePath`; null when there is none.
  static std::shared_ptr<CarUpgradeSettings> Load(const std::string& resourcePath = "CarUpgradeSettings");
};

}  // namespace Kelvaro::Roadvex
