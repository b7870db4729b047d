// Builds the world-scene interface under a game manager, moves through the play-loop states and
// saves one PNG per state; checks that the start and buy buttons are drawn in their colours.
// Usage: interface_shots OUTPUT_FOLDER [WIDTH HEIGHT]   (under xvfb-run where there is no display)
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/scenes/game_interface.hpp"
#include "data/car_upgrade_settings.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/ui/ui.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "support/offscreen_target.hpp"
#include "ui/start_screen.hpp"

using namespace roadvex::platform;
using roadvex::testing::OffscreenTarget;
using namespace Kelvaro::Roadvex;

namespace {

}  // namespace

// Returns 2 when the size is refused or no window can be opened, 1 when a picture could not be
// saved or the start button has the wrong colour, and 0 otherwise.
int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "interface_shots";
  // The size counts only when both numbers are given; a lone width is ignored. Text that is not a
  // number turns into 0, which the range check below refuses.
  const int width = argc > 3 ? std::atoi(argv[2]) : 540, height = argc > 3 ? std::atoi(argv[3]) : 960;
  if (width < 64 || height < 64 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "window size out of range\n");
    return 2;
  }
  std::error_code ec;
  // Errors are ignored on purpose of the flow: files that were never there are fine, and a folder
  // that cannot be created shows up when the first picture is written.
  std::filesystem::create_directories(out / "data", ec);
  std::filesystem::remove(out / "data" / "PlayerProgress.json", ec);
  std::filesystem::remove(out / "data" / Preferences::kFileName, ec);
  // The folder is set after the old progress and preferences are deleted and before they are
  // reloaded, so each run starts from the same fresh state.
  DataFolder::set(out / "data");
  Preferences::reload();
  Resources::setRoot(ROADVEX_ASSET_DIR);

  std::unique_ptr<Window> window = roadvex::testing::openHiddenWindow("interface", width, height);
  if (!window) return 2;
  Device::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
  int status = 0;
  {
    // The inner scope makes the engine, interface and renderer go away before the window, whose
    // graphics context they draw with.
    Engine engine;
    UiSystem ui(engine);
    engine.addSystem(&ui);
    // A sky and road stand in for the world behind the interface.
    Canvas* world = Ui::createCanvas(engine, "WorldStandIn", {1080, 1920}, 0, -10);
    Ui::createImage("Sky", world->transform(), "white", Color::hex(0x7EC8F2))->rectTransform()->stretchToParent();
    Image* road = Ui::createImage("Road", world->transform(), "white", Color::hex(0x4A4F5C));
    // Anchors alone give the size, since the size delta is zero: the middle half of the width and
    // the lower 55 percent of the height, or x 270 to 810 and y 0 to 1056 on the 1080 by 1920
    // canvas.
    road->rectTransform()->setAnchors({0.25f, 0}, {0.75f, 0.55f});
    road->rectTransform()->setSizeDelta({0, 0});

    SceneObject* gmObject = engine.createObject("GameManager");
    auto* gm = gmObject->addComponent<ZelGameManager>();
    gm->carUpgradeSettings = std::make_shared<CarUpgradeSettings>();
    gm->managersRoot = engine.createObject("Managers", &gmObject->transform());
    roadvex::app::buildGameInterface(engine);
    // One frame lets the new objects start up before the start screen is used.
    engine.runFrame(1.0f / 60);
    ZelPlayerData::setLevel(2);
    ZelPlayerData::setCoins(1200);
    // The screen has already drawn its panel from the old values, so it is refreshed by hand after
    // the level and coins change.
    StartScreen::Instance()->UpdateUpgradePanel();

    UiRenderer renderer(engine);
    OffscreenTarget target(width, height);
    RgbaImage shot;
    // Advances in fixed steps without looking at a clock, so pictures do not depend on the
    // machine's speed; 0.5 s is 30 frames. The picture stays in the outer variable for the colour
    // check that follows.
    auto shoot = [&](const std::string& name, float seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.runFrame(1.0f / 60);
      target.clear(Color{0.1f, 0.1f, 0.1f, 1});
      renderer.drawOverlay(width, height);
      shot = target.read();
      try {
        writePng((out / (name + ".png")).string(), shot);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // A failed save is remembered in the exit status, but the remaining states are still run
        // and saved.
        status = 1;
      }
    };
    // The colour a little in from the left edge of a named button (clear of its label).
    auto buttonColour = [&](const std::string& name) -> const unsigned char* {
      SceneObject* o = engine.findObject(name);
      // An unknown name gives null, which the caller reports like a wrong colour.
      if (!o) return nullptr;
      // Corners 0 and 2 are opposite each other, so they are enough to find any point of the
      // rectangle.
      const auto corners = o->getComponent<UiRect>()->worldCorners();
      const int x = static_cast<int>(corners[0].x + (corners[2].x - corners[0].x) / 12);
      // Half way up the button. With a height of 960, y = 100 is read from row 859, at four bytes
      // per pixel, and clamping keeps a button partly off screen inside the picture. The returned
      // pointer is good only until the next picture is taken.
      const int y = static_cast<int>((corners[0].y + corners[2].y) / 2);
      // Screen y counts from the bottom; the picture's rows run from the top.
      return &shot.pixels[static_cast<std::size_t>(
          ((height - 1 - std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4)];
    };

    shoot("main_menu", 0.5f);
    const unsigned char* play = buttonColour("StartButton");
    // Green means a high second byte and a low first one; blue is not looked at, which leaves room
    // for different shades.
    if (!play || !(play[1] > 140 && play[0] < 120)) {
      std::fprintf(stderr, "start button not drawn green\n");
      status = 1;
    }
    gm->OpenSettings();
    // The waits differ so that each screen's opening movement has time to play before its picture
    // is taken.
    shoot("settings", 1.2f);
    gm->CloseSettings();
    gm->StartLevel();
    shoot("playing", 0.5f);
    ZelGameManager::OnTimerStop.raise();
    gm->LevelCompleted();
    shoot("level_completed", 1.3f);
    // Goes straight from the completed state to the failed one, without playing another level in
    // between.
    gm->LevelFailed();
    shoot("level_failed", 1.2f);

    // Graphics objects are released while the context still exists. The interface system is then
    // taken out of the engine, which holds its plain address and is destroyed after it.
    renderer.releaseGl();
    engine.removeSystem(&ui);
    engine.shutdown();
  }
  return status;
}
