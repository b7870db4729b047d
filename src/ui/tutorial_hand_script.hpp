#pragma once
// A drawn hand on the interface canvas: a pointer aid that follows presses (mode cycled with the
// key T or set from the admin settings), and a looping drag tutorial between two world positions.
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

enum class TutHandState : std::int32_t { Off = 0, Pressed = 1, Always = 2 };
const char* TutHandStateName(TutHandState state);

class TutorialHandScript : public roadvex::platform::Component {
 public:
  static TutorialHandScript* instance() { return _instance.get(); }
  static inline bool tutorialOn = false;

  TutHandState state = TutHandState::Off;
  roadvex::platform::Ref<roadvex::platform::UiRect> handTRN;
  roadvex::platform::Ref<roadvex::platform::Image> hand;
  // Sprite names of the open and the pressing hand.
  std::string hand1 = "hand";
  std::string hand2 = "hand_pressed";
  float handScale = 1;
  roadvex::platform::Ref<roadvex::platform::UiRect> canvas;
  roadvex::platform::Vec3 startPos{}, endPos{};

  void Show();
  void Hide();
  void Move(const roadvex::platform::Vec3& worldPos);
  // Anchored position on the canvas, relative to the canvas's pivot. Without a camera, world x and
  // y are taken as screen pixels.
  roadvex::platform::Vec2 UIPos(const roadvex::platform::Vec3& worldPos) const;
  void Press();
  void Release();
  void ShowTutorial(const roadvex::platform::Vec3& startPosIn, const roadvex::platform::Vec3& endPosIn);
  void HideTutorial();

  bool HandVisible() const;

  roadvex::platform::Routine PressRoutine();
  roadvex::platform::Routine ReleaseRoutine();
  roadvex::platform::Routine DragRoutine();

 protected:
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void SetHandActive(bool on);
  void SetPicture(const std::string& sprite);
  void StopHandRoutines();
  roadvex::platform::Vec3 PointerToWorld(roadvex::platform::Vec2 screen) const;

  roadvex::platform::RoutineId drag_ = 0, press_ = 0, release_ = 0;
  static inline roadvex::platform::Ref<TutorialHandScript> _instance;
};

}  // namespace Kelvaro::Roadvex
