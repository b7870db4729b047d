/*
 * Runs a real game manager in an engine that is stepped by hand, and checks the order of its
 * events, its state changes, its upgrade prices and the scenes it asks for. The fixture subscribes
 * to the manager's static events before a game object exists, and its handlers append lines to one
 * trace; test sub-managers add their set-up lines to the same trace. A typical test makes a game,
 * runs one frame so that start-up happens, then calls the manager and compares trace, state and
 * player data. Events, SDK instance and time scale outlive a test, so tear-down has to reset them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/zel_analytics_manager.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/time.hpp"
#include "platform/sdk/publisher_sdk.hpp"
#include "support/temp_dir.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Delegate;
using roadvex::platform::Engine;
using roadvex::platform::Log;
using roadvex::platform::LogLevel;
using roadvex::platform::SceneObject;
using roadvex::platform::Time;
using GM = ZelGameManager;

namespace {

// Points at the running test's trace and is null between tests. The managers below need it because
// the engine creates them and they have no link to the fixture.
std::vector<std::string>* g_trace = nullptr;

// Each N gives a separate class with its own singleton base, so the three aliases do not share an
// Instance. The name is recorded before the throw, so a failing manager still leaves its line in
// the trace.
template <int N>
struct TestManager : SingletonManager<TestManager<N>> {
  // Set this before the frame that runs start-up; later it has no effect on that set-up.
  bool fail = false;
  void SetupManager() override {
    SingletonManager<TestManager<N>>::SetupManager();
    if (g_trace) g_trace->push_back("setup:" + this->object().name());
    if (fail) throw roadvex::platform::Failure("{0} cannot start", this->object().name());
  }
};
using AudioLike = TestManager<1>;
using PopupLike = TestManager<2>;
using EffectLike = TestManager<3>;

const char* name(GameState s) { return GameStateName(s); }

// Members are destroyed in reverse order, so trace and the delegates go before engine. TearDown
// has by then emptied the events and cleared g_trace, so objects destroyed along with the engine
// cannot write to a dead vector.
class GameManagerTest : public ::testing::Test {
 protected:
  roadvex::testing::TempDir dir;
  Engine engine;
  std::vector<std::string> trace;
  std::vector<Delegate<void()>> plain;
  Delegate<void(bool)> onEnd = Delegate<void(bool)>::callable([this](bool won) { trace.push_back(won ? "end:won" : "end:lost"); });
  Delegate<void(GameState)> onState =
      Delegate<void(GameState)>::callable([this](GameState s) { trace.push_back(std::string("state:") + name(s)); });
  Delegate<void(roadvex::platform::Body*)> onCaught =
      Delegate<void(roadvex::platform::Body*)>::callable([this](roadvex::platform::Body*) { trace.push_back("caught"); });
  roadvex::platform::FakePublisherSdk sdk;

  void SetUp() override {
    dir.useAsDataFolder();
    sdk.initialized = true;
    roadvex::platform::PublisherSdk::setInstance(&sdk);
    g_trace = &trace;
    // The label is kept as a bare pointer, so pass a string literal or something else that lives
    // as long as the subscription.
    auto listen = [this](roadvex::platform::Event<>& e, const char* label) {
      plain.push_back(Delegate<void()>::callable([this, label] { trace.push_back(label); }));
      e += plain.back();
    };
    listen(GM::OnSetupManagerComplete, "managers");
    listen(GM::OnSetupLevelComplete, "setupLevel");
    listen(GM::OnLevelStart, "levelStart");
    listen(GM::OnResetLevel, "reset");
    listen(GM::OnLeaveLevel, "leave");
    listen(GM::OnTimerStop, "timerStop");
    listen(GM::OnPlayerCrashed, "crashed");
    listen(GM::OnObjectiveFinished, "objective");
    // These three events carry an argument, so they cannot go through listen, which takes events
    // without parameters.
    GM::OnLevelEnd += onEnd;
    GM::OnGameStateChanged += onState;
    GM::OnEnemyCaught += onCaught;
  }
  void TearDown() override {
    // A delegate left in a static event would run in the next test with a this pointer to a
    // destroyed fixture.
    for (auto* e : {&GM::OnSetupManagerComplete, &GM::OnSetupLevelComplete, &GM::OnLevelStart, &GM::OnResetLevel,
                    &GM::OnLeaveLevel, &GM::OnTimerStop, &GM::OnPlayerCrashed, &GM::OnObjectiveFinished})
      e->clear();
    GM::OnLevelEnd.clear();
    GM::OnGameStateChanged.clear();
    GM::OnEnemyCaught.clear();
    g_trace = nullptr;
    roadvex::platform::PublisherSdk::setInstance(nullptr);
    // The slow-motion test sets 0.4; a scale left over would change how much game time the next
    // test's frames cover.
    Time::setTimeScale(1.0f);
  }

  // Only builds the object: the state stays None and Instance() stays null until the next frame()
  // runs start-up. The default settings give a base price of 1000, 500 more per level and 0.05 per
  // step, which the price test relies on.
  GM* makeGame() {
    GM* gm = engine.createObject("Game")->addComponent<GM>();
    gm->carUpgradeSettings = std::make_shared<CarUpgradeSettings>();
    return gm;
  }
  void frame() { engine.runFrame(1.0f / 60.0f); }
};

}  // namespace

// Audio and Popups are set up in child order. Plain carries no manager and is skipped, which
// leaves two entries in ManagerBases.
TEST_F(GameManagerTest, StartUpSetsUpDirectChildrenThenRaisesEventsInOrder) {
  GM* gm = makeGame();
  SceneObject* root = engine.createObject("Managers");
  gm->managersRoot = root;
  engine.createObject("Audio", &root->transform())->addComponent<AudioLike>();
  engine.createObject("Plain", &root->transform());
  SceneObject* popups = engine.createObject("Popups", &root->transform());
  popups->addComponent<PopupLike>();
  engine.createObject("Nested", &popups->transform())->addComponent<EffectLike>();
  // Stored before the first frame because start-up works on it: 0.9 comes back as 0.9 * 0.85 =
  // 0.765.
  roadvex::platform::Preferences::setFloat("successRatio", 0.9f);
  // Starting from 30 proves that the 60 found below was set by start-up.
  Time::setTargetFrameRate(30);

  EXPECT_EQ(gm->State(), GameState::None);
  EXPECT_EQ(GM::Instance(), nullptr);
  frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"setup:Audio", "setup:Popups", "managers", "setupLevel",
                                             "state:WaitingToStart", "state:MainMenu"}));
  EXPECT_EQ(GM::Instance(), gm);
  EXPECT_EQ(gm->State(), GameState::MainMenu);
  EXPECT_EQ(gm->lastState, GameState::WaitingToStart);
  ASSERT_EQ(gm->ManagerBases.size(), 2u);
  EXPECT_EQ(gm->ManagerBases[0], AudioLike::Instance());
  EXPECT_EQ(EffectLike::Instance(), nullptr) << "grandchildren are not set up";
  EXPECT_EQ(Time::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(ZelPlayerData::successRatio(), 0.9f * 0.85f) << "the player data store was initialised";
}

TEST_F(GameManagerTest, WithoutManagersRootItsOwnChildrenAreUsedAndAnEmptyRootStillCompletes) {
  GM* gm = makeGame();
  engine.createObject("Audio", &gm->transform())->addComponent<AudioLike>();
  frame();
  EXPECT_EQ(trace.front(), "setup:Audio");
  EXPECT_EQ(gm->State(), GameState::MainMenu);

  // Destruction is deferred, so a frame must pass before the old game is gone. Clearing the trace
  // after that frame leaves only the second start-up in it.
  engine.destroy(&gm->object());
  frame();
  trace.clear();
  GM* bare = makeGame();
  frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"managers", "setupLevel", "state:WaitingToStart", "state:MainMenu"}));
  EXPECT_EQ(GM::Instance(), bare);
}

TEST_F(GameManagerTest, AFailingSubManagerEndsStartUpThere) {
  GM* gm = makeGame();
  SceneObject* root = engine.createObject("Managers");
  gm->managersRoot = root;
  engine.createObject("Broken", &root->transform())->addComponent<AudioLike>()->fail = true;
  engine.createObject("Popups", &root->transform())->addComponent<PopupLike>();
  std::vector<std::string> logged;
  int id = Log::addListener([&](LogLevel, const std::string& s) { logged.push_back(s); });
  Log::setEchoToStderr(false);
  // Three frames show that start-up is not tried again: there is still one set-up line and one log
  // entry.
  for (int i = 0; i < 3; ++i) frame();
  // The listener refers to the local vector, so it has to be removed before the test returns.
  Log::removeListener(id);
  Log::setEchoToStderr(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"setup:Broken"}));
  EXPECT_EQ(gm->State(), GameState::None);
  EXPECT_EQ(PopupLike::Instance(), nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{"Broken cannot start"}));
}

// Set-up registers the first instance; a second one leaves it in place, and its own object is gone
// after the next frame. Destruction, Clear and onApplicationQuit each empty the slot, after which
// a manager can register again.
TEST_F(GameManagerTest, DuplicateManagersRemoveTheirOwnObject) {
  AudioLike* first = engine.createObject("Audio1")->addComponent<AudioLike>();
  AudioLike* second = engine.createObject("Audio2")->addComponent<AudioLike>();
  first->SetupManager();
  second->SetupManager();
  first->SetupManager();  // a repeated set-up of the registered one keeps it
  EXPECT_EQ(AudioLike::Instance(), first);
  frame();
  EXPECT_EQ(engine.findObject("Audio2"), nullptr);
  EXPECT_NE(engine.findObject("Audio1"), nullptr);
  EXPECT_EQ(AudioLike::Instance(), first);

  engine.destroy(&first->object());
  frame();
  EXPECT_EQ(AudioLike::Instance(), nullptr);
  AudioLike* third = engine.createObject("Audio3")->addComponent<AudioLike>();
  third->SetupManager();
  EXPECT_EQ(AudioLike::Instance(), third);
  third->Clear();
  EXPECT_EQ(AudioLike::Instance(), nullptr);
  third->SetupManager();
  third->onApplicationQuit();
  EXPECT_EQ(AudioLike::Instance(), nullptr);
}

// Start-up ends in MainMenu with WaitingToStart as lastState, which is why the first CloseSettings
// lands there. The second OpenSettings must not store Settings as lastState, or closing could not
// lead back to Playing.
TEST_F(GameManagerTest, SettingsReturnToTheStateBeforeThem) {
  GM* gm = makeGame();
  frame();
  gm->CloseSettings();  // without OpenSettings: back to the previous state
  EXPECT_EQ(gm->State(), GameState::WaitingToStart);
  gm->StartLevel();
  gm->OpenSettings();
  gm->OpenSettings();
  EXPECT_EQ(gm->lastState, GameState::Playing);
  gm->CloseSettings();
  EXPECT_EQ(gm->State(), GameState::Playing);
  EXPECT_EQ(gm->lastState, GameState::Settings);
  EXPECT_TRUE(gm->isPlaying());
}

TEST_F(GameManagerTest, LevelCycleRaisesItsEventsInOrder) {
  GM* gm = makeGame();
  frame();
  ZelPlayerData::setCoins(50);
  struct Step {
    void (GM::*op)();
    std::vector<std::string> events;
    GameState after;
  };
  // Each step starts in the state left by the one before, so the order of the rows matters. The
  // second ResetLevel already finds WaitingToStart and therefore raises no state event.
  const Step steps[] = {
      {&GM::ResetLevel, {"reset", "setupLevel", "state:WaitingToStart"}, GameState::WaitingToStart},
      {&GM::ResetLevel, {"reset", "setupLevel"}, GameState::WaitingToStart},
      {&GM::StartLevel, {"levelStart", "state:Playing"}, GameState::Playing},
      {&GM::PlayerCarCrashed, {"crashed", "end:lost", "state:LevelFailed"}, GameState::LevelFailed},
      {&GM::SetupLevel, {"setupLevel", "state:WaitingToStart"}, GameState::WaitingToStart},
      {&GM::LevelFailed, {"end:lost", "state:LevelFailed"}, GameState::LevelFailed},
      {&GM::LevelCompleted, {"end:won", "state:LevelCompleted"}, GameState::LevelCompleted},
  };
  gm->SetupLevel();
  // Puts the game in Settings, so that the first ResetLevel is a real change of state.
  gm->OpenSettings();
  for (const Step& s : steps) {
    trace.clear();
    (gm->*s.op)();
    EXPECT_EQ(trace, s.events);
    EXPECT_EQ(gm->State(), s.after);
  }
  // 50 at the start, 100 for the crash and 100 for the direct LevelFailed make 250; completion
  // adds no coins.
  EXPECT_EQ(ZelPlayerData::coins(), 250) << "each failure pays 100";
  EXPECT_EQ(ZelPlayerData::level(), 2) << "completion levels up";
}

TEST_F(GameManagerTest, StartAndCompletionReachTheAnalyticsManager) {
  GM* gm = makeGame();
  auto* analytics = engine.createObject("Analytics")->addComponent<ZelAnalyticsManager>();
  frame();
  gm->StartLevel();
  EXPECT_TRUE(analytics->levelStarted);
  EXPECT_EQ(ZelPlayerData::lives(), 3.0f);
  gm->LevelFailed();
  EXPECT_TRUE(analytics->levelStarted) << "a failure records nothing";
  gm->LevelCompleted();
  EXPECT_FALSE(analytics->levelStarted);
  EXPECT_EQ(analytics->gameNumber, 1);
}

// The wait counts unscaled time: four seconds at 60 frames a second are 240 frames, with one frame
// of tolerance either way. Game time moves 4 * 0.4 = 1.6 s meanwhile. A wait in game time would
// take 600 frames.
TEST_F(GameManagerTest, DeathPreviewWaitsFourRealSecondsUnderSlowMotion) {
  GM* gm = makeGame();
  frame();
  gm->StartLevel();
  trace.clear();
  Time::setTimeScale(0.4f);
  const float gameStart = Time::time();
  gm->EnemyDied(nullptr);
  // These three are raised inside EnemyDied itself; only the completion waits.
  EXPECT_EQ(trace, (std::vector<std::string>{"caught", "objective", "timerStop"}));
  int frames = 0;
  // The cap ends the loop if the completion never comes.
  while (gm->State() != GameState::LevelCompleted && frames < 1000) {
    frame();
    ++frames;
  }
  EXPECT_GE(frames, 239);
  EXPECT_LE(frames, 241);
  EXPECT_NEAR(Time::time() - gameStart, 1.6f, 0.05f) << "game time ran at 0.4";
  EXPECT_EQ(trace.back(), "state:LevelCompleted");
}

// Each death has its own four-second wait, and the second does not cancel the first. It comes 60
// frames later, so the completions fall near frames 180 and 240 of the second loop, well within
// its 400.
TEST_F(GameManagerTest, TwoEnemyDeathsCompleteTwice) {
  GM* gm = makeGame();
  frame();
  gm->EnemyDied(nullptr);
  for (int i = 0; i < 60; ++i) frame();
  gm->EnemyDied(nullptr);
  int completions = 0;
  for (int i = 0; i < 400; ++i) {
    frame();
    for (auto& t : trace)
      if (t == "end:won") ++completions;
    // Emptied after each frame, or the same line would be counted again.
    trace.clear();
  }
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(ZelPlayerData::level(), 3);
}

// The price is the base plus 500 for each level already owned: 1000, 1500, 2000. Speed and damage
// levels are counted apart, so the first damage step still costs 1000 after three speed steps.
// Spending leaves the total ever collected at 3000.
TEST_F(GameManagerTest, UpgradesPriceAndSellInSinglePrecision) {
  GM* gm = makeGame();
  frame();
  EXPECT_EQ(gm->GetPlayerSpeedMultiplier(), 1.0f);
  EXPECT_EQ(gm->GetPlayerDamageMultiplier(), 1.0f);
  EXPECT_EQ(gm->GetSpeedUpgradeCost(), 1000);
  EXPECT_EQ(gm->GetDamageUpgradeCost(), 1000);

  ZelPlayerData::setCoins(3000);
  gm->BuySpeedUpgrade();
  EXPECT_EQ(ZelPlayerData::coins(), 2000);
  EXPECT_EQ(gm->GetPlayerSpeedMultiplier(), 1.0f + 0.05f);
  EXPECT_EQ(gm->GetSpeedUpgradeCost(), 1500);
  gm->BuySpeedUpgrade();
  // Written as two additions because the multiplier is a running float sum; 1.0f + 0.1f could
  // round differently.
  EXPECT_EQ(gm->GetPlayerSpeedMultiplier(), (1.0f + 0.05f) + 0.05f);
  EXPECT_EQ(gm->GetSpeedUpgradeCost(), 2000);
  gm->BuySpeedUpgrade();  // 500 coins for a 2000 step
  EXPECT_EQ(ZelPlayerData::coins(), -1500);
  EXPECT_EQ(ZelPlayerData::PlayerProgress().upgrades.speedLevel, 3);
  EXPECT_EQ(gm->GetPlayerDamageMultiplier(), 1.0f);
  gm->BuyDamageUpgrade();
  EXPECT_EQ(ZelPlayerData::PlayerProgress().upgrades.damageLevel, 1);
  EXPECT_EQ(ZelPlayerData::coins(), -2500);
  EXPECT_EQ(ZelPlayerData::totalCoinsEverCollected(), 3000);

  auto custom = std::make_shared<CarUpgradeSettings>();
  custom->UpgradeBaseCost = 10;
  custom->CostIncreasePerLevel = 7;
  custom->DamageIncreasePerLevel = 0.2f;
  gm->carUpgradeSettings = custom;
  // 10 + 3 * 7 = 31, for the three speed levels bought above. New settings take effect at once on
  // levels already owned.
  EXPECT_EQ(gm->GetSpeedUpgradeCost(), 31);
  EXPECT_EQ(gm->GetPlayerDamageMultiplier(), 1.2f);
}

// The multiplier has to match step-by-step float addition exactly, and a negative count gives 1.
TEST_F(GameManagerTest, UpgradeArithmeticOnHugeStepCounts) {
  float naive = 1.0f;
  for (int i = 0; i < 1000; ++i) naive += 0.05f;
  EXPECT_EQ(GM::UpgradeMultiplier(1000, 0.05f), naive);
  EXPECT_EQ(GM::UpgradeMultiplier(-4, 0.05f), 1.0f);
  // Adding 0.05 stops changing the sum long before two billion steps; the result is that value.
  const float top = GM::UpgradeMultiplier(2147483647, 0.05f);
  // In single precision the sum stalls at 1048576, where neighbouring floats are 0.125 apart and
  // 0.05 is less than half of that.
  EXPECT_EQ(top + 0.05f, top);
  EXPECT_EQ(GM::UpgradeCost(0, 1000, 500), 1000);
  // 5000000 * 500 + 1000 = 2500001000, and taking off 4294967296 gives -1794966296.
  EXPECT_EQ(GM::UpgradeCost(5000000, 1000, 500), -1794966296) << "32-bit arithmetic wraps";
}

TEST_F(GameManagerTest, LoadLevelAndMainMenuAskForScenesAfterTheFrame) {
  std::vector<int> built;
  for (int i : {1, 2, 3, 4}) engine.registerScene(i, "scene" + std::to_string(i), [&built, i](Engine&) { built.push_back(i); });
  engine.loadSceneNow(1);
  GM* gm = makeGame();
  frame();
  ZelPlayerData::setLevel(6);
  // This only files a request: scene 1 stays active until the frame has run, then level 6 leads to
  // scene 3.
  gm->LoadLevel();
  EXPECT_TRUE(engine.sceneLoadPending());
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  frame();
  EXPECT_EQ(engine.activeSceneIndex(), 3);
  EXPECT_EQ(GM::Instance(), nullptr) << "the old scene's game manager is gone";

  GM* next = makeGame();
  frame();
  next->StartLevel();
  trace.clear();
  // The events are raised at once, while the load waits for the frame. The level is still 6, so
  // scene 3 is built a second time.
  next->LoadMainMenu();
  EXPECT_EQ(trace, (std::vector<std::string>{"leave", "state:MainMenu"}));
  frame();
  EXPECT_EQ(engine.activeSceneIndex(), 3);
  EXPECT_EQ(built, (std::vector<int>{1, 3, 3}));
}
