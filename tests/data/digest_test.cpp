/*
 * Checks three small data types by their exact results: the MD5 text of known inputs, the text
 * form of a level record, and the upgrade settings read from an asset or from JSON. The settings
 * test first points the process-wide resource root at the source assets, which the loads after it
 * depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/car_upgrade_settings.hpp"
#include "data/level_stats.hpp"
#include "data/md5_tool.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;

TEST(MD5ToolTest, Rfc1321SuiteAndUtf8Text) {
  // The split literal keeps the "e" out of the hex escape before it, which would otherwise take it
  // as one more digit.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"Gr\xC3\xBC\xC3\x9F" "e, \xE4\xB8\x96\xE7\x95\x8C", "3f09d838cd485bfad6c29ac11286f1ac"},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "8a669e9418750c81ab90ae159a8ec410"},
  };
  for (auto [text, digest] : cases) EXPECT_EQ(MD5Tool::md5(text), digest) << text;
  // The explicit length keeps the zero byte inside the string. Only the length of the digest is
  // checked: 16 bytes as 32 hex digits.
  EXPECT_EQ(MD5Tool::md5(std::string("a\0b", 3)).size(), 32u);
}

TEST(LevelStatsTest, TextFormHasNoCommaBeforeSolved) {
  LevelStats s;
  EXPECT_EQ(s.ToString(), "[Level: Id=0, unlocked=0 solved=0 ]");
  s.level_id = 4;
  s.unlocked = 1;
  s.stars = 3;
  // The stars set above do not appear in the text.
  EXPECT_EQ(s.ToString(), "[Level: Id=4, unlocked=1 solved=0 ]");
}

TEST(CarUpgradeSettingsTest, ShippedAssetAndPartialAndBadAssets) {
  roadvex::platform::Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  // The cache outlives a test, so it is emptied in case an asset was loaded under another root.
  roadvex::platform::Resources::clearCache();
  auto shipped = CarUpgradeSettings::Load();
  ASSERT_TRUE(shipped);
  // The shipped prices and gains are tuned from the autoplay soak (see the README).
  EXPECT_EQ(shipped->UpgradeBaseCost, 500);
  EXPECT_EQ(shipped->CostIncreasePerLevel, 100);
  EXPECT_EQ(shipped->SpeedIncreasePerLevel, 0.3f);
  EXPECT_EQ(shipped->DamageIncreasePerLevel, 0.2f);
  EXPECT_FALSE(CarUpgradeSettings::Load("NoSuchAsset"));

  auto partial = CarUpgradeSettings::fromJson(nlohmann::json::parse(R"({"UpgradeBaseCost":250})"));
  EXPECT_EQ(partial.UpgradeBaseCost, 250);
  // A missing member keeps the type's own default of 500, which differs from the 100 in the
  // shipped asset.
  EXPECT_EQ(partial.CostIncreasePerLevel, 500);
  // In order: text for a number, a fraction for a whole number, a boolean for a number, a value
  // above the 32-bit limit of 2147483647, and an array where an object is needed.
  for (const char* bad : {R"({"UpgradeBaseCost":"x"})", R"({"CostIncreasePerLevel":1.5})",
                          R"({"SpeedIncreasePerLevel":true})", R"({"UpgradeBaseCost":3000000000})", "[]"})
    EXPECT_THROW(CarUpgradeSettings::fromJson(nlohmann::json::parse(bad)), roadvex::platform::Failure) << bad;
}
