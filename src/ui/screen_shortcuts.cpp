#include "ui/screen_shortcuts.hpp"

#include "platform/input/input.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::Button;
using roadvex::platform::Input;
using roadvex::platform::Ref;

namespace {
bool mainPressed() {
  return Input::keyDown("Return") || Input::keyDown("Keypad Enter") || Input::keyDown("Space") ||
         Input::buttonDown("A");
}

bool backPressed() { return Input::keyDown("Escape") || Input::buttonDown("B"); }

void pressFirstShown(const std::vector<Ref<Button>>& buttons) {
  for (const Ref<Button>& r : buttons)
    if (Button* b = r.get(); b && b->isInteractable()) {
      b->click();
      return;
    }
}
}  // namespace

void ScreenShortcuts::onUpdate() {
  // One press, one button: a click can change the screen, whose buttons wait for the next press.
  if (mainPressed()) pressFirstShown(mainButtons);
  else if (backPressed()) pressFirstShown(backButtons);
}

}  // namespace Kelvaro::Roadvex
