/*
 * Runs small UI scripts inside a live engine and checks what they do to labels, button faces and
 * images. A test builds its widget on one canvas, made on first use, attaches the script under
 * test, then changes the player's coins or feeds pointer events and reads the widget back. Work
 * that belongs to the frame loop shows up after frame() or run(), so the order of stimulus, frame
 * and check matters.
 */
#include <string>
#include <vector>

#include "data/zel_player_data.hpp"
#include "interface_fixture.hpp"
#include "platform/ui/widget_animator.hpp"
#include "ui/button_script.hpp"
#include "ui/coin_labels.hpp"
#include "ui/swipe_glow.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

class WidgetsTest : public EngineTest {
 protected:
  Canvas* canvas() {
    if (!canvas_) canvas_ = Ui::createCanvas(engine(), "WidgetCanvas");
    return canvas_;
  }
  Canvas* canvas_ = nullptr;
};

TEST_F(WidgetsTest, CoinLabelFollowsTheBalanceUntilDestroyed) {
  ZelPlayerData::setCoins(250);
  TextLabel* l = Ui::createLabel("Coins", canvas()->transform(), "");
  l->object().addComponent<CoinLabelScript>()->label.reset(l);
  frame();
  EXPECT_EQ(l->text, "250");
  ZelPlayerData::setCoins(1234);
  EXPECT_EQ(l->text, "1234");
  // Compared with a count taken beforehand, so other listeners on this shared event do not disturb
  // the check. The label's own subscription must be gone once a frame has followed destroy().
  const std::size_t before = ZelPlayerData::ChangeCoins.count();
  engine().destroy(&l->object());
  frame();
  EXPECT_EQ(ZelPlayerData::ChangeCoins.count(), before - 1);
}

TEST_F(WidgetsTest, CollectedCoinLabelBouncesOnlyAboveItsThreshold) {
  ZelPlayerData::setCollectedCoins(0);
  TextLabel* l = Ui::createLabel("Collected", canvas()->transform(), "");
  auto* script = l->object().addComponent<CollectedCoinLabelScript>();
  script->label.reset(l);
  script->coins = 5;
  frame();
  EXPECT_EQ(l->text, "0");
  ZelPlayerData::setCollectedCoins(3);
  EXPECT_EQ(l->text, "3");
  frame();
  EXPECT_FLOAT_EQ(l->transform().localScale().x, 1.0f) << "no bounce at or below the threshold";

  ZelPlayerData::setCollectedCoins(8);
  EXPECT_EQ(l->text, "8");
  // The scale rises and falls again within one bounce, so the test keeps the highest of 20 samples
  // instead of reading one frame. The totals 3 and 8 lie on either side of the threshold 5.
  float peak = 1;
  for (int i = 0; i < 20; ++i) {
    frame();
    peak = std::max(peak, l->transform().localScale().x);
  }
  EXPECT_GT(peak, 1.05f);
  run(0.3f);
  EXPECT_FLOAT_EQ(l->transform().localScale().x, 1.0f);
  engine().destroy(&l->object());
  frame();
  // Changes the count after the label is gone: a subscription left behind would reach a destroyed
  // script here.
  ZelPlayerData::setCollectedCoins(0);
}

TEST_F(WidgetsTest, PressedButtonMovesItsFaceAndReleasedPutsItBack) {
  Button* b = Ui::createButton("Pressy", canvas()->transform(), "GO");
  UiRect* face = b->transform().children().front()->object().getComponent<UiRect>();
  auto* script = b->object().addComponent<ButtonScript>();
  script->rect.reset(face);
  script->offset = {4, -10};
  // The point is fixed before the press, so the release lands on the same spot even though the
  // face has moved by then.
  const Vec2 p = Input::screenToWindow(b->object().getComponent<UiRect>()->worldCenter());
  frame();
  Input::feedPointerDown(p.x, p.y);
  frame();
  EXPECT_EQ(face->anchoredPosition(), (Vec2{4, -10}));
  Input::feedPointerUp(p.x, p.y);
  frame();
  EXPECT_EQ(face->anchoredPosition(), (Vec2{0, 0}));
}

TEST_F(WidgetsTest, ButtonAnimatorFiresItsTriggersAndIgnoresAlertsWithoutAnAnimator) {
  Button* b = Ui::createButton("Animated", canvas()->transform(), "GO");
  auto* animator = b->object().addComponent<WidgetAnimator>();
  auto* dynamic = b->object().addComponent<DynamicButtonAnimator>();
  const Vec2 p = Input::screenToWindow(b->object().getComponent<UiRect>()->worldCenter());
  frame();
  Input::feedPointerDown(p.x, p.y);
  frame();
  EXPECT_EQ(animator->current(), "OnPressed");
  Input::feedPointerUp(p.x, p.y);
  frame();
  EXPECT_EQ(animator->current(), "OnReleased");
  dynamic->OnAlertShow();
  EXPECT_EQ(animator->current(), "AlertShow");

  // This button has no WidgetAnimator, so the alert has nothing to trigger and must pass quietly.
  Button* plain = Ui::createButton("Plain", canvas()->transform(), "GO");
  auto* bare = plain->object().addComponent<DynamicButtonAnimator>();
  EXPECT_NO_THROW(bare->OnAlertShow());
}

TEST_F(WidgetsTest, GlintSweepsFromStartToEndAndStopsWhenSwitchedOff) {
  Image* glint = Ui::createImage("Glint", canvas()->transform(), "glow");
  auto* sweep = glint->object().addComponent<SwipeGlow>();
  sweep->startPosition = {-100, 0};
  sweep->endPosition = {100, 0};
  UiRect* r = glint->rectTransform();
  std::vector<float> xs;
  for (int i = 0; i < 150; ++i) {
    frame();
    xs.push_back(r->anchoredPosition().x);
  }
  // Within the first second it waits, then sweeps over half a second.
  bool sawStart = false, sawMiddle = false, sawEnd = false;
  // Both ends are compared exactly, because the glint must reach them and not just come near. The
  // open range from -90 to 90 leaves both ends out, so it proves that positions in between were
  // shown.
  for (float x : xs) {
    sawStart |= x == -100;
    sawMiddle |= x > -90 && x < 90;
    sawEnd |= x == 100;
  }
  EXPECT_TRUE(sawStart && sawMiddle && sawEnd);
  glint->object().setActive(false);
  const Vec2 frozen = r->anchoredPosition();
  run(3);
  EXPECT_EQ(r->anchoredPosition(), frozen);
}

}  // namespace
}  // namespace roadvex::testing_ui
