// The screens fit any window from 360×640 to 1920×1080: their parts stay inside the window and
// clear of each other, and a resize lays them out again.
#include <string>
#include <utility>
#include <vector>

#include "interface_fixture.hpp"
#include "ui/start_screen.hpp"

namespace roadvex::testing_ui {
namespace {

// A screen's parts that must not overlap; the first of each `inside` pair must lie in the second.
struct ScreenParts {
  const char* state;
  std::vector<std::string> apart;
  std::vector<std::pair<std::string, std::string>> inside;
};

const std::vector<ScreenParts> kScreens = {
    {"MainMenu",
     {"SettingsButton", "CoinBalance", "GameTitle", "GameSubtitle", "LevelLabel", "SpeedUpgrade", "DamageUpgrade",
      "StartButtonHolder"},
     {{"BuySpeedButtonHolder", "SpeedUpgrade"}, {"BuyDamageButtonHolder", "DamageUpgrade"}}},
    {"Settings",
     {"SettingsCard"},
     {{"SoundButtonHolder", "SettingsCard"}, {"MusicButtonHolder", "SettingsCard"},
      {"VibrateButtonHolder", "SettingsCard"}, {"VersionLabel", "SettingsCard"}}},
    {"Playing",
     {"HomeButton", "TimerPill", "CollectedCoins", "EnemyHealth", "GameLevelLabel", "SteerHint"},
     {{"EnemyHealthFill", "EnemyHealth"}}},
    {"LevelCompleted",
     {"CompletedCard", "TapToContinue"},
     {{"NextLevelButtonHolder", "CompletedCard"}, {"TotalRewardAmount", "CompletedCard"}}},
    {"LevelFailed", {"FailedCard"}, {{"RetryButtonHolder", "FailedCard"}, {"FailedRewardAmount", "FailedCard"}}},
};

Rect screenRect(SceneObject& o) {
  const auto c = o.getComponent<UiRect>()->worldCorners();
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

bool overlaps(const Rect& a, const Rect& b) {
  constexpr float e = 0.5f;  // touching edges are apart
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height && b.y + e < a.y + a.height;
}

bool within(const Rect& in, const Rect& out) {
  constexpr float e = 0.5f;
  return in.x + e >= out.x && in.y + e >= out.y && in.x + in.width <= out.x + out.width + e &&
         in.y + in.height <= out.y + out.height + e;
}

class LayoutFitTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    Kelvaro::Roadvex::ZelPlayerData::setLevel(2);  // the upgrade panel shows from level 2 on
  }

  void show(const std::string& state) {
    // The start screen is on show at start-up and after the settings close.
    if (state == "MainMenu") Kelvaro::Roadvex::StartScreen::Instance()->UpdateUpgradePanel();
    if (state == "Settings") gm->OpenSettings();
    if (state == "Playing") gm->StartLevel();
    if (state == "LevelCompleted") gm->LevelCompleted();
    if (state == "LevelFailed") gm->LevelFailed();
    // Within the in-game level label's first second; past the end screens' pop-in and tap prompt.
    run(state == "Playing" ? 0.5f : 1.2f);
  }

  // Every part of the screen on show inside the window and clear of the others at this size.
  void expectFits(const ScreenParts& s, Vec2 window) {
    Device::setScreenSize(window);
    frame();
    const Rect screen{0, 0, window.x, window.y};
    const std::string where =
        std::string(s.state) + " at " + std::to_string(int(window.x)) + "x" + std::to_string(int(window.y));
    std::vector<std::pair<std::string, Rect>> rects;
    for (const std::string& name : s.apart) {
      SceneObject* o = find(name);
      ASSERT_TRUE(o && o->activeInHierarchy()) << name << " not shown, " << where;
      rects.emplace_back(name, screenRect(*o));
      EXPECT_TRUE(within(rects.back().second, screen)) << name << " leaves the window, " << where;
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(overlaps(rects[i].second, rects[j].second))
            << rects[i].first << " overlaps " << rects[j].first << ", " << where;
    for (const auto& [part, whole] : s.inside) {
      SceneObject* p = find(part);
      SceneObject* w = find(whole);
      ASSERT_TRUE(p && w) << part << " or " << whole << " missing";
      EXPECT_TRUE(within(screenRect(*p), screenRect(*w))) << part << " sticks out of " << whole << ", " << where;
    }
  }

  // Each screen in turn, checked at each window size while it shows.
  void expectAllFit(const std::vector<Vec2>& windows) {
    for (const ScreenParts& s : kScreens) {
      show(s.state);
      for (Vec2 w : windows) expectFits(s, w);
      if (s.state == std::string("Settings")) gm->CloseSettings();
    }
  }
};

TEST_F(LayoutFitTest, PortraitPhoneSizes) { expectAllFit({{360, 640}, {360, 800}, {540, 960}, {1080, 1920}}); }

TEST_F(LayoutFitTest, LandscapeWindows) { expectAllFit({{1280, 720}, {1920, 1080}, {700, 394}, {1024, 768}}); }

TEST_F(LayoutFitTest, AResizeLaysTheShownScreenOutAgain) {
  show("MainMenu");
  Device::setScreenSize({1920, 1080});
  frame();
  const Rect wide = screenRect(*find("StartButtonHolder"));
  EXPECT_NEAR(wide.x + wide.width / 2, 960, 1) << "centred in the wide window";
  EXPECT_LE(wide.y + wide.height, 1080);
  Device::setScreenSize({540, 960});
  frame();
  const Rect tall = screenRect(*find("StartButtonHolder"));
  EXPECT_NEAR(tall.x + tall.width / 2, 270, 1);
  EXPECT_NEAR(tall.width, wide.width * (0.5f / 0.5625f), 1) << "scaled by the smaller of the width and height ratios";
  // The back button follows the window's corner.
  show("Playing");
  Device::setScreenSize({1920, 1080});
  frame();
  EXPECT_LT(screenRect(*find("HomeButton")).x, 100);
  EXPECT_GT(screenRect(*find("CollectedCoins")).x, 1500);
}

// The steering hint goes with the first drag or steering key of a level and is back for the next.
TEST_F(LayoutFitTest, TheSteeringHintWaitsForTheFirstSteer) {
  show("Playing");
  EXPECT_TRUE(activeInHierarchy("SteerHint"));
  Input::feedPointerDown(270, 600);
  run(0.2f);
  EXPECT_TRUE(activeInHierarchy("SteerHint")) << "a press alone is not a drag";
  Input::feedPointerMove(300, 600);
  frame();
  EXPECT_FALSE(activeInHierarchy("SteerHint"));
  Input::feedPointerUp(300, 600);
  frame();
  show("LevelFailed");
  show("Playing");
  EXPECT_TRUE(activeInHierarchy("SteerHint"));
  Input::feedKeyDown("Left");
  frame();
  EXPECT_FALSE(activeInHierarchy("SteerHint"));
  Input::feedKeyUp("Left");
}

}  // namespace
}  // namespace roadvex::testing_ui
