#pragma once
// The records kept in save files. Each writes its members in declaration order (the order of the
// file) and reads members in any order, ignoring unknown ones; a missing member keeps the value of a
// new record. A member of the wrong type or out of range makes the read fail with SaveDataError.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/failure.hpp"

namespace Kelvaro::Roadvex {

// A save file's text is not a valid record.
class SaveDataError : public roadvex::platform::Failure {
 public:
  using Failure::Failure;
};

struct SaveData {
  struct Upgrades {
    std::int32_t speedLevel = 0;
    std::int32_t damageLevel = 0;

    void writeJson(nlohmann::ordered_json& out) const;
    void readJson(const nlohmann::json& in);
    bool operator==(const Upgrades&) const = default;
  };

  struct PlayerProgress {
    std::int32_t level = 1;
    std::int32_t lives = 0;
    std::int32_t coins = 0;
    Upgrades upgrades;

    void writeJson(nlohmann::ordered_json& out) const;
    void readJson(const nlohmann::json& in);
    bool operator==(const PlayerProgress&) const = default;
  };

  struct PlayerInfo {
    std::string userName;

    void writeJson(nlohmann::ordered_json& out) const;
    void readJson(const nlohmann::json& in);
    bool operator==(const PlayerInfo&) const = default;
  };
};

}  // namespace Kelvaro::Roadvex
