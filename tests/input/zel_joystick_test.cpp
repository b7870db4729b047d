/*
 * Drives the on-screen joystick by calling its pointer handlers directly and stepping the engine
 * by sixtieths of a second. Dragging changes the axis and the positions inside the handler call,
 * while holding, returning to the centre and fading need frames to pass. The axis and the four
 * events are static members of ZelJoystick, so the fixture sets them up before each test and
 * clears the events afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "input/zel_joystick.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui.hpp"

namespace roadvex::testing_input {
namespace {
using namespace roadvex::platform;
using Kelvaro::Roadvex::ZelJoystick;

// The joystick area sits at the origin, so screen pixels are its local coordinates.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::reset();
    // The axis is static and would otherwise carry the last test's value into this one.
    ZelJoystick::axis = {};
    ZelJoystick::PointerDownEvent = [this] { ++downs; };
    ZelJoystick::PointerEvent = [this] { ++holds; };
    ZelJoystick::PointerUpEvent = [this] { ++ups; };
    ZelJoystick::PointerDragEvent = [this](Vec2) { ++drags; };
    SceneObject* area = engine.createObject("Area");
    area->addComponent<UiRect>();
    stick = area->addComponent<ZelJoystick>();
    UiRect* base = Ui::createWidget("Base", area->transform());
    base->setSizeDelta({200, 200});
    UiRect* knob = Ui::createWidget("Knob", base->transform());
    stick->joystick.reset(base);
    stick->knob.reset(knob);
    group = area->addComponent<CanvasGroup>();
    stick->joyStickCanvas.reset(group);
    // The references are wired before this first frame; after it the tests expect a hidden stick
    // whose radius is taken from the base.
    engine.runFrame(kFrame);
  }
  void TearDown() override {
    // The handlers capture this fixture, so they must not outlive it in the static events.
    ZelJoystick::PointerDownEvent = ZelJoystick::PointerEvent = ZelJoystick::PointerUpEvent = nullptr;
    ZelJoystick::PointerDragEvent = nullptr;
  }
  static PointerData at(float x, float y, bool dragging = false) {
    PointerData d;
    d.position = {x, y};
    d.dragging = dragging;
    return d;
  }
  static constexpr float kFrame = 1.0f / 60.0f;
  Engine engine;
  ZelJoystick* stick = nullptr;
  CanvasGroup* group = nullptr;
  int downs = 0, holds = 0, ups = 0, drags = 0;
};

TEST_F(JoystickTest, StartsHiddenWithTheRadiusOfItsBase) {
  EXPECT_EQ(group->alpha, 0.0f);
  // Half the width of the 200 by 200 base.
  EXPECT_EQ(stick->maxRadius, 100.0f);
  EXPECT_EQ(ZelJoystick::instance(), stick);
}

// Both calls come before any frame, so the press never reaches the holding state. The state is
// idle after five frames, although the fade lasts longer than that.
TEST_F(JoystickTest, ATapRaisesDownAndUpButNeverHeld) {
  stick->onPointerDown(at(300, 400));
  stick->onPointerUp(at(300, 400));
  for (int i = 0; i < 5; ++i) engine.runFrame(kFrame);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(holds, 0);
  EXPECT_EQ(stick->state, ZelJoystick::State::idle);
}

TEST_F(JoystickTest, HoldingStillRaisesHeldEveryFrameUntilADrag) {
  stick->onPointerDown(at(300, 400));
  engine.runFrame(kFrame);
  EXPECT_EQ(stick->state, ZelJoystick::State::holding);
  // The first frame only enters the holding state; the two that follow raise the event once each.
  engine.runFrame(kFrame);
  engine.runFrame(kFrame);
  EXPECT_EQ(holds, 2);
  EXPECT_EQ(group->alpha, 1.0f);
  stick->onDrag(at(320, 400, true));
  engine.runFrame(kFrame);
  EXPECT_EQ(holds, 2);
  EXPECT_EQ(drags, 1);
}

TEST_F(JoystickTest, ADragOfThreeRadiiPullsTheBaseAlong) {
  stick->onPointerDown(at(300, 400));
  // The finger is 300 from the centre and the radius is 100. The knob stops at 100 and the base
  // takes up the other 200, moving from 300 to 500.
  stick->onDrag(at(600, 400, true));
  EXPECT_EQ(ZelJoystick::axis, (Vec2{1, 0}));
  EXPECT_EQ(stick->knob->anchoredPosition(), (Vec2{100, 0}));
  EXPECT_EQ(stick->joystick->anchoredPosition(), (Vec2{500, 400}));  // two radii right of the touch-down
  stick->onDrag(at(520, 400, true));  // back inside the rim: only the knob moves
  EXPECT_EQ(stick->joystick->anchoredPosition(), (Vec2{500, 400}));
  // Measured from the moved base: (520 - 500) / 100.
  EXPECT_NEAR(ZelJoystick::axis.x, 0.2f, 1e-6);
}

TEST_F(JoystickTest, AfterLiftOffTheAxisIsZeroInAQuarterSecondAndTheStickGoneInHalfOfRealTime) {
  Time::setTimeScale(0.4f);  // slow motion does not slow the fade
  stick->onPointerDown(at(300, 400));
  stick->onDrag(at(600, 400, true));
  stick->onPointerUp(at(600, 400));
  // Fifteen frames are 0.25 s of real time but only 0.1 s of scaled time, so a return driven by
  // scaled time would not be finished here.
  for (int i = 0; i < 15; ++i) engine.runFrame(kFrame);
  EXPECT_NEAR(ZelJoystick::axis.x, 0.0f, 1e-6);
  EXPECT_NEAR(stick->knob->anchoredPosition().x, 0.0f, 1e-4);
  EXPECT_GT(group->alpha, 0.0f);
  // This makes 31 frames, one more than the 30 in half a second, which leaves room for rounding in
  // the summed frame times.
  for (int i = 0; i < 16; ++i) engine.runFrame(kFrame);
  EXPECT_EQ(group->alpha, 0.0f);
  Time::setTimeScale(1);
}

TEST_F(JoystickTest, ATouchDuringTheFadeShowsTheStickAtOnce) {
  stick->onPointerDown(at(300, 400));
  stick->onPointerUp(at(300, 400));
  // Ten frames are about 0.17 s, so the new touch arrives while the fade is still running and must
  // cancel it.
  for (int i = 0; i < 10; ++i) engine.runFrame(kFrame);
  ASSERT_LT(group->alpha, 1.0f);
  stick->onPointerDown(at(100, 100));
  engine.runFrame(kFrame);
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(stick->joystick->anchoredPosition(), (Vec2{100, 100}));
}

}  // namespace
}  // namespace roadvex::testing_input
