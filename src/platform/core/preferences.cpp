/*
 * Keeps typed settings in one in-memory JSON object, loaded from the preferences file on first
 * access. Getters look up an entry by key and type, while setters and deletions change only memory
 * and raise a dirty flag. flush() writes the whole object when that flag is set and a retry is
 * allowed. Text that does not parse to a JSON object leaves the store empty, so getters return
 * their defaults.
 */
#include "platform/core/preferences.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <optional>

#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/json_reader.hpp"
#include "platform/core/log.hpp"
#include "platform/core/save_status.hpp"

namespace roadvex::platform {
namespace {
using nlohmann::json;

// Stored as {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}.
struct Store {
  // Empty means not loaded yet, which differs from a loaded store without entries.
  std::optional<json> values;
  bool dirty = false;
};
Store& store() {
  static Store s;
  return s;
}

std::filesystem::path filePath() { return DataFolder::path() / Preferences::kFileName; }

// An entry as written by put(), with a value its getter can return unchanged.
bool validEntry(const json& entry) {
  // Exactly one type per key, so an entry holding both "int" and "float" is rejected.
  if (!entry.is_object() || entry.size() != 1) return false;
  const auto first = entry.begin();
  const std::string& type = first.key();
  const json& value = first.value();
  if (type == "int") {
    // Tested first because is_number_integer() is also true for unsigned values, and one above the
    // signed 64-bit range would turn negative in the conversion below.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT32_MAX;
    if (!value.is_number_integer()) return false;
    const auto v = value.get<std::int64_t>();
    return v >= INT32_MIN && v <= INT32_MAX;
  }
  if (type == "float") {
    if (!value.is_number()) return false;
    const auto v = value.get<double>();
    // Checked as a double before narrowing: 1e39 is finite here but does not fit a float.
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
  }
  return type == "string" && value.is_string();
}

void moveAside(const std::string& reason) {
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  auto aside = filePath();
  aside += ".corrupt-" + std::to_string(stamp);
  std::error_code ec;
  std::filesystem::rename(filePath(), aside, ec);
  Log::warning(reason + "; moved aside as " + aside.filename().string() + ", starting with defaults");
}

json& values() {
  Store& s = store();
  if (s.values) return *s.values;
  // Set before reading, so every early return leaves a usable empty store and the file is not read
  // again until reload().
  s.values = json::object();
  auto text = readWholeFile(filePath());
  if (!text) return *s.values;
  json parsed;
  try {
    parsed = parseJson(*text, "Preferences file " + filePath().string());
  } catch (const JsonError& e) {
    moveAside(e.what());
    return *s.values;
  }
  if (!parsed.is_object()) {
    moveAside("Preferences file " + filePath().string() + " does not hold a JSON object");
    return *s.values;
  }
  // Entries of an unknown shape or out of their type's range are dropped one by one.
  for (auto& [key, entry] : parsed.items())
    if (validEntry(entry)) (*s.values)[key] = std::move(entry);
  return *s.values;
}

const json* entryOf(const std::string& key, const char* type) {
  json& v = values();
  auto it = v.find(key);
  // An entry of another type gives null, and the getter returns its default.
  if (it == v.end() || !it->contains(type)) return nullptr;
  return &(*it)[type];
}

void put(const std::string& key, const char* type, json value) {
  json entry = json::object();
  entry[type] = std::move(value);
  // Replaces the whole entry: setInt after setString on one key leaves only the integer.
  values()[key] = std::move(entry);
  store().dirty = true;
}
}  // namespace

std::int32_t Preferences::getInt(const std::string& key, std::int32_t defaultValue) {
  const json* e = entryOf(key, "int");
  return e ? e->get<std::int32_t>() : defaultValue;
}

float Preferences::getFloat(const std::string& key, float defaultValue) {
  const json* e = entryOf(key, "float");
  return e ? e->get<float>() : defaultValue;
}

std::string Preferences::getString(const std::string& key, const std::string& defaultValue) {
  const json* e = entryOf(key, "string");
  return e ? e->get<std::string>() : defaultValue;
}

void Preferences::setInt(const std::string& key, std::int32_t value) { put(key, "int", value); }
void Preferences::setFloat(const std::string& key, float value) { put(key, "float", value); }
void Preferences::setString(const std::string& key, const std::string& value) { put(key, "string", value); }

bool Preferences::hasKey(const std::string& key) { return values().contains(key); }

void Preferences::deleteKey(const std::string& key) {
  // Removing an absent key leaves the flag alone and causes no write.
  if (values().erase(key) > 0) store().dirty = true;
}

void Preferences::deleteAll() {
  values() = json::object();
  store().dirty = true;
}

bool Preferences::dirty() { return store().dirty; }

void Preferences::flush() {
  Store& s = store();
  if (!s.dirty || !s.values) return;
  const auto file = filePath();
  // A folder that cannot be written is tried again once a second, not on every frame.
  if (!SaveStatus::mayRetry(file)) return;
  try {
    // The replace handler substitutes invalid UTF-8 in strings; the default one would throw and
    // block the save.
    writeFileAtomically(file, s.values->dump(1, ' ', false, json::error_handler_t::replace));
    // Cleared only after the write succeeded, so a failed save stays pending for a later flush().
    s.dirty = false;
    SaveStatus::succeeded(file);
  } catch (const std::exception& e) {
    SaveStatus::failed(file, e.what());
  }
}

// Discards unflushed changes together with the dirty flag.
void Preferences::reload() { store() = Store{}; }

}  // namespace roadvex::platform
