/*
 * Drives a small screen class through the static game-state events and checks when it shows,
 * hides, registers and fades; the safe-zone panel and the canvas script are tested on bare
 * canvases. The screens are built by hand without a game manager, so raising an event is all that
 * moves them. Creation, registration and showing are separate steps: a screen hides itself when
 * created, claims the instance on the set-up event and appears when a state from its list is
 * raised.
 */
#include <string>
#include <vector>

#include "interface_fixture.hpp"
#include "platform/ui/canvas.hpp"
#include "ui/screen_script.hpp"
#include "ui/ui_canvas_script.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

// A screen that records its calls.
class ProbeScreen : public ScreenScript<ProbeScreen> {
 public:
  int shows = 0, hides = 0, setups = 0;
  // The base call comes first because it decides whether this object becomes the registered one; a
  // rejected duplicate is then not counted.
  void SetupScreen() override {
    ScreenScript::SetupScreen();
    if (IsRegistered()) ++setups;
  }
  void Show() override {
    ++shows;
    ScreenScript::Show();
  }
  void Hide() override {
    ++hides;
    ScreenScript::Hide();
  }
};

class ScreenBaseTest : public EngineTest {
 protected:
  // The script sits on the root and hides only the container below it, so it stays active and
  // keeps hearing state changes while hidden. A negative alpha means no fade image; 0 would create
  // one.
  ProbeScreen* make(const std::string& name, float fadeAlpha = -1) {
    Canvas* canvas = Ui::createCanvas(engine(), name + "Canvas");
    UiRect* root = Ui::createWidget(name, canvas->transform());
    UiRect* container = Ui::createWidget(name + "Container", root->transform());
    // Holds back the screen's waking until the function returns. Otherwise the new component would
    // wake inside addComponent, before its container, states and fade were set, and could neither
    // hide the container nor note the authored alpha.
    Engine::ConstructionScope scope(engine());
    auto* s = root->object().addComponent<ProbeScreen>();
    s->container.reset(&container->object());
    s->showStates = {GameState::MainMenu, GameState::Settings};
    if (fadeAlpha >= 0) {
      Image* fade = Ui::createImage(name + "Fade", container->transform(), "white", Color{0, 0, 0, fadeAlpha});
      s->fade.reset(fade);
    }
    return s;
  }
};

TEST_F(ScreenBaseTest, HiddenAtCreationThenFollowsTheState) {
  ProbeScreen* s = make("Probe");
  EXPECT_EQ(s->hides, 1);
  EXPECT_FALSE(s->container->activeSelf());
  EXPECT_FALSE(s->active);
  ZelGameManager::OnGameStateChanged.raise(GameState::MainMenu);
  EXPECT_TRUE(s->container->activeSelf());
  EXPECT_TRUE(s->active);
  // Another state of its list shows it again.
  ZelGameManager::OnGameStateChanged.raise(GameState::Settings);
  // A state from the list calls Show again even though the screen is already open.
  EXPECT_EQ(s->shows, 2);
  ZelGameManager::OnGameStateChanged.raise(GameState::Playing);
  EXPECT_FALSE(s->container->activeSelf());
  EXPECT_FALSE(s->active);
  // Disabled screens do not follow.
  s->setEnabled(false);
  ZelGameManager::OnGameStateChanged.raise(GameState::MainMenu);
  // The count is unchanged from before the screen was disabled, so the event did not reach Show.
  EXPECT_EQ(s->shows, 2);
}

TEST_F(ScreenBaseTest, SecondScreenOfAClassDestroysItselfAtRegistration) {
  ProbeScreen* first = make("First");
  ProbeScreen* second = make("Second");
  // Both screens exist until this event; the one made first takes the instance and the other is
  // turned away.
  ZelGameManager::OnSetupManagerComplete.raise();
  EXPECT_EQ(ProbeScreen::Instance(), first);
  EXPECT_EQ(first->setups, 1);
  EXPECT_EQ(second->setups, 0);
  EXPECT_TRUE(second->object().isDestroyed());
  frame();
  // The removal of the duplicate must not clear an instance that belongs to the first screen. Only
  // destroying the first one does that, below.
  EXPECT_EQ(ProbeScreen::Instance(), first);
  engine().destroy(&first->object());
  frame();
  EXPECT_EQ(ProbeScreen::Instance(), nullptr);
}

TEST_F(ScreenBaseTest, FadeRisesToTheAuthoredAlphaOverOneSecondEvenWhilePaused) {
  ProbeScreen* s = make("Faded", 0.6f);
  EXPECT_FLOAT_EQ(s->fadeAlpha, 0.6f);
  // Stops scaled time, so the fade can move only if it runs on unscaled time.
  Time::setTimeScale(0);
  ZelGameManager::OnGameStateChanged.raise(GameState::MainMenu);
  Image* fade = s->fade.get();
  EXPECT_FLOAT_EQ(fade->color.a, 0.0f);
  std::vector<float> alphas;
  // 70 frames at 60 per second are about 1.17 s, enough to pass the end of the one-second fade.
  for (int i = 0; i < 70; ++i) {
    frame();
    alphas.push_back(fade->color.a);
  }
  // Index 29 is the 30th frame, half a second in, where a steady rise to 0.6 would be near 0.3.
  EXPECT_GT(alphas[29], 0.2f);
  EXPECT_LT(alphas[29], 0.4f);  // about half way after half a second
  // Equal neighbours are allowed because the alpha stays flat once the fade has ended.
  for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]);
  EXPECT_LT(alphas[55], 0.6f);
  EXPECT_FLOAT_EQ(alphas.back(), 0.6f);

  // A second show starts again from 0.
  ZelGameManager::OnGameStateChanged.raise(GameState::Settings);
  EXPECT_FLOAT_EQ(fade->color.a, 0.0f);
  frame();
  // One frame of a one-second rise to 0.6 is about 0.01, far from the old end value.
  EXPECT_LT(fade->color.a, 0.05f);
}

TEST_F(ScreenBaseTest, SafeZoneLeavesATopBandOnDisplaysAtLeastTwiceAsTallAsWide) {
  struct Row {
    Vec2 screen;
    float top;
  };
  // Height over width decides: 1000 / 500 is exactly 2 and gets the band, 1000 / 510 is about 1.96
  // and does not, 1920 / 1080 is about 1.78 and does not, 1000 / 400 is 2.5 and does. The band is
  // a negative top offset, which moves the panel's upper edge down.
  for (Row row : {Row{{500, 1000}, -29}, Row{{510, 1000}, 0}, Row{{1080, 1920}, 0}, Row{{400, 1000}, -29}}) {
    Device::setScreenSize(row.screen);
    Canvas* canvas = Ui::createCanvas(engine(), "SafeCanvas");
    UiRect* panel = Ui::createWidget("Panel", canvas->transform());
    panel->stretchToParent();
    auto* zone = panel->object().addComponent<SafeZone>();
    frame();
    EXPECT_FLOAT_EQ(panel->offsetMax().y, row.top) << row.screen.x;
    EXPECT_FLOAT_EQ(panel->offsetMin().y, 0);
    EXPECT_EQ(SafeZone::Instance(), zone);
    // Same aspect: the panel is left alone.
    panel->setOffsetMax({0, -5});
    // Neither of the two computed offsets is -5, so a recalculation would overwrite it and be
    // noticed.
    zone->UpdatePanel();
    EXPECT_FLOAT_EQ(panel->offsetMax().y, -5);
    // Takes the zone away before the next round, which expects its own zone to be the instance.
    engine().destroy(&canvas->object());
    frame();
  }
}

TEST_F(ScreenBaseTest, CanvasScriptRegistersItsRectangle) {
  Canvas* canvas = Ui::createCanvas(engine(), "Root");
  auto* script = canvas->object().addComponent<UICanvasScript>();
  EXPECT_EQ(UICanvasScript::instance(), script);
  EXPECT_EQ(script->canvasTransform.get(), canvas->object().getComponent<UiRect>());
}

}  // namespace
}  // namespace roadvex::testing_ui
