/*
 * Puts an opaque shade over the canvas with the reason written on it, and returns at once. Nothing
 * here waits or quits, so the caller's frame loop has to keep running for the message to be drawn.
 */
#include "app/fatal_error_screen.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::app {
using namespace roadvex::platform;

void showFatalError(Engine& engine, const std::string& message) {
  Engine::ConstructionScope scope(engine);
  Canvas* canvas = Ui::createCanvas(engine, "FatalError", {1080, 1920}, 0.5f, 1000);
  engine.keepAcrossSceneLoads(&canvas->object());
  Image* shade = Ui::createImage("Shade", canvas->transform(), "white", Color{0.08f, 0.08f, 0.1f, 1.0f});
  shade->rectTransform()->stretchToParent();
  TextLabel* text = Ui::createLabel("Message", shade->transform(),
                                    "Roadvex cannot start\n\n" + message + "\n\nClose the window to quit.", 44);
  text->rectTransform()->stretchToParent();
  // The insets leave 80 units free on each side, so on a canvas 1080 units wide the text gets 920.
  text->rectTransform()->setOffsetMin({80, 80});
  text->rectTransform()->setOffsetMax({-80, -80});
}

}  // namespace roadvex::app
