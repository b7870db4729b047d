#pragma once
// A clickable widget: colours for its states drawn on a target graphic, a click event, and a
// process-wide event naming every clicked button (for traces).
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/pointer.hpp"

namespace roadvex::platform {

struct ButtonColors {
  Color normal = Color::white();
  Color highlighted{0.96f, 0.96f, 0.96f, 1};
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;
};

class Button : public Component, public PointerHandler {
 public:
  bool interactable = true;
  ButtonColors colors;
  // Drawn with the state colours; the graphic on the same object when not set.
  Ref<Graphic> targetGraphic;
  Event<> onClick;

  // Raised with the button object's name on every click.
  inline static Event<const std::string&> onAnyClick;

  // Enabled, active, interactable and not switched off by a canvas group.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  // Raises the click as a real press and release would.
  void click();

  void onPointerDown(const PointerData&) override;
  void onPointerUp(const PointerData&) override;
  void onPointerClick(const PointerData&) override;

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  Graphic* graphic() const;
  Color stateColor() const;
  bool pressed_ = false;
  // The tint cross-fades from fadeFrom_ to fadeTo_ over colors.fadeDuration.
  Color current_ = Color::white(), fadeFrom_ = Color::white(), fadeTo_ = Color::white();
  float fadeT_ = 1;
  bool colourSet_ = false;
};

}  // namespace roadvex::platform
