/*
 * Checks how anchors, pivot, offsets and the canvas scale turn into rectangles on the screen.
 * Widgets are described in canvas units, and a layout pass maps them to screen pixels, which the
 * world corners report. Several tests change the screen size or the transform and lay out again on
 * the same widgets, to show that the anchored description survives. The scale tests need no
 * engine, since they call the factor computation directly.
 */
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

struct RectCase {
  const char* what;
  // Anchors are fractions of the parent's rectangle, the position runs from the anchor to the
  // pivot, and the size delta is added to the span between the anchors. For the band, the width is
  // 1080 - 100 = 980 units centred on 540, so it covers 50 to 1030 units, or 25 to 515 pixels.
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // Expected world (screen pixel) lower-left and upper-right at 540x960 and at 540x1200.
  Vec2 lowA, highA, lowB, highB;
};

// Canvas 1080x1920 matched on width: scale 0.5 on both screens; the taller screen gives a canvas
// 2400 units high, which moves everything anchored above the bottom.
const RectCase kRectCases[] = {
    {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {5, 10}, {55, 35}, {5, 10}, {55, 35}},
    {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {485, 925}, {535, 950}, {485, 1165}, {535, 1190}},
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {200, 200}, {220, 480}, {320, 580}, {220, 600}, {320, 700}},
    {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, -30}, {-100, 80}, {25, 465}, {515, 505}, {25, 585}, {515, 625}},
};

TEST_F(UiTest, AnchorsPivotAndOffsetsPlaceRectsAtTwoScreenSizes) {
  for (const RectCase& c : kRectCases) {
    SCOPED_TRACE(c.what);
    // The previous case left the taller screen behind, so the size is set again before the canvas
    // is made.
    Device::setScreenSize({540, 960});
    Canvas* cv = canvas();
    UiRect* r = Ui::createWidget("w", cv->transform());
    r->setAnchors(c.anchorMin, c.anchorMax);
    r->setPivot(c.pivot);
    r->setAnchoredPosition(c.anchoredPosition);
    r->setSizeDelta(c.sizeDelta);
    Ui::updateLayout(engine());
    auto k = r->worldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, so the two opposite corners pin
    // down the whole rectangle.
    EXPECT_NEAR(k[0].x, c.lowA.x, 1e-3);
    EXPECT_NEAR(k[0].y, c.lowA.y, 1e-3);
    EXPECT_NEAR(k[2].x, c.highA.x, 1e-3);
    EXPECT_NEAR(k[2].y, c.highA.y, 1e-3);
    Device::setScreenSize({540, 1200});
    Ui::updateLayout(engine());
    k = r->worldCorners();
    EXPECT_NEAR(k[0].x, c.lowB.x, 1e-3);
    EXPECT_NEAR(k[0].y, c.lowB.y, 1e-3);
    EXPECT_NEAR(k[2].x, c.highB.x, 1e-3);
    EXPECT_NEAR(k[2].y, c.highB.y, 1e-3);
    engine().destroyImmediately(&cv->object());
  }
}

TEST_F(UiTest, OffsetsOfAStretchedRectAreItsInsets) {
  Canvas* cv = canvas();
  UiRect* r = Ui::createWidget("panel", cv->transform());
  r->stretchToParent();
  r->setOffsetMin({20, 30});
  r->setOffsetMax({-40, -50});
  EXPECT_EQ(r->rect(), (Rect{-510, -920, 1020, 1840}));  // pivot at the centre
  EXPECT_EQ(r->offsetMin(), Vec2(20, 30));
  EXPECT_EQ(r->offsetMax(), Vec2(-40, -50));
  // The size delta is the upper offset minus the lower one: -40 - 20 = -60 and -50 - 30 = -80.
  EXPECT_EQ(r->sizeDelta(), Vec2(-60, -80));
  Ui::updateLayout(engine());
  const auto k = r->worldCorners();
  EXPECT_NEAR(k[0].x, 10, 1e-3);
  EXPECT_NEAR(k[0].y, 15, 1e-3);
  EXPECT_NEAR(k[2].x, 520, 1e-3);
  EXPECT_NEAR(k[2].y, 935, 1e-3);

  // A child sizes against its parent's rectangle, not the canvas.
  UiRect* child = Ui::createWidget("half", r->transform());
  child->setAnchors({0.5f, 0}, {1, 1});
  child->setSizeDelta({0, 0});
  // Half of the parent's 1020 width and all of its 1840 height. Asking for 100x40 then stores the
  // difference from that anchored span: 100 - 510 = -410 and 40 - 1840 = -1800.
  EXPECT_EQ(child->size(), Vec2(510, 1840));
  child->setSize({100, 40});
  EXPECT_EQ(child->sizeDelta(), Vec2(-410, -1800));
}

TEST_F(UiTest, ScaleAndRotationOfTheTransformApplyToCornersAndHits) {
  Canvas* cv = canvas();
  UiRect* r = Ui::createWidget("w", cv->transform());
  r->setSizeDelta({200, 100});  // 100x50 pixels around the screen centre (270, 480)
  r->transform().setLocalScale({2, 2, 1});
  Ui::updateLayout(engine());
  auto k = r->worldCorners();
  EXPECT_NEAR(k[0].x, 270 - 100, 1e-3);
  EXPECT_NEAR(k[2].y, 480 + 50, 1e-3);
  r->transform().setLocalScale({1, 1, 1});
  r->transform().setLocalEulerAngles({0, 0, 90});
  // Turned a quarter: 50 pixels wide and 100 tall on screen.
  EXPECT_TRUE(r->containsScreenPoint({270, 480 + 45}));
  EXPECT_FALSE(r->containsScreenPoint({270 + 45, 480}));
}

TEST_F(UiTest, MovingTheTransformMovesTheAnchoredPosition) {
  Canvas* cv = canvas();
  UiRect* base = Ui::createWidget("JoystickBase", cv->transform());
  base->setAnchors({0, 0}, {0, 0});
  base->setSizeDelta({200, 200});
  UiRect* knob = Ui::createWidget("Knob", base->transform());
  knob->setSizeDelta({80, 80});
  Ui::updateLayout(engine());
  // Put the base where a finger touched (screen pixels); the knob a little to the right of it.
  base->transform().setPosition({100, 300, 0});
  // Set after the base, because moving the parent carries the knob along. It ends 30 pixels to the
  // right of the base, which is 60 units at scale 0.5.
  knob->transform().setPosition({130, 300, 0});
  EXPECT_EQ(base->anchoredPosition(), Vec2(200, 600)) << "canvas units from the lower-left anchor";
  EXPECT_EQ(knob->anchoredPosition(), Vec2(60, 0)) << "measured from the base's centre";
  Ui::updateLayout(engine());
  EXPECT_EQ(base->transform().position(), Vec3(100, 300, 0)) << "layout keeps the moved place";
  knob->setSizeDelta({100, 100});
  EXPECT_EQ(knob->anchoredPosition(), Vec2(60, 0)) << "other setters leave the position alone";
  // A taller screen keeps the base at its anchored place from the bottom.
  Device::setScreenSize({540, 1200});
  Ui::updateLayout(engine());
  EXPECT_EQ(base->transform().position(), Vec3(100, 300, 0));
  // Tweening one axis of the world position moves the anchored position too.
  Tweens::moveAxis(knob->transform(), Axis::X, 150, 1);
  // One step of the tween's full duration finishes it: the knob is then 150 - 100 = 50 pixels from
  // the base, or 100 units.
  Tweens::update(1, 1);
  EXPECT_EQ(knob->anchoredPosition(), Vec2(100, 0));
}

struct ScaleCase {
  Vec2 screen;
  float match;
  float factor;
};

// A match of 0 follows the width and 1 the height. For 2160x960 at 0.5 the ratios are 2 and 0.5;
// their logarithms cancel out, giving 1, where a plain average would give 1.25. An empty screen
// yields 1.
TEST(CanvasScale, FollowsWidthHeightOrTheirLogBlend) {
  const ScaleCase cases[] = {
      {{540, 960}, 0, 0.5f}, {{1080, 1080}, 1, 0.5625f}, {{1080, 1080}, 0, 1}, {{2160, 960}, 0.5f, 1},
      {{2160, 960}, 0, 2},   {{0, 0}, 0, 1},
  };
  for (const ScaleCase& c : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, {1080, 1920}, c.match), c.factor, 1e-5)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(CanvasScale, ExpandTakesTheSmallerRatioSoTheReferenceFitsInside) {
  // For 700x394 the ratios are 0.648 and 0.205, and the smaller one wins, so the full reference
  // height still fits.
  const std::pair<Vec2, float> cases[] = {
      {{540, 960}, 0.5f}, {{1920, 1080}, 0.5625f}, {{360, 800}, 1.0f / 3}, {{700, 394}, 0.2052083f}, {{0, 0}, 1},
  };
  for (const auto& [screen, factor] : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(screen, {1080, 1920}, 0, CanvasScreenMatch::Expand), factor, 1e-5)
        << screen.x << "x" << screen.y;
}

TEST_F(UiTest, RootCanvasCoversTheScreenInReferenceUnits) {
  Device::setScreenSize({1080, 1080});
  Canvas* cv = Ui::createCanvas(engine(), "c", {1080, 1920}, 1);
  Ui::updateLayout(engine());
  // Matched on height, the factor is 1080 / 1920 = 0.5625, so the square screen measures 1080 /
  // 0.5625 = 1920 units each way, while its corners stay at the screen's pixels.
  EXPECT_NEAR(cv->rectTransform().size().x, 1920, 1e-2);
  EXPECT_NEAR(cv->rectTransform().size().y, 1920, 1e-2);
  const auto k = cv->rectTransform().worldCorners();
  EXPECT_NEAR(k[0].x, 0, 1e-3);
  EXPECT_NEAR(k[2].x, 1080, 1e-3);
  EXPECT_NEAR(k[2].y, 1080, 1e-3);
  // One unit is now one pixel; the new mode shows in the canvas size after the next layout pass.
  cv->scaleMode = CanvasScaleMode::ConstantPixelSize;
  Ui::updateLayout(engine());
  EXPECT_NEAR(cv->rectTransform().size().x, 1080, 1e-3);
}

}  // namespace
