#pragma once
// The in-game screen: level label for a second, the countdown, the speed-line overlay, the steering
// hint (tapLabel) until the player first steers in the level, and a looping tutorial gesture of
// the hand.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/text_label.hpp"
#include "ui/screen_script.hpp"
#include "ui/timer_widget.hpp"
#include "ui/tutorial_hand_script.hpp"

namespace Kelvaro::Roadvex {

class GameScreen : public ScreenScript<GameScreen> {
 public:
  // Children are temporary interface objects of the level; hiding the screen destroys them.
  roadvex::platform::Ref<roadvex::platform::SceneObject> overlay;
  roadvex::platform::Ref<roadvex::platform::Canvas> canvas;
  roadvex::platform::Ref<roadvex::platform::TextLabel> levelLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> tapLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> coinsLabel;
  roadvex::platform::Ref<roadvex::platform::Button> homeButton;
  roadvex::platform::Ref<TutorialHandScript> tutorialHand;
  roadvex::platform::Ref<TimerWidget> timerWidget;
  roadvex::platform::Ref<roadvex::platform::CanvasGroup> SpeedLineCanvasGroup;

  void Show() override;
  void Hide() override;
  void HideLabel();
  void TweakSpeedLineAlpha(float alpha);
  void ShowTutorial();
  void HideTutorial();

  roadvex::platform::Routine HideLabelLater();
  roadvex::platform::Routine TutorialRoutine();

 protected:
  void onUpdate() override;

 private:
  roadvex::platform::RoutineId hideLabel_ = 0;
  roadvex::platform::RoutineId tutorial_ = 0;
};

}  // namespace Kelvaro::Roadvex
