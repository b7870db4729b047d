#pragma once
// Persistent key-value preferences (integers, floats, strings) kept in "preferences.json" in the
// data folder. Changes are held in memory until flush(), which replaces the file atomically.
// A key holds one type; reading it as another type yields the default.
#include <cstdint>
#include <string>
#include <string_view>

namespace roadvex::platform {

class Preferences {
 public:
  static std::int32_t getInt(const std::string& key, std::int32_t defaultValue = 0);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string getString(const std::string& key, const std::string& defaultValue = "");
  static void setInt(const std::string& key, std::int32_t value);
  static void setFloat(const std::string& key, float value);
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();

  // Writes pending changes to disk. Failures are logged, not thrown.
  static void flush();
  static bool dirty();
  // Forgets the in-memory copy; the next access reads the file of the current data folder.
  static void reload();
  // The store as if read from a file holding `text` (an unreadable text gives an empty store), and
  // the text flush() would write; no file is touched.
  static void loadText(std::string_view text);
  static std::string text();
  static constexpr const char* kFileName = "preferences.json";
};

}  // namespace roadvex::platform
