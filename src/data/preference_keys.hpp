#pragma once
// Every key the game keeps in the persistent preferences. Integers are 32-bit, floats 32-bit, flags
// are integers 1 or 0. Admin settings store three keys per setting: its name plus one of the
// suffixes below.
namespace Kelvaro::Roadvex {

struct PreferenceKeys {
  // Player data store.
  static constexpr const char* score = "score";                  // int, default 0
  static constexpr const char* totalCoins = "total_coins";       // int, default 0
  static constexpr const char* successRatio = "successRatio";    // float, default 0.5
  static constexpr const char* username = "username";            // string, default empty
  // Settings screen switches.
  static constexpr const char* soundOn = "soundOn";              // flag, default 1
  static constexpr const char* musicOn = "musicOn";              // flag, default 1
  static constexpr const char* vibrateOn = "vibrateOn";          // flag, default 1
  // Frame-rate and quality governor.
  static constexpr const char* quality = "quality";              // int 0 (best) .. 2, default 0
  static constexpr const char* showFps = "show_fps_2021";        // flag, default 0
  // Analytics counters.
  static constexpr const char* lastDay = "lastDay";              // int, default today
  static constexpr const char* installDay = "installDay";        // int, default today
  static constexpr const char* firstAppVersion = "first_app_version";  // string
  static constexpr const char* gameNumber = "gameNumber";        // int, default 0
  static constexpr const char* adNumber = "adNumber";            // int, default 0
  static constexpr const char* rvNumber = "rvNumber";            // int, default 0
  // Localization.
  static constexpr const char* lastAppVersion = "last_app_version";  // string, default running version
  static constexpr const char* languageTest = "language_test";   // string
  static constexpr const char* gdpr = "GDPR";                    // int
  // Admin setting suffixes: name + suffix.
  static constexpr const char* changedSuffix = "Changed";        // flag, default 0
  static constexpr const char* indexSuffix = "Index";            // int, default 0
  static constexpr const char* colorSuffix = "Color";            // string, default empty
};

}  // namespace Kelvaro::Roadvex
