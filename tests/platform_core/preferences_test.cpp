#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/save_status.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::platform;

// Entries a getter could not return as stored (out of the 32-bit or float range, of another
// shape) are dropped on reading; the others keep their values and come back from what is written.
TEST(PreferencesTest, OutOfRangeEntriesAreDroppedAndTheRestRoundTrips) {
  Preferences::loadText(R"({"big": {"int": 99999999999}, "huge": {"float": 1e300}, "two": {"int": 1, "float": 2},
                            "n": {"int": -5}, "r": {"float": 0.25}, "s": {"string": "caf\u00e9"}})");
  EXPECT_EQ(Preferences::getInt("big", 7), 7);
  EXPECT_EQ(Preferences::getFloat("huge", 7.0f), 7.0f);
  EXPECT_FALSE(Preferences::hasKey("two"));
  Preferences::loadText(Preferences::text());
  EXPECT_EQ(Preferences::getInt("n"), -5);
  EXPECT_EQ(Preferences::getFloat("r"), 0.25f);
  EXPECT_EQ(Preferences::getString("s"), "caf\xC3\xA9");
  Preferences::loadText(std::string(100, '['));
  EXPECT_FALSE(Preferences::hasKey("n")) << "text nesting too deep reads as an empty store";
}

// A folder that cannot be written is logged once and tried again at most once a second.
TEST(PreferencesTest, FailedFlushesAreLoggedOnceAndRetriedOncePerSecond) {
  roadvex::testing::TempDir dir;
  dir.write("file", "x");
  DataFolder::set(dir / "file");
  Preferences::reload();
  SaveStatus::reset();
  std::vector<std::string> lines;
  int id = Log::addListener([&](LogLevel, const std::string& s) { lines.push_back(s); });
  Log::setEchoToStderr(false);
  for (int frame = 0; frame < 100; ++frame) {
    Preferences::setInt("score", frame);
    Preferences::flush();
  }
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Preferences::dirty());
  EXPECT_NE(SaveStatus::problem().find("preferences.json"), std::string::npos) << SaveStatus::problem();

  std::filesystem::remove(dir / "file");
  std::filesystem::create_directory(dir / "file");
  Preferences::flush();
  EXPECT_TRUE(Preferences::dirty()) << "the first retry waits for a second after the failure";
  std::this_thread::sleep_for(SaveStatus::kRetryInterval);
  Preferences::flush();
  EXPECT_FALSE(Preferences::dirty());
  Log::setEchoToStderr(true);
  Log::removeListener(id);
  EXPECT_EQ(SaveStatus::problem(), "");
  Preferences::reload();
  EXPECT_EQ(Preferences::getInt("score"), 99);
  DataFolder::set(dir.path());
}
