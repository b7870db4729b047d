#include "platform/core/preferences.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"

namespace roadvex::platform {
namespace {
using nlohmann::json;

// Stored as {"key": {"int": 3}, "other": {"float": 0.5}, "name": {"string": "x"}}.
struct Store {
  std::optional<json> values;
  bool dirty = false;
};
Store& store() {
  static Store s;
  return s;
}

std::filesystem::path filePath() { return DataFolder::path() / Preferences::kFileName; }

json& values() {
  Store& s = store();
  if (!s.values) {
    s.values = json::object();
    if (auto text = readWholeFile(filePath())) {
      json parsed = json::parse(*text, nullptr, false);
      if (parsed.is_object()) {
        for (auto& [key, entry] : parsed.items()) {
          if (entry.is_object() && entry.size() == 1) {
            if ((entry.contains("int") && entry["int"].is_number_integer()) ||
                (entry.contains("float") && entry["float"].is_number()) ||
                (entry.contains("string") && entry["string"].is_string()))
              (*s.values)[key] = entry;
          }
        }
      } else {
        auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
        auto aside = filePath();
        aside += ".corrupt-" + std::to_string(stamp);
        std::error_code ec;
        std::filesystem::rename(filePath(), aside, ec);
        Log::warning("Preferences file " + filePath().string() + " is not valid JSON; moved aside as " +
                     aside.filename().string() + ", starting with defaults");
      }
    }
  }
  return *s.values;
}

const json* entryOf(const std::string& key, const char* type) {
  json& v = values();
  auto it = v.find(key);
  if (it == v.end() || !it->contains(type)) return nullptr;
  return &(*it)[type];
}

void put(const std::string& key, const char* type, json value) {
  json entry = json::object();
  entry[type] = std::move(value);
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
  try {
    writeFileAtomically(filePath(), s.values->dump(1));
    s.dirty = false;
  } catch (const std::exception& e) {
    Log::error(e.what());
  }
}

void Preferences::reload() { store() = Store{}; }

}  // namespace roadvex::platform
