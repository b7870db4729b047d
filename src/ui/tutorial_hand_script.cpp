/*
 * Drives one hand image from two sources that exclude each other through tutorialOn. In pointer
 * mode onUpdate moves the hand to the pointer and starts the press and release routines; in
 * tutorial mode DragRoutine loops between startPos and endPos. Both place the hand through UIPos,
 * which turns a world position into a canvas position. The three routine ids are shared state:
 * starting a press, a release or a tutorial first stops whatever was running.
 */
#include "ui/tutorial_hand_script.hpp"

#include <algorithm>

#include "game/zel_lerp.hpp"
#include "platform/core/device.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

const char* TutHandStateName(TutHandState state) {
  switch (state) {
    case TutHandState::Off: return "Off";
    case TutHandState::Pressed: return "Pressed";
    case TutHandState::Always: return "Always";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "Off";
}

void TutorialHandScript::onCreate() { _instance.reset(this); }

void TutorialHandScript::onDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void TutorialHandScript::onStart() {
  SetPicture(hand1);
  if (UiRect* r = handTRN.get()) r->transform().setLocalScale(Vec3{1, 1, 1} * handScale);
  Hide();
  // UIPos measures against the parent's rect; until this is set it returns the origin.
  if (Transform* parent = transform().parent()) canvas.reset(parent->object().getComponent<UiRect>());
}

void TutorialHandScript::SetHandActive(bool on) {
  if (Image* h = hand.get()) h->object().setActive(on);
}

bool TutorialHandScript::HandVisible() const {
  Image* h = hand.get();
  return h && h->object().activeSelf();
}

void TutorialHandScript::SetPicture(const std::string& sprite) {
  if (Image* h = hand.get()) h->setSprite(sprite);
}

void TutorialHandScript::StopHandRoutines() {
  for (RoutineId* id : {&drag_, &press_, &release_}) {
    if (*id) stopRoutine(*id);
    *id = 0;
  }
}

void TutorialHandScript::Show() {
  SetPicture(hand1);
  SetHandActive(true);
}

void TutorialHandScript::Hide() {
  SetHandActive(false);
  StopHandRoutines();
}

// A running drag would overwrite the position on its next step, so it is cancelled first.
void TutorialHandScript::Move(const Vec3& worldPos) {
  if (drag_) stopRoutine(drag_);
  drag_ = 0;
  if (UiRect* r = handTRN.get()) r->setAnchoredPosition(UIPos(worldPos));
}

Vec2 TutorialHandScript::UIPos(const Vec3& worldPos) const {
  Vec2 viewport;
  if (Camera* cam = Camera::main()) {
    const Vec3 v = cam->worldToViewportPoint(worldPos);
    viewport = {v.x, v.y};
  } else {
    const Vec2 screen = Device::screenSize();
    viewport = {screen.x > 0 ? worldPos.x / screen.x : 0.0f, screen.y > 0 ? worldPos.y / screen.y : 0.0f};
  }
  UiRect* c = canvas.get();
  if (!c) return {};
  const Vec2 size = c->size();
  // Viewport 0.75 with pivot 0.5 on a canvas 800 wide gives x = 200, right of the pivot.
  return {(viewport.x - c->pivot().x) * size.x, (viewport.y - c->pivot().y) * size.y};
}

Vec3 TutorialHandScript::PointerToWorld(Vec2 screen) const {
  if (Camera* cam = Camera::main()) {
    const float camZ = cam->transform().position().z;
    // The depth is the negated camera z: a camera at z = -10 gives 10, which reaches the plane z =
    // 0 when it looks along +z.
    const Vec3 depthed = Vec3{screen.x, screen.y, 0} + Vec3{0, 0, -1} * camZ;
    return cam->screenToWorldPoint(depthed);
  }
  return {screen.x, screen.y, 0};
}

void TutorialHandScript::Press() {
  StopHandRoutines();
  press_ = startRoutine(PressRoutine());
}

void TutorialHandScript::Release() {
  StopHandRoutines();
  release_ = startRoutine(ReleaseRoutine());
}

void TutorialHandScript::ShowTutorial(const Vec3& startPosIn, const Vec3& endPosIn) {
  tutorialOn = true;
  startPos = startPosIn;
  endPos = endPosIn;
  StopHandRoutines();
  drag_ = startRoutine(DragRoutine());
}

void TutorialHandScript::HideTutorial() {
  tutorialOn = false;
  StopHandRoutines();
  Hide();
}

void TutorialHandScript::onUpdate() {
  if (Input::keyDown("t")) {
    // During a tutorial the key only closes it; otherwise the mode steps Off, Pressed, Always and
    // back to Off.
    if (tutorialOn)
      HideTutorial();
    else
      state = static_cast<TutHandState>((static_cast<int>(state) + 1) % 3);
  }
  // Going on would let Move stop the tutorial's drag routine.
  if (tutorialOn) return;
  if (Input::pointerDown() && state != TutHandState::Off) Press();
  if (state != TutHandState::Off) Move(PointerToWorld(Input::pointerPosition()));
  if (Input::pointerUp() && state != TutHandState::Off) Release();
}

Routine TutorialHandScript::PressRoutine() {
  // Undoes the transparency left by a fade that ran or was cut short.
  if (Image* h = hand.get()) h->color = Color::white();
  SetPicture(hand1);
  SetHandActive(true);
  if (state == TutHandState::Pressed) co_await WaitSeconds{0.1f};
  SetPicture(hand2);
  press_ = 0;
}

Routine TutorialHandScript::ReleaseRoutine() {
  SetPicture(hand1);
  // In Always mode the hand stays visible with the open picture, so there is no fade.
  if (state != TutHandState::Pressed) {
    release_ = 0;
    co_return;
  }
  float t = 0;
  for (;;) {
    if (t >= 1) break;
    if (Image* h = hand.get()) h->color = ZelLerp::EaseInCubic(Color::white(), Color{1, 1, 1, 0}, t, 1.0f);
    t += Time::deltaTime() / 0.5f;
    co_await NextFrame{};
  }
  // Cleared before Hide, which stops each routine whose id is set and would otherwise stop this
  // one from within.
  release_ = 0;
  Hide();
}

Routine TutorialHandScript::DragRoutine() {
  co_await WaitSeconds{1.0f};
  for (;;) {
    SetPicture(hand1);
    if (UiRect* r = handTRN.get()) r->setAnchoredPosition(UIPos(startPos));
    SetHandActive(true);
    co_await WaitSeconds{0.5f};
    SetPicture(hand2);
    co_await WaitSeconds{0.5f};
    float t = 0;
    while (t < 1) {
      // The move takes 2 seconds; capping t at 1 makes the last step land exactly on endPos.
      t = std::min(1.0f, t + Time::deltaTime() / 2.0f);
      const Vec3 world = ZelLerp::EaseInOutCubic(startPos, endPos, t, 1.0f);
      // Converted anew each frame, so the hand stays over the world point even if the camera
      // moves.
      if (UiRect* r = handTRN.get()) r->setAnchoredPosition(UIPos(world));
      co_await WaitEndOfFrame{};
    }
    co_await WaitSeconds{0.25f};
    SetPicture(hand1);
    co_await WaitSeconds{0.5f};
    SetHandActive(false);
    co_await WaitSeconds{0.5f};
  }
}

}  // namespace Kelvaro::Roadvex
