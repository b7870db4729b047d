/*
 * Checks how progress and player info are stored as JSON files, on two levels. SaveHelper reads
 * and writes one file at a time and throws on text it cannot use, leaving that file alone.
 * ZelPlayerData sits above it: it keeps one record in memory, moves an unreadable file aside,
 * groups changes into batches and retries failed writes. Each test works in its own folder and
 * compares file contents byte for byte, so key order and spacing matter.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "data/save_helper.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/log.hpp"
#include "platform/core/save_status.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Failure;
using roadvex::platform::Log;
using roadvex::platform::LogLevel;
using F = SaveHelper::FileNames;
namespace fs = std::filesystem;

namespace {

// The exact bytes of a new record. A new member or a changed default in PlayerProgress has to be
// repeated here.
constexpr const char* kNewProgress = R"({"level":1,"lives":0,"coins":0,"upgrades":{"speedLevel":0,"damageLevel":0}})";

class SaveFilesTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  void SetUp() override { dir.useAsDataFolder(); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, and the tests compare names by position.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Collects log lines for the lifetime of the object.
struct LogCapture {
  // Must stay declared before id: members are built in this order, and the listener registered
  // while id is set appends to this list.
  std::vector<std::string> lines;
  int id;
  // The listener keeps a pointer to this object, so a capture must not be copied or moved while it
  // is registered.
  LogCapture() : id(Log::addListener([this](LogLevel, const std::string& s) { lines.push_back(s); })) {
    Log::setEchoToStderr(false);
  }
  ~LogCapture() {
    Log::removeListener(id);
    Log::setEchoToStderr(true);
  }
};

// Has the JSON functions a record needs but no default constructor. It still has to compile with
// SaveHelper, because the tests expect a Failure at run time.
struct NoDefaultRecord {
  explicit NoDefaultRecord(int) {}
  void writeJson(nlohmann::ordered_json&) const {}
  void readJson(const nlohmann::json&) {}
};

}  // namespace

TEST_F(SaveFilesTest, MissingFilesAreCreatedWithTheNewRecordText) {
  auto progress = SaveHelper::GetSaveData<SaveData::PlayerProgress>(F::PlayerProgress);
  EXPECT_EQ(progress, SaveData::PlayerProgress{});
  EXPECT_EQ(dir.read("PlayerProgress.json"), kNewProgress);

  auto info = SaveHelper::GetSaveData<SaveData::PlayerInfo>(F::PlayerInfo);
  EXPECT_EQ(info.userName, "");
  // Reading a missing file writes it as well, with the members at their defaults.
  EXPECT_EQ(dir.read("PlayerInfo.json"), R"({"userName":""})");
}

TEST_F(SaveFilesTest, WritesMembersInDeclarationOrderCompactly) {
  SaveData::PlayerProgress p;
  p.level = 7;
  // Negative lives and the largest 32-bit coin count are stored as given; this level does no
  // clamping.
  p.lives = -2;
  p.coins = 2147483647;
  p.upgrades = {3, 12};
  SaveHelper::SetSaveData(p, F::PlayerProgress);
  EXPECT_EQ(dir.read("PlayerProgress.json"),
            R"({"level":7,"lives":-2,"coins":2147483647,"upgrades":{"speedLevel":3,"damageLevel":12}})");
  EXPECT_EQ(SaveHelper::GetSaveData<SaveData::PlayerProgress>(F::PlayerProgress), p);

  SaveHelper::SetSaveData(SaveData::PlayerInfo{"Zoë \"Z\""}, F::PlayerInfo);
  EXPECT_EQ(dir.read("PlayerInfo.json"), "{\"userName\":\"Zo\xC3\xAB \\\"Z\\\"\"}");
}

TEST_F(SaveFilesTest, ReadsAnyOrderIgnoresUnknownAndKeepsDefaultsForMissing) {
  struct Case {
    const char* text;
    SaveData::PlayerProgress expected;
  };
  // Expected values are level, lives, coins and then the two upgrade levels. A missing level
  // becomes 1 and other missing numbers 0; a null for upgrades counts as missing, whereas a number
  // there is an error in the next test.
  const Case cases[] = {
      {R"({"coins":50})", {1, 0, 50, {0, 0}}},
      {R"({"upgrades":{"damageLevel":2},"extra":[1,2],"level":4})", {4, 0, 0, {0, 2}}},
      {R"({"lives":3,"coins":-10,"level":2,"upgrades":null})", {2, 3, -10, {0, 0}}},
      {"{}", {}},
  };
  for (const auto& c : cases) {
    dir.write("PlayerProgress.json", c.text);
    EXPECT_EQ(SaveHelper::GetSaveData<SaveData::PlayerProgress>(F::PlayerProgress), c.expected) << c.text;
    EXPECT_EQ(dir.read("PlayerProgress.json"), c.text) << "reading never rewrites the file";
  }
}

TEST_F(SaveFilesTest, InvalidTextFailsAndLeavesTheFileAlone) {
  // Broken syntax, an array, text for a number, a number for an object and an empty file. The coin
  // value is 2^32, which would turn into 0 if it were cut to 32 bits instead of being refused.
  const char* bad[] = {"{not json", "[1,2]", R"({"level":"3"})", R"({"coins":4294967296})", R"({"upgrades":5})", ""};
  for (const char* text : bad) {
    dir.write("PlayerProgress.json", text);
    EXPECT_THROW(SaveHelper::GetSaveData<SaveData::PlayerProgress>(F::PlayerProgress), SaveDataError) << text;
    EXPECT_EQ(dir.read("PlayerProgress.json"), text);
  }
}

TEST_F(SaveFilesTest, ClearRewritesExistingFilesOnly) {
  SaveHelper::ClearSaveData<SaveData::PlayerProgress>(F::PlayerProgress);
  // Clearing a file that does not exist must not create it, unlike reading one.
  EXPECT_TRUE(files().empty());

  dir.write("PlayerProgress.json", R"({"level":9,"coins":5})");
  SaveHelper::ClearSaveData<SaveData::PlayerProgress>(F::PlayerProgress);
  EXPECT_EQ(dir.read("PlayerProgress.json"), kNewProgress);
}

TEST_F(SaveFilesTest, RecordWithoutParameterlessConstructorFailsBeforeTouchingFiles) {
  try {
    SaveHelper::GetSaveData<NoDefaultRecord>(F::PlayerInfo);
    FAIL() << "expected a failure";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "Type T must have a parameterless constructor.");
  }
  EXPECT_THROW(SaveHelper::ClearSaveData<NoDefaultRecord>(F::PlayerInfo), Failure);
  // Both calls fail before any file is made; a read that got further would have left a new
  // PlayerInfo.json.
  EXPECT_TRUE(files().empty());
  // A value outside the listed names is refused and does not yield some default file name.
  EXPECT_THROW(SaveHelper::FileName(static_cast<F>(5)), Failure);
}

TEST_F(SaveFilesTest, AnInterruptedWriteLeavesTheOldFileIntact) {
  SaveData::PlayerProgress old;
  old.coins = 5;
  SaveHelper::SetSaveData(old, F::PlayerProgress);
  const std::string before = dir.read("PlayerProgress.json");

  // Limit the size of any file this process writes: the temporary file fills up mid-write, as on
  // a full disk, so the rename never happens.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. A process may raise it again up to the hard limit, but without
  // privileges it could not undo a lowered hard limit. Sixteen bytes is less than the record
  // needs.
  small.rlim_cur = 16;
  // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal would end
  // the test process.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SaveData::PlayerProgress next;
  next.coins = 123456;
  EXPECT_THROW(SaveHelper::SetSaveData(next, F::PlayerProgress), Failure);
  // The limit covers the whole process, so it is lifted before the checks below and before later
  // tests write anything.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(dir.read("PlayerProgress.json"), before);
  EXPECT_EQ(files(), std::vector<std::string>{"PlayerProgress.json"}) << "no temporary file is left behind";
  // Reading through ZelPlayerData shows that the old file is still usable and not just present.
  EXPECT_EQ(ZelPlayerData::coins(), 5);
}

TEST_F(SaveFilesTest, CorruptProgressIsMovedAsideWithOneLogLineAndPlayGoesOn) {
  const char* bad[] = {"{\"level\":3,\"coi", R"({"level":[1]})"};
  for (const char* text : bad) {
    // Both texts share one folder, so the files of the first round are cleared to keep the count
    // below at two.
    for (auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    dir.write("PlayerProgress.json", text);
    // Drops the record kept in memory from the round before; otherwise level() would answer
    // without opening the file.
    ZelPlayerData::ReloadProgress();
    // The capture starts after the reload and still sees the message, so the file is read at the
    // first access and not by ReloadProgress itself.
    LogCapture log;
    EXPECT_EQ(ZelPlayerData::level(), 1) << text;
    // Has to stop the test on failure, since the next lines index the first entry.
    ASSERT_EQ(log.lines.size(), 1u) << text;
    EXPECT_NE(log.lines[0].find("PlayerProgress.json"), std::string::npos);
    EXPECT_NE(log.lines[0].find(".corrupt-"), std::string::npos);
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos);

    auto names = files();
    ASSERT_EQ(names.size(), 2u);
    // The plain name sorts first because it is a prefix of the name of the file moved aside.
    EXPECT_EQ(names[0], "PlayerProgress.json");
    EXPECT_EQ(names[1].rfind("PlayerProgress.json.corrupt-", 0), 0u) << names[1];
    EXPECT_EQ(dir.read(names[1]), text) << "the unreadable bytes are kept";
    EXPECT_EQ(dir.read("PlayerProgress.json"), kNewProgress);

    ZelPlayerData::setLevel(2);  // play goes on with the new record
    EXPECT_EQ(ZelPlayerData::level(), 2);
    // Later reads and writes add no further message.
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(SaveFilesTest, EveryTruncationOfAFileEitherReadsOrFailsCleanly) {
  const std::string full = R"({"level":12,"lives":0,"coins":345,"upgrades":{"speedLevel":2,"damageLevel":1}})";
  int parsed = 0;
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string text = full.substr(0, n);
    // Only SaveDataError is caught. Any other exception from a cut-off text escapes and fails the
    // test.
    try {
      auto p = SaveHelper::fromJson<SaveData::PlayerProgress>(text);
      ++parsed;
      EXPECT_EQ(n, full.size()) << "only the whole text is a complete object";
      EXPECT_EQ(p.coins, 345);
    } catch (const SaveDataError&) {
    }
  }
  // Without this count the test would also pass if even the full text were refused.
  EXPECT_EQ(parsed, 1);
}

// The record is read once and kept: later reads do not see the file, so a huge or slow file costs
// one read per run, not one per access.
TEST_F(SaveFilesTest, TheRecordIsReadOnceAndWrittenOnChange) {
  dir.write("PlayerProgress.json", R"({"level":4,"coins":90})");
  EXPECT_EQ(ZelPlayerData::coins(), 90);
  // The file is spoiled behind the back of the loaded record, so a second read would show up as a
  // changed level or balance.
  dir.write("PlayerProgress.json", "garbage");
  EXPECT_EQ(ZelPlayerData::level(), 4);
  EXPECT_EQ(ZelPlayerData::coins(), 90);
  // The setter writes the whole record from memory: level 4 survives although the file no longer
  // held it.
  ZelPlayerData::setCoins(95);
  EXPECT_EQ(dir.read("PlayerProgress.json"),
            R"({"level":4,"lives":0,"coins":95,"upgrades":{"speedLevel":0,"damageLevel":0}})");
}

TEST_F(SaveFilesTest, OversizedOrNegativeValuesAreHandledOnLoad) {
  // Over the size limit: moved aside unread, like any unreadable record.
  std::string huge = R"({"coins":5,"pad":")" + std::string(ZelPlayerData::kMaxProgressFileBytes, 'x') + "\"}";
  dir.write("PlayerProgress.json", huge);
  LogCapture log;
  // The text is valid JSON with 5 coins, but its size alone rules it out, so the balance is that
  // of a new record.
  EXPECT_EQ(ZelPlayerData::coins(), 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("bytes"), std::string::npos) << log.lines[0];
  EXPECT_EQ(files().size(), 2u);
  // A negative balance from an edited file reads as 0.
  dir.write("PlayerProgress.json", R"({"level":3,"coins":-500})");
  // The new record from the step above is still in memory, so the edited file has to be loaded
  // explicitly.
  ZelPlayerData::ReloadProgress();
  EXPECT_EQ(ZelPlayerData::coins(), 0);
  // The level is kept: a negative balance is corrected on its own, while a level below 1 discards
  // the whole record.
  EXPECT_EQ(ZelPlayerData::level(), 3);
}

// A purchase or a level end changes the record several times; inside a batch they reach the file as
// one replacement when the batch closes.
TEST_F(SaveFilesTest, ChangesInsideABatchAreOneSave) {
  // No batch is open yet, so this is saved at once and gives the text to compare with.
  ZelPlayerData::setCoins(3000);
  const std::string before = dir.read("PlayerProgress.json");
  {
    ZelPlayerData::SaveBatch outer;
    ZelPlayerData::setCoins(2000);
    {
      // Closing the inner batch must not save; only the end of the outermost one does.
      ZelPlayerData::SaveBatch inner;
      // This is a copy that already holds the 2000 coins. Changing it has no effect on the record
      // until it is set back.
      auto p = ZelPlayerData::PlayerProgress();
      p.upgrades.speedLevel = 1;
      ZelPlayerData::setPlayerProgress(p);
    }
    EXPECT_EQ(dir.read("PlayerProgress.json"), before) << "nothing is written while a batch is open";
    EXPECT_EQ(ZelPlayerData::coins(), 2000) << "readers see the change at once";
  }
  EXPECT_EQ(dir.read("PlayerProgress.json"),
            R"({"level":1,"lives":0,"coins":2000,"upgrades":{"speedLevel":1,"damageLevel":0}})");
}

TEST_F(SaveFilesTest, LevelUpAndRewardsSaturateAtTheLimit) {
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  // The level is at its limit and the coins are 10 below theirs, so the 400 banked by LevelUp
  // would overflow a plain addition.
  dir.write("PlayerProgress.json", "{\"level\":" + std::to_string(max) + ",\"coins\":" + std::to_string(max - 10) + "}");
  ZelPlayerData::setCollectedCoins(400);
  ZelPlayerData::LevelUp();
  EXPECT_EQ(ZelPlayerData::level(), max);
  EXPECT_EQ(ZelPlayerData::coins(), max);
  // Reads the balance back from the file, so the check does not rest on the value in memory.
  ZelPlayerData::ReloadProgress();
  EXPECT_EQ(ZelPlayerData::coins(), max) << "the saved balance is the saturated one";
}

// With a file where the data folder should be, saving fails: the record stays in memory, the
// failure is logged once and shown through SaveStatus, and writes are retried at most once a second.
TEST_F(SaveFilesTest, AFolderThatCannotBeWrittenIsReportedOnceAndRetried) {
  // The status is shared by the whole process, so a problem left by an earlier test would upset
  // the count of changes.
  roadvex::platform::SaveStatus::reset();
  fs::path blocked = dir / "blocked";
  dir.write("blocked", "not a folder");
  roadvex::platform::DataFolder::set(blocked);
  LogCapture log;
  int changes = 0;
  auto onChange = roadvex::platform::Delegate<void()>::callable([&] { ++changes; });
  roadvex::platform::SaveStatus::Changed += onChange;
  // The loop ends well within the retry interval, so the first call tries to write and fails, and
  // the other 49 change only the record in memory.
  for (int i = 0; i < 50; ++i) ZelPlayerData::setCoins(i);
  EXPECT_EQ(ZelPlayerData::coins(), 49);
  std::size_t errors = 0;
  // Adds 1 for each line that contains the text; other log lines are allowed.
  for (auto& line : log.lines) errors += line.find("Cannot write") != std::string::npos;
  EXPECT_EQ(errors, 1u);
  EXPECT_EQ(changes, 1);
  const std::string problem = roadvex::platform::SaveStatus::problem();
  EXPECT_EQ(problem.rfind("Progress cannot be saved in " + blocked.string(), 0), 0u) << problem;

  fs::remove(blocked);
  fs::create_directory(blocked);
  // The folder is usable by now, but the wait counts from the failure, so this call returns
  // without writing.
  ZelPlayerData::SaveProgress();
  EXPECT_FALSE(fs::exists(blocked / "PlayerProgress.json")) << "no retry within a second of the failure";
  std::this_thread::sleep_for(roadvex::platform::SaveStatus::kRetryInterval);
  ZelPlayerData::SaveProgress();
  // One change when the problem appeared and one when it went away.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(roadvex::platform::SaveStatus::problem(), "");
  auto saved = nlohmann::json::parse(dir.read("blocked/PlayerProgress.json"));
  // The last value set while saving was impossible: the record in memory is what gets written in
  // the end.
  EXPECT_EQ(saved["coins"], 49);
  // The callback refers to a local variable and must not outlive it.
  roadvex::platform::SaveStatus::Changed -= onChange;
}
