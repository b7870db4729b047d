/*
 * Checks how the level managers turn the saved level number into a layout name, a random seed and
 * a loaded layout, and also covers layout editing, the choice of world scene and the game
 * settings. Levels 1 to 10 map to their own names, while later ones are drawn with a seeded
 * generator. ZelRandom, Resources and the player data are shared state, so the fixture points data
 * and assets at temporary folders and clears the cache, and tests save a level before set-up runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/scene_world_manager.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "game/zel_game_settings.hpp"
#include "game/zel_level_manager.hpp"
#include "game/zel_random.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Engine;
using roadvex::platform::Resources;
using roadvex::platform::SceneObject;

namespace {

class LevelManagerTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir data;
  roadvex::testing::TempDir assets;
  Engine engine;

  void SetUp() override {
    data.useAsDataFolder();
    Resources::setRoot(assets.path());
    // An asset cached by an earlier test under another root could otherwise be served for the same
    // path.
    Resources::clearCache();
  }
  void TearDown() override { Resources::clearCache(); }

  // Saves the level, runs set-up on a fresh manager and returns the name it chose. The manager is
  // destroyed at once so that repeated calls do not pile up managers, but the seed it left in
  // ZelRandom stays for the test to read.
  std::string nameFor(int level) {
    ZelPlayerData::setLevel(level);
    ZelLevelManager* m = engine.createObject("Levels")->addComponent<ZelLevelManager>();
    m->SetupLevel();
    // Copied because the manager that owns the string is destroyed on the next line.
    std::string name = m->levelName;
    engine.destroyImmediately(&m->object());
    return name;
  }
  // The path comes without its extension and may contain folders, which are created first:
  // LevelSOGrid/Level3 ends up as LevelSOGrid/Level3.json under the asset root.
  void writeAsset(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((assets.path() / path).parent_path());
    assets.write(path + ".json", text);
  }
};

}  // namespace

// For these levels the seed is the level number itself.
TEST_F(LevelManagerTest, NamedLevelsMapStraightAndSeedTheSequence) {
  EXPECT_EQ(nameFor(1), "Level1") << "the black list applies to random draws only";
  EXPECT_EQ(ZelRandom::GetSeed(), 1);
  EXPECT_EQ(nameFor(7), "Level7");
  EXPECT_EQ(nameFor(10), "Level10");
  EXPECT_EQ(ZelRandom::GetSeed(), 10);
}

// Each level is set up twice, and both the name and the final seed must match, so the result may
// not depend on what was drawn before.
TEST_F(LevelManagerTest, LaterLevelsDrawReproduciblyAndAvoidTheBlackList) {
  for (int level = 11; level <= 400; ++level) {
    const std::string first = nameFor(level);
    const std::int32_t seedAfterFirst = ZelRandom::GetSeed();
    ASSERT_NE(first, "Level1") << level;
    ASSERT_EQ(nameFor(level), first) << level;
    ASSERT_EQ(ZelRandom::GetSeed(), seedAfterFirst) << level;
  }
  // The draw is asked for with one less than the level: level 11 passes 10.
  EXPECT_EQ(nameFor(11), std::string(ZelGameGlobals::allLevels[static_cast<std::size_t>(ZelLevelManager::GetRandomLevelIndex(10))]));
}

TEST_F(LevelManagerTest, RandomIndexAvoidsTheDrawsForTheNextThreeLevels) {
  // The avoided draws are the first acceptable draws seeded with level + 1, + 2, + 3.
  auto firstAcceptable = [](std::int32_t seed) {
    ZelRandom::SetSeed(seed);
    for (;;) {
      std::int32_t d = ZelRandom::Range(0, 10, false);
      if (!ZelGameGlobals::isBlackListed(ZelGameGlobals::allLevels[static_cast<std::size_t>(d)])) return d;
    }
  };
  for (std::int32_t level = 10; level < 300; ++level) {
    const std::int32_t index = ZelLevelManager::GetRandomLevelIndex(level);
    ASSERT_GE(index, 1);
    ASSERT_LT(index, 10);
    // For level 10 the index must differ from the first acceptable draws under seeds 11, 12 and
    // 13. The index is taken beforehand because firstAcceptable reseeds the shared generator.
    for (std::int32_t k = 1; k <= 3; ++k) ASSERT_NE(index, firstAcceptable(level + k)) << level << "+" << k;
  }
}

TEST_F(LevelManagerTest, ExtremeLevelNumbersFromAFileStillChooseALayout) {
  // The look-ahead adds up to 3 to the number: 2147483644 + 3 is exactly the largest 32-bit value,
  // while 2147483647 + 3 lies beyond it. -7 is below the named levels and is drawn as well.
  for (std::int32_t level : {2147483647, 2147483644, -7}) {
    data.write("PlayerProgress.json", "{\"level\":" + std::to_string(level) + "}");
    ZelLevelManager* m = engine.createObject("Levels")->addComponent<ZelLevelManager>();
    m->SetupLevel();
    EXPECT_NE(m->levelName, "Level1") << level;
    // With position 0, rfind can match only at the start, so this tests the prefix.
    EXPECT_EQ(m->levelName.rfind("Level", 0), 0u) << level;
    engine.destroyImmediately(&m->object());
  }
}

// Adding the component subscribes it, and disabling it unsubscribes it. Both events lead to a
// set-up for the level saved at that moment; once disabled, the manager ignores level 6 and keeps
// its old name.
TEST_F(LevelManagerTest, FollowsTheGameManagerEventsWhileEnabled) {
  ZelPlayerData::setLevel(4);
  ZelLevelManager* m = engine.createObject("Levels")->addComponent<ZelLevelManager>();
  EXPECT_EQ(ZelLevelManager::instance(), m);
  ZelGameManager::OnSetupLevelComplete.raise();
  EXPECT_EQ(m->levelName, "Level4");
  ZelPlayerData::setLevel(5);
  ZelGameManager::OnResetLevel.raise();
  EXPECT_EQ(m->levelName, "Level5");
  m->setEnabled(false);
  ZelPlayerData::setLevel(6);
  ZelGameManager::OnSetupLevelComplete.raise();
  ZelGameManager::OnResetLevel.raise();
  EXPECT_EQ(m->levelName, "Level5");
  EXPECT_TRUE(ZelGameManager::OnSetupLevelComplete.empty());
  EXPECT_TRUE(ZelGameManager::OnLevelStart.empty());
}

// The final seed is the level plus offsetSeed: 3 + 40 = 43. Enum fields may be given by name or by
// number, here 4 for Blue, and an empty object gives a default Enemy.
TEST_F(LevelManagerTest, GridVariantLoadsItsAssetAndReseedsWithTheOffset) {
  writeAsset("LevelSOGrid/Level3",
             R"({"offsetSeed":40,"columns":2,"rows":1,"rushMode":true,
                 "board":{"columnCount":2,"rowCount":1,"column":[{"rowCount":1,"row":[{"type":"BigGuy","color":4}]},
                                                                 {"rowCount":1,"row":[{}]}]}})");
  ZelPlayerData::setLevel(3);
  auto* m = engine.createObject("Levels")->addComponent<ZelLevelSOManager>();
  ZelGameManager::OnSetupLevelComplete.raise();
  ASSERT_TRUE(m->level);
  EXPECT_EQ(m->levelName, "Level3");
  EXPECT_EQ(ZelRandom::GetSeed(), 43);
  EXPECT_TRUE(m->level->rushMode);
  ASSERT_EQ(m->level->board.column.size(), 2u);
  EXPECT_EQ(m->level->board.column[0].row[0], (Enemy{EnemyType::BigGuy, TileColor::Blue}));
  EXPECT_EQ(m->level->board.column[1].row[0], Enemy{});

  ZelPlayerData::setLevel(2);  // no asset for Level2
  EXPECT_THROW(m->SetupLevel(), roadvex::platform::Failure);
  // The layout of Level3 is dropped even though loading Level2 failed, so no stale layout remains.
  EXPECT_FALSE(m->level);
  writeAsset("LevelSOGrid/Level2", R"({"board":{"column":[{"row":[{"type":9}]}]}})");
  EXPECT_THROW(m->SetupLevel(), roadvex::platform::Failure) << "an unknown enemy type is refused";
}

// Numbers for enum values count from 0, so finish 2 is Finish3. Unlike the grid variant, a missing
// asset raises no failure: the layout becomes empty while the name still moves on.
TEST_F(LevelManagerTest, SectionsVariantLoadsItsAssetOrLeavesItAbsent) {
  writeAsset("LevelSOSections/Level2", R"({"offsetSeed":3,"start":"Start2","sections":[{"type":"Hard1"},{"type":8}],"finish":2})");
  ZelPlayerData::setLevel(2);
  auto* m = engine.createObject("Levels")->addComponent<ZelLevelSOSectionsManager>();
  m->SetupLevel();
  ASSERT_TRUE(m->level);
  EXPECT_EQ(m->level->start, StartType::Start2);
  EXPECT_EQ(m->level->finish, FinishType::Finish3);
  ASSERT_EQ(m->level->sections.size(), 2u);
  EXPECT_EQ(m->level->sections[1].type, SectionType::Doors1);
  // Removal matches by value, so a fresh Section of the same type takes out the stored one.
  m->level->RemoveSection(Section{SectionType::Doors1});
  m->level->AddSection(Section{SectionType::Easy2});
  EXPECT_EQ(m->level->sections, (std::vector<Section>{{SectionType::Hard1}, {SectionType::Easy2}}));

  ZelPlayerData::setLevel(5);
  m->ResetLevel();
  EXPECT_FALSE(m->level);
  EXPECT_EQ(m->levelName, "Level5");
}

TEST_F(LevelManagerTest, PrefabVariantReplacesItsLayoutInstance) {
  int built = 0;
  // The templates hold a reference to the local counter, so they may run only while this test
  // does.
  for (int i = 1; i <= 10; ++i)
    Resources::registerTemplate("PrefabLevels/Level" + std::to_string(i), [&built](Engine& e, roadvex::platform::Transform* parent) {
      ++built;
      SceneObject* o = e.createObject("Layout", parent);
      o->addComponent<LevelScript>()->offsetSeed = 7;
      return o;
    });
  ZelPlayerData::setLevel(4);
  auto* m = engine.createObject("Levels")->addComponent<ZelLevelPrefabManager>();
  m->SetupLevel();
  ASSERT_TRUE(m->level);
  LevelScript* first = m->level.get();
  EXPECT_EQ(&first->transform().parent()->object(), &m->object());
  EXPECT_EQ(first->width, 10.0f);
  m->ResetLevel();
  // The old layout is destroyed with this frame; before it, childCount could still include that
  // layout. From here on first dangles and must not be used.
  engine.runFrame(0.01f);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(m->transform().childCount(), 1) << "the old layout was destroyed";
  EXPECT_NE(m->level.get(), nullptr);
}

// Three columns plus one minus two leaves two, and the added column takes over the board's row
// count. Removing a row from an empty column does nothing, and a negative column count gives an
// empty board.
TEST(LayoutEditingTest, BoardsAndColumnsGrowAndShrink) {
  Board b(3, 2);
  ASSERT_EQ(b.column.size(), 3u);
  EXPECT_EQ(b.column[2].row.size(), 2u);
  b.AddColumn();
  EXPECT_EQ(b.column.back().row.size(), 2u);
  b.RemoveColumn();
  b.RemoveColumn();
  EXPECT_EQ(b.column.size(), 2u);
  Column c(0);
  c.RemoveRow();
  c.AddRow();
  EXPECT_EQ(c.row, std::vector<Enemy>{Enemy{}});
  EXPECT_EQ(Board(-4, 5).column.size(), 0u);
  LevelSOGrid grid;
  EXPECT_EQ(grid.columns, 32);
  EXPECT_EQ(grid.rows, 16);
}

// Level 12 belongs to scene 4. The count ends at 2: one load for scene 0 and one for scene 4, with
// none from the second manager.
TEST(SceneWorldManagerTest, FirstInstanceLoadsTheLevelsWorldAndLaterOnesDoNothing) {
  roadvex::testing::TempDir data;
  data.useAsDataFolder();
  ZelPlayerData::setLevel(12);
  Engine engine;
  int loads = 0;
  for (int i : {0, 2, 3, 4}) engine.registerScene(i, "s" + std::to_string(i), [&loads](Engine&) { ++loads; });
  engine.loadSceneNow(0);
  SceneObject* boot = engine.createObject("Boot");
  auto* first = boot->addComponent<SceneWorldManager>();
  engine.runFrame(0.01f);
  EXPECT_EQ(SceneWorldManager::instance(), first);
  EXPECT_EQ(engine.activeSceneIndex(), 4);
  EXPECT_EQ(engine.findObject("Boot"), boot) << "it survives the load";

  engine.createObject("Boot again")->addComponent<SceneWorldManager>();
  engine.runFrame(0.01f);
  EXPECT_FALSE(engine.sceneLoadPending());
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(SceneWorldManager::instance(), first);
}

// The settings are present as soon as addComponent returns, without a frame.
TEST(GameSettingsTest, ManagerLoadsTheShippedAssetAndBadAssetsFail) {
  Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  Resources::clearCache();
  Engine engine;
  auto* m = engine.createObject("Settings")->addComponent<ZelGameSettingsManager>();
  ASSERT_TRUE(m->gameSettings);
  EXPECT_TRUE(m->gameSettings->properties.empty());

  auto s = ZelGameSettings::fromJson(nlohmann::json::parse(
      R"({"properties":[{"name":"Sky","type":"colorTexture","color":[1,0.5,0,1],"path":"t/sky","flipped":true},{"type":5}]})"));
  ASSERT_EQ(s.properties.size(), 2u);
  EXPECT_EQ(s.properties[0].type, GamePropertyType::colorTexture);
  EXPECT_EQ(s.properties[0].color, roadvex::platform::Color(1, 0.5f, 0, 1));
  EXPECT_TRUE(s.properties[0].flipped);
  EXPECT_EQ(s.properties[1].type, GamePropertyType::toggle);
  // Refused in turn: properties that are not an array, an unknown type name, and a colour with two
  // components.
  for (const char* bad : {R"({"properties":{}})", R"({"properties":[{"type":"glow"}]})", R"({"properties":[{"color":[1,2]}]})"})
    EXPECT_THROW(ZelGameSettings::fromJson(nlohmann::json::parse(bad)), roadvex::platform::Failure) << bad;
  Resources::clearCache();
}
