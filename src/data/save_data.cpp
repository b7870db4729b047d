/*
 * Converts the save records to and from JSON objects. Writing fills an ordered_json, which keeps
 * the order of insertion, and a nested record is written into an object of its own. Reading goes
 * member by member through the helpers below, which leave the target alone when the key is absent
 * and throw SaveDataError when the value does not fit.
 */
#include "data/save_data.hpp"

#include <limits>

#include "platform/core/json_reader.hpp"

namespace Kelvaro::Roadvex {

namespace {

void readInt(const nlohmann::json& in, const char* key, std::int32_t& target) {
  auto it = in.find(key);
  if (it == in.end()) return;
  if (it->is_number_integer()) {
    // The library keeps non-negative and negative integers as different types, so each is compared
    // in its own 64-bit type before narrowing. Without the check 4294967295 would turn into -1;
    // here it falls through to the throw.
    if (it->is_number_unsigned()) {
      auto v = it->get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        target = static_cast<std::int32_t>(v);
        return;
      }
    } else {
      auto v = it->get<std::int64_t>();
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        target = static_cast<std::int32_t>(v);
        return;
      }
    }
  }
  throw SaveDataError("Member \"{0}\" is not a 32-bit integer: {1}", key, roadvex::platform::describeJson(*it));
}

void readString(const nlohmann::json& in, const char* key, std::string& target) {
  auto it = in.find(key);
  if (it == in.end()) return;
  // A null counts as an empty text, whereas readInt rejects a null.
  if (it->is_null()) {
    target.clear();
    return;
  }
  if (!it->is_string()) throw SaveDataError("Member \"{0}\" is not a string", key);
  target = it->get<std::string>();
}

void requireObject(const nlohmann::json& in, const char* what) {
  if (!in.is_object()) throw SaveDataError("{0} is not a JSON object", what);
}

}  // namespace

void SaveData::Upgrades::writeJson(nlohmann::ordered_json& out) const {
  out["speedLevel"] = speedLevel;
  out["damageLevel"] = damageLevel;
}

// A throw at a later member leaves the earlier ones already changed, so read into a fresh record
// and drop it on failure, as SaveHelper does.
void SaveData::Upgrades::readJson(const nlohmann::json& in) {
  requireObject(in, "Upgrades");
  readInt(in, "speedLevel", speedLevel);
  readInt(in, "damageLevel", damageLevel);
}

void SaveData::PlayerProgress::writeJson(nlohmann::ordered_json& out) const {
  out["level"] = level;
  out["lives"] = lives;
  out["coins"] = coins;
  nlohmann::ordered_json u = nlohmann::ordered_json::object();
  upgrades.writeJson(u);
  out["upgrades"] = std::move(u);
}

void SaveData::PlayerProgress::readJson(const nlohmann::json& in) {
  requireObject(in, "PlayerProgress");
  readInt(in, "level", level);
  readInt(in, "lives", lives);
  readInt(in, "coins", coins);
  // A null here is treated like a missing member and keeps the current upgrades.
  if (auto it = in.find("upgrades"); it != in.end() && !it->is_null()) upgrades.readJson(*it);
}

void SaveData::PlayerInfo::writeJson(nlohmann::ordered_json& out) const { out["userName"] = userName; }

void SaveData::PlayerInfo::readJson(const nlohmann::json& in) {
  requireObject(in, "PlayerInfo");
  readString(in, "userName", userName);
}

}  // namespace Kelvaro::Roadvex
