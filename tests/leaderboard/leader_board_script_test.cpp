/*
 * Runs the leaderboard panel in a headless engine over a small made-up database and follows a
 * climb from its first layout to its end. A test writes the ranks, calls build(), and then
 * completeLevel() plays a level through the game's static events, just as the board would meet
 * them in play. Rows and ranks are then read from the board before and after enough frames have
 * run. The score is the total of coins ever collected, and the expected ranks add
 * LeaderboardDB::RankOffset of the old score to the real position in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/scenes/leaderboard_panel.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "leaderboard/edit_name_script.hpp"
#include "leaderboard/leader_board_example_screen.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "leaderboard/level_climb_script.hpp"
#include "leaderboard/my_extensions.hpp"
#include "leaderboard_fixture.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/ui.hpp"

namespace roadvex::testing_leaderboard {
namespace {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

constexpr float kFrame = 1.0f / 60.0f;

// The completed screen's board, built by the interface builder in a headless canvas.
class BoardTest : public LeaderboardFixture {
 protected:
  // Declared before ui, which is constructed from it, so that it is destroyed after ui.
  std::unique_ptr<Engine> engine;
  std::unique_ptr<UiSystem> ui;
  LeaderBoardScript* board = nullptr;
  int bursts = 0;

  void SetUp() override {
    // The base fixture comes first because it points the data folder at a temporary directory, and
    // ZelPlayerData::Init must not start from another one.
    LeaderboardFixture::SetUp();
    Time::reset();
    Device::overrideNetworkReachable(true);
    ZelPlayerData::Init();
  }
  void build() {
    engine = std::make_unique<Engine>();
    ui = std::make_unique<UiSystem>(*engine);
    engine->addSystem(ui.get());
    {
      Engine::ConstructionScope scope(*engine);
      Canvas* canvas = Ui::createCanvas(*engine, "Canvas", {1080, 1920}, 0, 0);
      UiRect* root = Ui::createWidget("Screen", canvas->transform());
      UiRect* container = Ui::createWidget("Container", root->transform());
      roadvex::app::buildLeaderboardPanel(root->transform(), container->transform());
      roadvex::app::buildLeaderboardExampleScreen(canvas->transform());
    }
    // The canvas holds two boards, so this one is reached through the completed screen and not by
    // searching for its type.
    board = engine->findObject("Screen")->getComponent<LevelClimbScript>()->leaderBoard.get();
    // Counts the bursts in place of showing them.
    board->starParty = [this] { ++bursts; };
    run(kFrame);
  }
  void TearDown() override {
    // The engine exists only once build() has run. The UI system is taken out before the shutdown,
    // and the base fixture closes the database last.
    if (engine) {
      engine->removeSystem(ui.get());
      engine->shutdown();
    }
    Device::overrideNetworkReachable(true);
    LeaderboardFixture::TearDown();
  }
  void run(float seconds) {
    // Rounded, because a float quotient just below a whole number would lose a frame if it were
    // cut off.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) engine->runFrame(kFrame);
  }
  // A level from `from` to `to` leaderboard points, up to the completed screen.
  void completeLevel(int from, int to) {
    ZelPlayerData::setTotalCoinsEverCollected(from);
    // Raised between the two scores, so that the level starts with the old score and ends with the
    // new one.
    ZelGameManager::OnLevelStart.raise();
    ZelPlayerData::setTotalCoinsEverCollected(to);
    ZelGameManager::OnGameStateChanged.raise(GameState::LevelCompleted);
    // Long enough for the rows to appear, but the label still shows the starting rank afterwards,
    // which the tests rely on.
    run(0.7f);
  }
  std::string rankText(LeaderboardCell* c) { return c->rankLabel->text; }
};

TEST_F(BoardTest, ALevelClimbsFromTheOldScoreToTheNew) {
  writeRanks(60, 10);  // 10000 ... 9941, then 100 ... 91
  build();
  completeLevel(9900, 9975);  // 60 above the old score, 25 above the new
  ASSERT_TRUE(board->container->activeInHierarchy());
  // Offset 17 (25 above the new score, less 8), down to three below the old place.
  ASSERT_EQ(board->list.size(), 46u);
  const int c = LeaderboardDB::RankOffset(9900);
  // The same as 60 + c + 1, the place after the 60 better players. The new place is 25 + c + 1,
  // hence 35 steps.
  EXPECT_EQ(board->fromRank, 17 + c + 44);
  EXPECT_EQ(board->toRank, 17 + c + 9);
  EXPECT_EQ(board->steps, 35);
  EXPECT_EQ(rankText(board->myCell.get()), MyExtensions::ToRank(board->fromRank));
  // The three rows just below the old place start a row lower and a place lower.
  LeaderboardCell* lowest = board->list.back().get();
  EXPECT_FALSE(lowest->over);
  EXPECT_EQ(lowest->offset.y, -28);
  EXPECT_EQ(lowest->pos.y, 28);
  // The row is number 63 in the table, and the player standing above it pushes it down one more
  // place.
  EXPECT_EQ(lowest->ranking(), 17 + c + 46 + 1);
  // Row 40 is player 57 with 9943 points, between the old and the new score, so the climb must
  // pass it. Row 5 has 9978 and stays ahead.
  LeaderboardCell* passed = board->list[40].get();
  const int before = passed->ranking();
  EXPECT_TRUE(passed->over);

  run(LeaderBoardScript::Duration(35, 9900, 9975) + 1.3f);
  // Each place gained scrolls the list by one row of 28 units, 980 in all.
  EXPECT_FLOAT_EQ(board->parent->anchoredPosition().y, -28.0f * 35);
  EXPECT_EQ(rankText(board->myCell.get()), MyExtensions::ToRank(board->toRank));
  EXPECT_EQ(board->myCell->scoreLabel->text, "9,975");
  EXPECT_FALSE(passed->over) << "overtaken on the way";
  EXPECT_EQ(passed->ranking(), before + 1);
  EXPECT_TRUE(board->list[5].get()->over) << "still above the new place";
  EXPECT_EQ(bursts, 1);
  EXPECT_EQ(board->countCR, 0u);
}

TEST_F(BoardTest, APlayerBelowEveryoneStartsJustAfterTheLastListedPlayer) {
  writeRanks(20, 0);
  build();
  completeLevel(0, 9995);
  // A score of 0 is treated as 1, so the offset is taken from 1. Twenty players are ahead at the
  // start and five (10000 to 9996) at the end.
  const int c = LeaderboardDB::RankOffset(1);
  ASSERT_EQ(board->list.size(), 20u);
  EXPECT_EQ(board->rowsBelow, 0);
  EXPECT_EQ(board->fromRank, c + 21);
  EXPECT_EQ(board->toRank, c + 6);
  // Every row is above the player's row, which keeps its place as the fourth row.
  LeaderboardCell* lowest = board->list.back().get();
  EXPECT_TRUE(lowest->over);
  EXPECT_EQ(lowest->pos.y, 28 * 4);
  EXPECT_EQ(board->myCell->rectTRN->anchoredPosition().y, 28 * 3);
  run(LeaderBoardScript::Duration(15, 0, 9995) + 1.3f);
  EXPECT_EQ(rankText(board->myCell.get()), MyExtensions::ToRank(c + 6));
  EXPECT_EQ(lowest->ranking(), c + 20 + 1);
}

TEST_F(BoardTest, NoPlaceGainedMeansNoBurst) {
  writeRanks(20, 10);
  build();
  // The lower group scores 100 to 91, so all 30 players stay ahead of both 50 and 60.
  completeLevel(50, 60);
  run(3);
  EXPECT_EQ(board->steps, 0);
  EXPECT_EQ(bursts, 0);
}

TEST_F(BoardTest, OfflineOrWithoutADatabaseTheBoardSaysNoConnection) {
  writeRanks(20, 10);
  build();
  Device::overrideNetworkReachable(false);
  completeLevel(50, 500);
  EXPECT_TRUE(board->noConnection->activeInHierarchy());
  EXPECT_FALSE(board->myCell->object().activeInHierarchy());
  EXPECT_TRUE(board->list.empty());

  // With the network back, the missing database is the one remaining reason for the message.
  Device::overrideNetworkReachable(true);
  LeaderboardDB::ClearPersistent();
  completeLevel(50, 500);
  EXPECT_TRUE(board->noConnection->activeInHierarchy()) << "the database is gone";
  // Other states hide the board.
  ZelGameManager::OnGameStateChanged.raise(GameState::MainMenu);
  EXPECT_FALSE(board->container->activeSelf());
}

TEST_F(BoardTest, TheNameEditorKeepsTheNameInThePlayerData) {
  writeRanks(5, 5);
  build();
  completeLevel(50, 500);
  auto* editor = board->object().getComponent<EditNameScript>();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->userLabel->text, "You");
  editor->StartEdit();
  ASSERT_TRUE(editor->field->object().activeSelf());
  editor->field->setText("Speedy O'Neil");
  editor->SaveField();
  EXPECT_FALSE(editor->field->object().activeSelf());
  EXPECT_EQ(editor->userLabel->text, "Speedy O'Neil");
  // Reloading drops what is held in memory, so the name below comes from what SaveField stored.
  Preferences::reload();
  ZelPlayerData::Init();
  EXPECT_EQ(ZelPlayerData::username(), "Speedy O'Neil");
}

TEST_F(BoardTest, TheExampleScreenClimbsAHundredPointsFromThePlayersScore) {
  writeRanks(60, 10);
  build();
  ZelPlayerData::setTotalCoinsEverCollected(9900);
  auto* screen = engine->findObject("LeaderBoardExampleScreen")->getComponent<LeaderBoardExampleScreen>();
  ASSERT_TRUE(screen && screen->leaderBoard);
  EXPECT_NE(LeaderBoardExampleScreen::Instance(), screen) << "it does not register itself";
  screen->Show();
  LeaderBoardScript* example = screen->leaderBoard.get();
  EXPECT_EQ(example->fromScore, 9900);
  EXPECT_EQ(example->toScore, 10000);
  EXPECT_EQ(example->steps, 48) << "60 above the old score, none above the new: the old place is pulled up to 48";
  // A climb of 48 places takes over 3 s, so Hide() interrupts it midway.
  run(1);
  screen->Hide();
  EXPECT_EQ(example->countCR, 0u);
  EXPECT_FLOAT_EQ(example->parent->anchoredPosition().y, -28.0f * 48) << "stopping ends the climb at its end";
  EXPECT_FALSE(screen->container->activeSelf());
}

TEST(ClimbDuration, GrowsWithPlacesAndScoreUpToNineSeconds) {
  // The results fit the larger of ln(places + 1) and 0.7 * (ln(gain + 1) - 1), capped at 9. With
  // 40 places ln(41) = 3.71 beats 2.53, so the two parts are not added.
  EXPECT_NEAR(LeaderBoardScript::Duration(0, 1000, 1100), 0.7 * (std::log(101.0) - 1), 1e-4);
  EXPECT_NEAR(LeaderBoardScript::Duration(0, 1000, 1100), 2.53, 0.01);
  EXPECT_NEAR(LeaderBoardScript::Duration(40, 1000, 1100), 3.71, 0.01);
  EXPECT_FLOAT_EQ(LeaderBoardScript::Duration(100000, 0, 2000000000), 9.0f);
  EXPECT_NEAR(LeaderBoardScript::Duration(3, 1000, 10), std::log(4.0), 1e-5) << "a falling score counts as no gain";
}

}  // namespace
}  // namespace roadvex::testing_leaderboard
