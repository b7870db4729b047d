/*
 * Feeds raw pointer, touch, key, controller and text events and checks what the input state
 * reports frame by frame. Fed events are queued and take effect at the next advanceFrame, which
 * also ends the down and up edges of the frame before. Held states and axis values last across
 * frames until something changes them. The state is static, so the fixture resets it around each
 * test.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"

using namespace roadvex::platform;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::reset();
    // The height of 800 is what the expected y values are worked out from: window y counts down
    // from the top, screen y up from the bottom.
    Device::setScreenSize({400, 800});
  }
  void TearDown() override { Input::reset(); }
};

// Down and up are true for the one frame in which the change arrived. Held starts together with
// down and is already false in the frame that reports up.
TEST_F(InputTest, PointerEdgesLastExactlyOneFrame) {
  Input::feedPointerDown(10, 100);
  EXPECT_FALSE(Input::pointerDown()) << "fed events wait for the frame to advance";
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerDown());
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_FALSE(Input::pointerUp());
  Input::advanceFrame();
  EXPECT_FALSE(Input::pointerDown());
  EXPECT_TRUE(Input::pointerHeld());
  Input::feedPointerUp();
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerUp());
  EXPECT_FALSE(Input::pointerHeld());
  Input::advanceFrame();
  EXPECT_FALSE(Input::pointerUp());
}

// Window y 100 becomes 800 − 100 = 700, and y 0 becomes 800. The delta is taken in screen pixels,
// so moving up in the window gives a positive y of 100.
TEST_F(InputTest, WindowPixelsBecomeScreenPixelsFromTheBottom) {
  Input::feedPointerDown(10, 100);
  Input::advanceFrame();
  EXPECT_EQ(Input::pointerPosition(), Vec2(10, 700));
  Input::feedPointerMove(30, 0);
  Input::advanceFrame();
  EXPECT_EQ(Input::pointerPosition(), Vec2(30, 800));
  EXPECT_EQ(Input::pointerDelta(), Vec2(20, 100));
  EXPECT_EQ(Input::screenToWindow(Input::windowToScreen({5, 6})), Vec2(5, 6));
}

// Both edges must show in the same frame, although held is already false by its end; code that
// polled held alone would miss the tap. The event list keeps the order and gives each event its
// own position.
TEST_F(InputTest, TapWithinOneFrameReportsDownAndUpInOrder) {
  Input::feedPointerDown(1, 1);
  Input::feedPointerUp(2, 2);
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerDown());
  EXPECT_TRUE(Input::pointerUp());
  EXPECT_FALSE(Input::pointerHeld());
  const auto& events = Input::pointerEventsThisFrame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PointerEventKind::Down);
  EXPECT_EQ(events[1].kind, PointerEventKind::Up);
  EXPECT_EQ(events[1].position, Vec2(2, 798));
}

// An edge needs a real change of state: a release with nothing held and a press while already held
// are both ignored.
TEST_F(InputTest, ReleaseWithoutPressAndDoublePressAreNotExtraEdges) {
  Input::feedPointerUp();
  Input::advanceFrame();
  EXPECT_FALSE(Input::pointerUp());
  Input::feedPointerDown(1, 1);
  Input::advanceFrame();
  Input::feedPointerDown(1, 1);
  Input::advanceFrame();
  EXPECT_FALSE(Input::pointerDown()) << "still held: a repeated press is not a new one";
}

TEST_F(InputTest, OnlyTheFirstFingerDrivesThePointer) {
  Input::feedTouchDown(7, 100, 100);
  Input::feedTouchDown(8, 300, 300);  // a second finger
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerDown());
  EXPECT_EQ(Input::pointerPosition(), Vec2(100, 700));
  // The second finger's move and lift must neither shift the pointer nor release it while finger 7
  // is down.
  Input::feedTouchMove(8, 310, 310);
  Input::feedTouchUp(8, 310, 310);
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_EQ(Input::pointerPosition(), Vec2(100, 700));
  // Move and lift arrive in the same frame, and the pointer still ends at the last position, x =
  // 120.
  Input::feedTouchMove(7, 120, 100);
  Input::feedTouchUp(7, 120, 100);
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerUp());
  EXPECT_EQ(Input::pointerPosition(), Vec2(120, 700));
  Input::feedTouchDown(8, 50, 50);  // after the primary lifted, the next finger takes over
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerDown());
  EXPECT_FALSE(Input::pointerHovers()) << "a finger does not hover";
  // Once the finger is up, a mouse move makes the pointer one that can hover again.
  Input::feedTouchUp(8, 50, 50);
  Input::feedPointerMove(60, 60);
  Input::advanceFrame();
  EXPECT_TRUE(Input::pointerHovers());
}

// Names are fed in one case and queried in the other. The repeated key-down of a held key gives no
// second edge but leaves the key held.
TEST_F(InputTest, KeysByCaseInsensitiveName) {
  Input::feedKeyDown("T");
  Input::advanceFrame();
  EXPECT_TRUE(Input::keyDown("t"));
  EXPECT_TRUE(Input::keyHeld("T"));
  EXPECT_FALSE(Input::keyDown("Escape"));
  Input::feedKeyDown("t");  // key repeat of a held key
  Input::advanceFrame();
  EXPECT_FALSE(Input::keyDown("t"));
  EXPECT_TRUE(Input::keyHeld("t"));
  Input::feedKeyUp("t");
  Input::advanceFrame();
  EXPECT_TRUE(Input::keyUp("T"));
  EXPECT_FALSE(Input::keyHeld("t"));
  Input::advanceFrame();
  EXPECT_FALSE(Input::keyUp("t"));
}

// Buttons and keys are kept in separate sets, so the same name can be held in one and not in the
// other. As with the pointer, releasing a button that was never pressed gives no up edge.
TEST_F(InputTest, ControllerButtonsHaveEdgesApartFromKeys) {
  Input::feedButtonDown("A");
  Input::advanceFrame();
  EXPECT_TRUE(Input::buttonDown("a"));
  EXPECT_TRUE(Input::buttonHeld("A"));
  EXPECT_FALSE(Input::keyHeld("a")) << "controller A is not the keyboard's A";
  Input::advanceFrame();
  EXPECT_FALSE(Input::buttonDown("A"));
  Input::feedButtonUp("A");
  Input::feedButtonUp("B");  // never pressed
  Input::advanceFrame();
  EXPECT_TRUE(Input::buttonUp("A"));
  EXPECT_FALSE(Input::buttonUp("B"));
  EXPECT_FALSE(Input::buttonHeld("A"));
}

// An axis is a level, not an edge: with nothing new fed, −0.5 is still there a frame later. Values
// out of range are clamped, so 7 reads as 1.
TEST_F(InputTest, AxesHoldTheirLastClampedValue) {
  EXPECT_EQ(Input::axis("LeftX"), 0.0f) << "no controller: centred";
  Input::feedAxis("LeftX", 0.25f);
  EXPECT_EQ(Input::axis("LeftX"), 0.0f) << "fed values wait for the frame to advance";
  Input::feedAxis("LeftX", -0.5f);
  Input::feedAxis("lefty", 7.0f);
  Input::advanceFrame();
  EXPECT_FLOAT_EQ(Input::axis("leftx"), -0.5f) << "the last value of the frame counts";
  EXPECT_FLOAT_EQ(Input::axis("LeftY"), 1.0f);
  Input::advanceFrame();
  EXPECT_FLOAT_EQ(Input::axis("LeftX"), -0.5f);
  // NaN compares false with both limits, so a plain clamp would let it through. It has to read as
  // centred instead.
  Input::feedAxis("LeftX", std::numeric_limits<float>::quiet_NaN());
  Input::advanceFrame();
  EXPECT_EQ(Input::axis("LeftX"), 0.0f);
}

// Pieces fed within one frame are joined in the order they came, and the next advance empties the
// text.
TEST_F(InputTest, TypedTextIsKeptForOneFrame) {
  Input::feedText("Zoë ");
  Input::feedText("日本");
  Input::advanceFrame();
  EXPECT_EQ(Input::textThisFrame(), "Zoë 日本");
  Input::advanceFrame();
  EXPECT_EQ(Input::textThisFrame(), "");
}

TEST_F(InputTest, InputSystemAdvancesOncePerEngineFrame) {
  Engine engine;
  InputSystem system;
  engine.addSystem(&system);
  Input::feedKeyDown("a");
  engine.runFrame(1.0f / 60);
  EXPECT_TRUE(Input::keyDown("a"));
  // The frame number was already handled by the system during runFrame, so this call does nothing.
  // A second advance would end the key-down edge before the game could see it.
  Input::advanceFrameOnce(Time::frameCount());  // a second system asking in the same frame
  EXPECT_TRUE(Input::keyDown("a"));
  engine.runFrame(1.0f / 60);
  EXPECT_FALSE(Input::keyDown("a"));
  // The system is destroyed before the engine, being declared after it, so it is taken out while
  // both still exist.
  engine.removeSystem(&system);
}

}  // namespace
