/*
 * Runs the in-game screen. Show sets the level text, starts the timer widget and starts a routine
 * that hides the level label after a second, while the per-frame update removes the steering hint
 * at the first drag or steering input. The tutorial is a separate endless routine, started and
 * stopped by its own pair of methods. Both routines keep their ids in members so that a restart
 * can stop the earlier run.
 */
#include "ui/game_screen.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "data/zel_player_data.hpp"
#include "game/zel_lerp.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "ui/localized_text.hpp"
#include "platform/input/input.hpp"
#include "ui/steering_controls.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void GameScreen::Show() {
  if (TextLabel* l = levelLabel.get()) {
    l->setText(LocalizedFormat("LevelNumber", "Level {0}", std::to_string(ZelPlayerData::level())));
    l->object().setActive(true);
  }
  // A pending hide from an earlier Show would otherwise cut the new label's second short.
  if (hideLabel_) stopRoutine(hideLabel_);
  hideLabel_ = startRoutine(HideLabelLater());
  if (TextLabel* hint = tapLabel.get()) hint->object().setActive(true);
  ScreenScript::Show();
  if (TimerWidget* t = timerWidget.get()) t->StartTimer();
}

void GameScreen::Hide() {
  if (SceneObject* o = overlay.get()) {
    // Works on a copy of the list, since destroying children may change the parent's own list
    // during the loop.
    const std::vector<Transform*> children = o->transform().children();
    for (Transform* c : children) engine().destroy(&c->object());
  }
  ScreenScript::Hide();
}

Routine GameScreen::HideLabelLater() {
  co_await WaitSeconds{1.0f};
  // Cleared because the routine is about to end; a later Show then has nothing to stop.
  hideLabel_ = 0;
  HideLabel();
}

void GameScreen::onUpdate() {
  TextLabel* hint = tapLabel.get();
  // Once hidden, the hint ends the update here until Show activates it again.
  if (!active || !hint || !hint->object().activeSelf()) return;
  // The press itself jumps the pointer to the finger; only a move after it is a drag.
  const bool dragged = Input::pointerHeld() && !Input::pointerDown() && Input::pointerDelta().x != 0;
  if (dragged || SteeringControls::Steering()) hint->object().setActive(false);
}

void GameScreen::HideLabel() {
  if (TextLabel* l = levelLabel.get()) l->object().setActive(false);
}

void GameScreen::TweakSpeedLineAlpha(float alpha) {
  if (CanvasGroup* g = SpeedLineCanvasGroup.get()) g->alpha = alpha;
}

void GameScreen::ShowTutorial() {
  TutorialHandScript::tutorialOn = true;
  if (tutorial_) stopRoutine(tutorial_);
  tutorial_ = startRoutine(TutorialRoutine());
}

void GameScreen::HideTutorial() {
  // The routine has no end of its own. It is stopped before the hand is hidden, as another pass of
  // its loop would show the hand again.
  if (tutorial_) stopRoutine(tutorial_);
  tutorial_ = 0;
  if (TutorialHandScript* h = tutorialHand.get()) h->Hide();
  TutorialHandScript::tutorialOn = false;
}

// After 1.5 seconds of lead-in, one pass takes about 4 seconds: 0.5 open, 0.5 pressed, 1 to the
// middle, 1 to the end, 0.5 open and 0.5 hidden.
Routine GameScreen::TutorialRoutine() {
  // The gesture stays in one place until a level gives it somewhere to travel.
  const Vec3 start{}, middle{}, end{};
  // Looked up at each use, because the hand may go away during one of the waits.
  auto handImage = [this]() -> Image* {
    TutorialHandScript* h = tutorialHand.get();
    return h ? h->hand.get() : nullptr;
  };
  auto picture = [this, handImage](bool pressed) {
    TutorialHandScript* h = tutorialHand.get();
    if (Image* img = handImage()) img->setSprite(pressed ? h->hand2 : h->hand1);
  };
  auto place = [this](const Vec3& world) {
    if (TutorialHandScript* h = tutorialHand.get())
      if (UiRect* r = h->handTRN.get()) r->setAnchoredPosition(h->UIPos(world));
  };
  co_await WaitSeconds{1.0f};
  picture(false);
  co_await WaitSeconds{0.5f};
  for (;;) {
    if (TutorialHandScript* h = tutorialHand.get()) h->Show();
    place(start);
    co_await WaitSeconds{0.5f};
    picture(true);
    co_await WaitSeconds{0.5f};
    float t = 0;
    while (t < 1) {
      // The divisor is the length of this leg in seconds; the clamp makes the leg finish exactly
      // on its target.
      t = std::min(1.0f, t + Time::deltaTime() / 1.0f);
      place(ZelLerp::EaseInCubic(start, middle, t, 1.0f));
      co_await NextFrame{};
    }
    t = 0;
    while (t < 1) {
      t = std::min(1.0f, t + Time::deltaTime() / 1.0f);
      place(ZelLerp::EaseOutCubic(middle, end, t, 1.0f));
      co_await NextFrame{};
    }
    picture(false);
    co_await WaitSeconds{0.5f};
    if (Image* img = handImage()) img->object().setActive(false);
    co_await WaitSeconds{0.5f};
  }
}

}  // namespace Kelvaro::Roadvex
