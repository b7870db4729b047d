/*
 * Moves the tutorial hand with key presses, pointer input and direct calls, then reads its mode,
 * picture, opacity and position. Two things can put the hand on screen: a running tutorial, which
 * moves it between two world points, and a display mode that makes it follow the pointer. The T
 * key serves both, ending a tutorial if there is one and otherwise stepping to the next mode.
 * Screen and world positions are converted to canvas coordinates measured from the middle.
 */
#include <string>
#include <vector>

#include "interface_fixture.hpp"
#include "platform/render/camera.hpp"
#include "ui/game_screen.hpp"
#include "ui/tutorial_hand_script.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

class TutorialHandTest : public InterfaceTest {
 protected:
  TutorialHandScript* hand() { return TutorialHandScript::instance(); }
  // Down and up each get their own frame, so every call counts as one new press.
  void pressKey() {
    Input::feedKeyDown("t");
    frame();
    Input::feedKeyUp("t");
    frame();
  }
};

TEST_F(TutorialHandTest, KeyTCyclesTheModesWhenNoTutorialRuns) {
  ASSERT_NE(hand(), nullptr);
  EXPECT_FALSE(hand()->HandVisible());
  std::vector<TutHandState> seen;
  for (int i = 0; i < 3; ++i) {
    pressKey();
    seen.push_back(hand()->state);
  }
  // Three presses go once round the cycle and end on Off.
  EXPECT_EQ(seen, (std::vector<TutHandState>{TutHandState::Pressed, TutHandState::Always, TutHandState::Off}));
}

TEST_F(TutorialHandTest, KeyTEndsARunningTutorialAndKeepsTheMode) {
  hand()->state = TutHandState::Always;
  hand()->ShowTutorial({0, 0, 0}, {100, 100, 0});
  EXPECT_TRUE(TutorialHandScript::tutorialOn);
  // Leaves the tutorial time to bring the hand in before it is interrupted.
  run(1.2f);
  EXPECT_TRUE(hand()->HandVisible());
  pressKey();
  EXPECT_FALSE(TutorialHandScript::tutorialOn);
  // The press was used up by ending the tutorial, so the mode did not step on to Off. The hand is
  // gone even though the mode is Always.
  EXPECT_EQ(hand()->state, TutHandState::Always);
  EXPECT_FALSE(hand()->HandVisible());
}

TEST_F(TutorialHandTest, PressedModeFadesOutAfterReleaseWhileAlwaysModeStays) {
  // The pointer feed takes window coordinates, while the position checks below count in screen
  // pixels, so the point is converted first.
  const Vec2 point = Input::screenToWindow({100, 100});
  hand()->state = TutHandState::Pressed;
  Input::feedPointerDown(point.x, point.y);
  frame();
  EXPECT_TRUE(hand()->HandVisible());
  EXPECT_EQ(hand()->hand->sprite->name, "hand");
  // It sits under the pointer: (100, 100) of a 540 x 960 screen on the 1080 x 1920 canvas.
  EXPECT_NEAR(hand()->handTRN->anchoredPosition().x, (100.0f / 540 - 0.5f) * 1080, 0.5f);
  // 100 / 960 - 0.5 is about -0.396, and times 1920 gives -760: below the middle is negative. In
  // the same way x comes to -340.
  EXPECT_NEAR(hand()->handTRN->anchoredPosition().y, (100.0f / 960 - 0.5f) * 1920, 0.5f);
  // The hand first appears with the open picture and changes to the pressed one a moment later, so
  // the second check needs this wait. On release the picture changes back within a frame.
  run(0.15f);
  EXPECT_EQ(hand()->hand->sprite->name, "hand_pressed");
  Input::feedPointerUp(point.x, point.y);
  frame();
  EXPECT_EQ(hand()->hand->sprite->name, "hand");
  // Lands in the middle of the fade-out, where the opacity is strictly between 0 and 1. The next
  // 0.4 s take it to the end.
  run(0.25f);
  EXPECT_GT(hand()->hand->color.a, 0.0f);
  EXPECT_LT(hand()->hand->color.a, 1.0f);
  run(0.4f);
  EXPECT_FALSE(hand()->HandVisible());

  hand()->state = TutHandState::Always;
  Input::feedPointerDown(point.x, point.y);
  frame();
  EXPECT_EQ(hand()->hand->sprite->name, "hand_pressed");
  Input::feedPointerUp(point.x, point.y);
  // Well beyond the time in which Pressed mode faded out completely, so full opacity here
  // separates the two modes.
  run(1);
  EXPECT_TRUE(hand()->HandVisible());
  EXPECT_EQ(hand()->hand->sprite->name, "hand");
  EXPECT_FLOAT_EQ(hand()->hand->color.a, 1.0f);
}

TEST_F(TutorialHandTest, ViewCentreMapsToTheCanvasPivot) {
  // Without a camera, world x and y are screen pixels.
  const Vec2 screen = Device::screenSize();
  const Vec2 centre = hand()->UIPos({screen.x / 2, screen.y / 2, 0});
  EXPECT_NEAR(centre.x, 0, 1e-3);
  EXPECT_NEAR(centre.y, 0, 1e-3);
  // The top right corner lies half a canvas away from the middle in both directions.
  const Vec2 corner = hand()->UIPos({screen.x, screen.y, 0});
  const Vec2 canvasSize = hand()->canvas->size();
  EXPECT_NEAR(corner.x, canvasSize.x / 2, 1e-2);
  EXPECT_NEAR(corner.y, canvasSize.y / 2, 1e-2);

  // With a camera: a point straight ahead of it.
  SceneObject* camObject = engine().createObject("MainCamera");
  // The tag is set along with the component so that this camera is taken as the main one.
  camObject->setTag("MainCamera");
  camObject->addComponent<Camera>();
  camObject->transform().setPosition({3, 2, -10});
  // Same x and y as the camera and 15 units further along z, so it falls on the middle of the view
  // although its world position is not the origin.
  const Vec2 ahead = hand()->UIPos({3, 2, 5});
  EXPECT_NEAR(ahead.x, 0, 1e-2);
  EXPECT_NEAR(ahead.y, 0, 1e-2);
}

TEST_F(TutorialHandTest, GameScreenTutorialLoopsInPlaceUntilHidden) {
  ASSERT_TRUE(click("StartButton"));
  GameScreen* screen = GameScreen::Instance();
  screen->ShowTutorial();
  EXPECT_TRUE(TutorialHandScript::tutorialOn);
  run(1.6f);
  EXPECT_TRUE(hand()->HandVisible());
  // Compared exactly: start and end of this tutorial are the same point, so the looping movement
  // must not shift the hand at all.
  EXPECT_EQ(hand()->handTRN->anchoredPosition().x, hand()->UIPos({}).x);
  screen->HideTutorial();
  EXPECT_FALSE(TutorialHandScript::tutorialOn);
  EXPECT_FALSE(hand()->HandVisible());
  // Long enough for another round of the loop, which would bring the hand back if hiding had not
  // stopped it.
  run(3);
  EXPECT_FALSE(hand()->HandVisible());
}

}  // namespace
}  // namespace roadvex::testing_ui
