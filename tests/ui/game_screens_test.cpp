/*
 * Runs the interface under a live game manager and reads back what a player would see: which
 * screen is active, what the labels say, and how coins and level change. Tests click buttons by
 * name, call the manager or raise its events, then run frames so that timers and delayed parts
 * move on. Player data is static and shared with the screens, so a test sets it before the step
 * that makes a screen read it. The upgrade tests do the same for the shop panel on the start
 * screen.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "data/save_data.hpp"
#include "data/zel_player_data.hpp"
#include "interface_fixture.hpp"
#include "platform/core/delegate.hpp"
#include "ui/game_screen.hpp"
#include "ui/level_end_screens.hpp"
#include "ui/settings_screen.hpp"
#include "ui/start_screen.hpp"
#include "ui/timer_widget.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

// A null name means that none of the listed containers may show, as in WaitingToStart.
struct Visibility {
  GameState state;
  const char* visible;  // the one screen container shown in that state
};

TEST_F(InterfaceTest, EachStateShowsItsScreenOnly) {
  const char* containers[] = {"StartScreenContainer", "GameScreenContainer", "LevelCompletedScreenContainer",
                              "LevelFailedScreenContainer", "SettingsScreenContainer"};
  EXPECT_EQ(gm->State(), GameState::MainMenu);
  const std::vector<Visibility> table = {
      {GameState::MainMenu, "StartScreenContainer"},
      {GameState::Settings, "SettingsScreenContainer"},
      {GameState::Playing, "GameScreenContainer"},
      {GameState::LevelFailed, "LevelFailedScreenContainer"},
      {GameState::LevelCompleted, "LevelCompletedScreenContainer"},
      {GameState::WaitingToStart, nullptr},
  };
  for (const Visibility& row : table) {
    // Raising the event by hand tests the screens' reaction to it alone, in any order of states,
    // without the manager's own steps between them.
    ZelGameManager::OnGameStateChanged.raise(row.state);
    for (const char* c : containers)
      EXPECT_EQ(activeInHierarchy(c), row.visible && std::string(c) == row.visible)
          << GameStateName(row.state) << " / " << c;
  }
  EXPECT_FALSE(activeInHierarchy("TitleLoadingScreenContainer"));
}

TEST_F(InterfaceTest, ButtonsDriveTheGameManager) {
  ASSERT_TRUE(click("SettingsButton"));
  EXPECT_EQ(gm->State(), GameState::Settings);
  ASSERT_TRUE(click("CloseSettingsButton"));
  EXPECT_EQ(gm->State(), GameState::MainMenu);
  ASSERT_TRUE(click("StartButton"));
  EXPECT_EQ(gm->State(), GameState::Playing);
  // click finds no clickable point for a hidden button and returns false before it feeds any
  // input.
  EXPECT_FALSE(click("StartButton")) << "the start screen is hidden while playing";
}

TEST_F(InterfaceTest, RunningOutOfTimeFailsTheLevelAfterSixtyPointOneSecondsAndPaysOneHundred) {
  std::vector<std::string> shown;
  TextLabel* timerLabel = find("TimerLabel")->getComponent<TextLabel>();
  std::vector<float> ended;
  // The lambda writes to a local vector while the event is static, so the delegate is kept in a
  // variable: the same one must be taken off again before the vector goes away.
  auto onEnded = Delegate<void(float)>::callable([&](float s) { ended.push_back(s); });
  TimerWidget::OnCountdownEnded += onEnded;

  ASSERT_TRUE(click("StartButton"));
  ASSERT_EQ(gm->State(), GameState::Playing);
  const double started = Time::realtimeSinceStartup();
  double failedAt = 0;
  // The limit of 3720 frames is 62 seconds, so a countdown that never ends fails the state check
  // below instead of hanging the test.
  for (int i = 0; i < 62 * 60 && gm->State() == GameState::Playing; ++i) {
    // The label is read before each frame and stored only when it differs, which leaves one entry
    // per displayed value.
    if (shown.empty() || shown.back() != timerLabel->text) shown.push_back(timerLabel->text);
    frame();
    if (gm->State() == GameState::LevelFailed) failedAt = Time::realtimeSinceStartup();
  }
  TimerWidget::OnCountdownEnded -= onEnded;

  ASSERT_EQ(gm->State(), GameState::LevelFailed);
  // From 60.0 down to 00.0 in tenths there are 601 values. Each stays up for 0.1 seconds, the last
  // one too, so the failure comes at 60.1 and not at 60.
  EXPECT_NEAR(failedAt - started, 60.1, 0.05);
  ASSERT_EQ(shown.size(), 601u);
  EXPECT_EQ(shown.front(), "60.0");
  EXPECT_EQ(shown[1], "59.9");
  // Entry 591 is 60.0 - 59.1 = 0.9, which pins the leading zeros below ten seconds.
  EXPECT_EQ(shown[591], "00.9");
  EXPECT_EQ(shown.back(), "00.0");
  // The set drops duplicates, so an equal size proves that no value came back after it had gone.
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 601u);
  EXPECT_EQ(ended, std::vector<float>{0.0f});

  EXPECT_TRUE(activeInHierarchy("LevelFailedScreenContainer"));
  EXPECT_FALSE(activeInHierarchy("GameScreenContainer"));
  EXPECT_EQ(text("FailedRewardAmount"), "100");
  // The balance starts at zero in the fixture's new data folder, so the whole 100 is the reward
  // for the failed level.
  EXPECT_EQ(ZelPlayerData::coins(), 100);
  const std::string saved = dir.read("PlayerProgress.json");
  EXPECT_NE(saved.find("\"coins\":100"), std::string::npos) << saved;
  // Nothing keeps counting once the level has failed.
  run(2);
  EXPECT_EQ(ZelPlayerData::coins(), 100);
}

TEST_F(InterfaceTest, StoppedTimerReportsSecondsLeftRoundedUpAndTheCompletedScreenPaysThem) {
  ZelPlayerData::setCoins(50);
  ASSERT_TRUE(click("StartButton"));
  TimerWidget* timer = GameScreen::Instance()->timerWidget.get();
  ASSERT_TRUE(timer->IsRunning());
  std::vector<float> ended;
  auto onEnded = Delegate<void(float)>::callable([&](float s) { ended.push_back(s); });
  TimerWidget::OnCountdownEnded += onEnded;
  // A fraction is set so that rounding shows: the event passes on the exact 23.4, while the
  // completed screen keeps 24.
  timer->timer = 23.4f;
  // The stop has to come before LevelCompleted, because the screen works out the bonus from the
  // time left that it got here.
  ZelGameManager::OnTimerStop.raise();
  TimerWidget::OnCountdownEnded -= onEnded;
  EXPECT_FALSE(timer->IsRunning());
  EXPECT_EQ(LevelCompletedScreen::Instance()->timeLeft, 24);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FLOAT_EQ(ended[0], 23.4f);

  // The label stays where it stopped.
  const std::string stopped = text("TimerLabel");
  run(1);
  EXPECT_EQ(text("TimerLabel"), stopped);

  gm->LevelCompleted();
  EXPECT_TRUE(activeInHierarchy("LevelCompletedScreenContainer"));
  // The 24 seconds left pay 10 coins each: 400 + 240 = 640, added to the 50 set at the start to
  // give 690.
  EXPECT_EQ(text("LevelRewardAmount"), "400");
  EXPECT_EQ(text("TimeBonusAmount"), "240");
  EXPECT_EQ(text("TotalRewardAmount"), "$640");
  EXPECT_EQ(ZelPlayerData::coins(), 50 + 640);
  EXPECT_EQ(ZelPlayerData::level(), 2);
  EXPECT_FALSE(activeInHierarchy("TapToContinue"));
  // The prompt is held back when the screen opens; 1.05 seconds is 63 frames, just past the first
  // second.
  run(1.05f);
  EXPECT_TRUE(activeInHierarchy("TapToContinue"));
}

TEST_F(InterfaceTest, PlayingLeavesTheScreenFreeForTheSteeringDragExceptTheHomeButton) {
  ASSERT_TRUE(click("StartButton"));
  const Vec2 screen = Device::screenSize();
  // On the 540 by 960 screen these points lie on the vertical centre line at y = 480, about 70,
  // 912 and 816. Interface parts found there would take the drag away from the steering.
  for (Vec2 p : {Vec2{screen.x / 2, screen.y / 2}, Vec2{screen.x / 2, screen.y * 0.073f}, Vec2{screen.x / 2, screen.y * 0.95f},
                 Vec2{screen.x / 2, screen.y * 0.85f}})
    EXPECT_FALSE(EventSystem::isPointerOverUi(engine(), p)) << p.x << "," << p.y;
  std::optional<Vec2> home = Ui::findClickablePoint(engine(), "HomeButton");
  ASSERT_TRUE(home.has_value());
  // The point found for a click is in window coordinates, while the pointer test takes screen
  // coordinates, hence the conversion.
  EXPECT_TRUE(EventSystem::isPointerOverUi(engine(), Input::windowToScreen(*home)));
}

TEST(TimerFormat, TwoDigitsBeforeThePointAndOneAfter) {
  // The tiny values on both sides of zero must read 00.0, without a minus sign, and the float
  // noise in 59.900002 must not show.
  const std::vector<std::pair<float, const char*>> table = {
      {60.0f, "60.0"}, {9.5f, "09.5"}, {0.3f, "00.3"}, {0.0000012f, "00.0"}, {-0.0000012f, "00.0"}, {59.900002f, "59.9"}};
  for (auto [value, expected] : table) EXPECT_EQ(TimerWidget::FormatTime(value), expected) << value;
}

TEST_F(InterfaceTest, GameScreenShowsTheLevelForOneSecondAndClearsTheOverlayWhenHidden) {
  ZelPlayerData::setLevel(3);
  ASSERT_TRUE(click("StartButton"));
  EXPECT_EQ(text("GameLevelLabel"), "Level 3");
  EXPECT_TRUE(activeInHierarchy("GameLevelLabel"));
  SceneObject* overlay = GameScreen::Instance()->overlay.get();
  // Two children stand in for markers left on the overlay; they must outlive the showing of the
  // screen and go when it is hidden.
  engine().createObject("Marker1", &overlay->transform());
  engine().createObject("Marker2", &overlay->transform());
  run(0.5f);
  EXPECT_TRUE(activeInHierarchy("GameLevelLabel"));
  EXPECT_EQ(overlay->transform().children().size(), 2u) << "showing destroys nothing";
  // Together with the 0.5 before, this makes 1.1 seconds, so the level label's one second has run
  // out.
  run(0.6f);
  EXPECT_FALSE(activeInHierarchy("GameLevelLabel"));

  GameScreen::Instance()->TweakSpeedLineAlpha(0.7f);
  EXPECT_FLOAT_EQ(GameScreen::Instance()->SpeedLineCanvasGroup->alpha, 0.7f);

  gm->OpenSettings();
  // The frame gives the children time to go, so the check does not depend on their being removed
  // within the call itself.
  frame();
  EXPECT_TRUE(overlay->transform().children().empty());
  EXPECT_FALSE(GameScreen::Instance()->timerWidget->IsRunning()) << "hiding the screen stops the countdown";
}

// ---- upgrades

class UpgradeTest : public InterfaceTest {
 protected:
  // The start screen is already up when a test begins, so the panel is updated by hand after both
  // values are set; updating first would show the old level and coins.
  void prepare(int level, int coins) {
    ZelPlayerData::setLevel(level);
    ZelPlayerData::setCoins(coins);
    StartScreen::Instance()->UpdateUpgradePanel();
    frame();
  }
  // Looked up afresh on each call, so a check made after a purchase reads the view the panel holds
  // then, not one from before the rebuild.
  UpgradeView* speed() { return StartScreen::Instance()->upgradePanel->speedUpgradeView.get(); }
  UpgradeView* damage() { return StartScreen::Instance()->upgradePanel->damageUpgradeView.get(); }
};

TEST_F(UpgradeTest, LevelOneSellsNoUpgrades) {
  // With 5000 coins the price is no obstacle, so it is level 1 that keeps the panel hidden.
  prepare(1, 5000);
  EXPECT_EQ(text("LevelLabel"), "Level 1");
  EXPECT_FALSE(activeInHierarchy("UpgradePanel"));
  EXPECT_EQ(text("CoinBalanceAmount"), "5000");
}

TEST_F(UpgradeTest, TooFewCoinsMakesBothViewsUnclickable) {
  // 900 is just short of the first price of 1000, at a level where the panel does show.
  prepare(2, 900);
  EXPECT_EQ(text("LevelLabel"), "Level 2");
  ASSERT_TRUE(activeInHierarchy("UpgradePanel"));
  for (UpgradeView* v : {speed(), damage()}) {
    EXPECT_FALSE(v->parameters.canBuy);
    EXPECT_EQ(v->costLabel->text, "<sprite name=\"coin\"> 1000");
    EXPECT_EQ(v->costLabel->color, v->cantBuyTextColor);
    EXPECT_EQ(v->buttonBase->color, v->cantBuyButtonColors.baseColor);
    EXPECT_EQ(v->buttonShadow->color, v->cantBuyButtonColors.shadowColor);
    EXPECT_FALSE(v->buyButton->isInteractable());
    EXPECT_FALSE(v->swipeGlow->object().activeSelf());
  }
  // The views refuse the click as well as looking disabled, so the balance must stay at 900.
  EXPECT_FALSE(click("BuySpeedButton"));
  EXPECT_FALSE(click("BuyDamageButton"));
  EXPECT_EQ(ZelPlayerData::coins(), 900);
}

TEST_F(UpgradeTest, ExactPriceBuysOneStep) {
  // Coins equal to the price are enough: 1000 buys the step and leaves exactly 0.
  prepare(2, 1000);
  for (UpgradeView* v : {speed(), damage()}) {
    EXPECT_TRUE(v->buyButton->isInteractable());
    EXPECT_EQ(v->costLabel->color, v->canBuyTextColor);
    EXPECT_TRUE(v->swipeGlow->object().activeSelf());
    EXPECT_EQ(v->levelLabel->text, "0");
  }
  ASSERT_TRUE(click("BuySpeedButton"));
  EXPECT_EQ(ZelPlayerData::coins(), 0);
  EXPECT_EQ(ZelPlayerData::PlayerProgress().upgrades.speedLevel, 1);
  EXPECT_EQ(ZelPlayerData::PlayerProgress().upgrades.damageLevel, 0);
  // The panel is rebuilt: the next speed step costs 1500 and nothing is affordable now.
  EXPECT_EQ(speed()->costLabel->text, "<sprite name=\"coin\"> 1500");
  EXPECT_EQ(speed()->levelLabel->text, "1");
  EXPECT_FALSE(speed()->buyButton->isInteractable());
  // The damage step was not bought, yet the purchase emptied the shared balance, so its button
  // must go dead in the same rebuild.
  EXPECT_FALSE(damage()->buyButton->isInteractable());
  EXPECT_EQ(text("CoinBalanceAmount"), "0");
}

}  // namespace
}  // namespace roadvex::testing_ui
