#pragma once
// Typed records in JSON save files in the persistent data folder: <data folder>/<FileNames name>.json.
// A record type R provides `void writeJson(nlohmann::ordered_json&) const` and
// `void readJson(const nlohmann::json&)`. Files are written compactly and replaced atomically.
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "data/save_data.hpp"
#include "platform/core/failure.hpp"

namespace Kelvaro::Roadvex {

class SaveHelper {
 public:
  enum class FileNames : std::int32_t { PlayerProgress = 0, PlayerInfo = 1 };

  // "PlayerProgress", "PlayerInfo"; fails for a value outside the enumeration.
  static std::string FileName(FileNames fileName);
  static std::filesystem::path FilePath(FileNames fileName);

  template <class T>
  static T TryGetNewInstanceOfType() {
    if constexpr (std::is_default_constructible_v<T>) {
      return T();
    } else {
      throw roadvex::platform::Failure("Type T must have a parameterless constructor.");
    }
  }

  // Reads the file (creating it with a new record's JSON first when it is missing) into a fresh T.
  // Text that is not a valid record throws SaveDataError and leaves the file as it is.
  template <class T>
  static T GetSaveData(FileNames fileName) {
    T record = TryGetNewInstanceOfType<T>();
    auto path = FilePath(fileName);
    if (!std::filesystem::exists(path)) writeText(path, toJson(record));
    auto parsed = parseFile(path);
    try {
      record.readJson(parsed);
    } catch (const SaveDataError& e) {
      throw SaveDataError("Save file {0} is not a valid record: {1}", path.string(), e.what());
    }
    return record;
  }

  // Replaces the whole file with the JSON of `data`.
  template <class T>
  static void SetSaveData(const T& data, FileNames fileName) {
    writeText(FilePath(fileName), toJson(data));
  }

  // Rewrites an existing file with a new record; a missing file stays missing.
  template <class T>
  static void ClearSaveData(FileNames fileName) {
    T record = TryGetNewInstanceOfType<T>();
    auto path = FilePath(fileName);
    if (std::filesystem::exists(path)) writeText(path, toJson(record));
  }

  // Compact JSON, members in declaration order.
  template <class T>
  static std::string toJson(const T& data) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    data.writeJson(j);
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }

  // Parses a record from text; throws SaveDataError when the text is not a valid record.
  template <class T>
  static T fromJson(const std::string& text) {
    T record = TryGetNewInstanceOfType<T>();
    record.readJson(parseText(text, "text"));
    return record;
  }

 private:
  static void writeText(const std::filesystem::path& path, const std::string& text);
  static nlohmann::json parseFile(const std::filesystem::path& path);
  static nlohmann::json parseText(const std::string& text, const std::string& where);
};

}  // namespace Kelvaro::Roadvex
