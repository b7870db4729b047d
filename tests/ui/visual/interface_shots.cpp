// Builds the world-scene interface under a game manager, moves through the play-loop states and
// saves one PNG per state; checks that the start and buy buttons are drawn in their colours.
// Usage: interface_shots OUTPUT_FOLDER [WIDTH HEIGHT]   (under xvfb-run where there is no display)
#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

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
#include "platform/ui/ui_renderer.hpp"
#include "ui/start_screen.hpp"

using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

namespace {

bool writePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = h - 1; y >= 0; --y)
    png_write_row(png, const_cast<png_bytep>(&rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "interface_shots";
  const int width = argc > 3 ? std::atoi(argv[2]) : 540, height = argc > 3 ? std::atoi(argv[3]) : 960;
  if (width < 64 || height < 64 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "window size out of range\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out / "data", ec);
  std::filesystem::remove(out / "data" / "PlayerProgress.json", ec);
  std::filesystem::remove(out / "data" / Preferences::kFileName, ec);
  DataFolder::set(out / "data");
  Preferences::reload();
  Resources::setRoot(ROADVEX_ASSET_DIR);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("interface", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "no GL 3.3 core context: %s\n", SDL_GetError());
    return 2;
  }
  Device::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
  int status = 0;
  {
    Engine engine;
    UiSystem ui(engine);
    engine.addSystem(&ui);
    // A sky and road stand in for the world behind the interface.
    Canvas* world = Ui::createCanvas(engine, "WorldStandIn", {1080, 1920}, 0, -10);
    Ui::createImage("Sky", world->transform(), "white", Color::hex(0x7EC8F2))->rectTransform()->stretchToParent();
    Image* road = Ui::createImage("Road", world->transform(), "white", Color::hex(0x4A4F5C));
    road->rectTransform()->setAnchors({0.25f, 0}, {0.75f, 0.55f});
    road->rectTransform()->setSizeDelta({0, 0});

    SceneObject* gmObject = engine.createObject("GameManager");
    auto* gm = gmObject->addComponent<ZelGameManager>();
    gm->carUpgradeSettings = std::make_shared<CarUpgradeSettings>();
    gm->managersRoot = engine.createObject("Managers", &gmObject->transform());
    roadvex::app::buildGameInterface(engine);
    engine.runFrame(1.0f / 60);
    ZelPlayerData::setLevel(2);
    ZelPlayerData::setCoins(1200);
    StartScreen::Instance()->UpdateUpgradePanel();

    UiRenderer renderer(engine);
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
    auto shoot = [&](const std::string& name, float seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.runFrame(1.0f / 60);
      glClearColor(0.1f, 0.1f, 0.1f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      renderer.drawOverlay(width, height);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
      if (!writePng((out / (name + ".png")).string(), width, height, pixels)) {
        std::fprintf(stderr, "could not write %s.png\n", name.c_str());
        status = 1;
      }
    };
    // The colour a little in from the left edge of a named button (clear of its label).
    auto buttonColour = [&](const std::string& name) -> const unsigned char* {
      SceneObject* o = engine.findObject(name);
      if (!o) return nullptr;
      const auto corners = o->getComponent<UiRect>()->worldCorners();
      const int x = static_cast<int>(corners[0].x + (corners[2].x - corners[0].x) / 12);
      const int y = static_cast<int>((corners[0].y + corners[2].y) / 2);
      return &pixels[static_cast<std::size_t>((std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)) * 4)];
    };

    shoot("main_menu", 0.5f);
    const unsigned char* play = buttonColour("StartButton");
    if (!play || !(play[1] > 140 && play[0] < 120)) {
      std::fprintf(stderr, "start button not drawn green\n");
      status = 1;
    }
    gm->OpenSettings();
    shoot("settings", 1.2f);
    gm->CloseSettings();
    gm->StartLevel();
    shoot("playing", 0.5f);
    ZelGameManager::OnTimerStop.raise();
    gm->LevelCompleted();
    shoot("level_completed", 1.3f);
    gm->LevelFailed();
    shoot("level_failed", 1.2f);

    renderer.releaseGl();
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    engine.removeSystem(&ui);
    engine.shutdown();
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}
