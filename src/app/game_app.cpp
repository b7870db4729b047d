#include "app/game_app.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/game_trace.hpp"
#include "app/input_script.hpp"
#include "app/level_result_poster.hpp"
#include "app/platform_services.hpp"
#include "app/scene_registry.hpp"
#include "app/trace.hpp"
#include "data/zel_player_data.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/time.hpp"

namespace roadvex::app {
namespace {
using namespace roadvex::platform;

constexpr float kHeadlessFrame = 1.0f / 60.0f;

bool timeIsUp(const AppOptions& o) {
  return o.seconds && static_cast<double>(Time::realtimeSinceStartup()) + 1e-6 >= *o.seconds;
}
}  // namespace

int runGame(const AppOptions& options) {
  if (options.headless && options.screenshot) {
    std::fprintf(stderr, "roadvex: --screenshot needs a window; it cannot be used with --headless\n");
    return 2;
  }
  std::vector<ScriptCommand> commands;
  if (options.script) {
    auto text = readWholeFile(*options.script);
    if (!text) {
      std::fprintf(stderr, "roadvex: cannot read script %s\n", options.script->c_str());
      return 2;
    }
    try {
      commands = parseScript(*text);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "roadvex: %s: %s\n", options.script->c_str(), e.what());
      return 2;
    }
  }

  DataFolder::set(options.dataDir ? *options.dataDir : DataFolder::defaultPath());
  removeLeftoverTemporaries(DataFolder::path());
  Preferences::reload();
  Resources::setRoot(options.assetsDir ? *options.assetsDir : std::filesystem::path(ROADVEX_ASSET_DIR));
  if (options.language) Device::overrideSystemLanguage(*options.language);
  if (options.offline) Device::overrideNetworkReachable(false);
  Trace::enable(options.trace);
  int errorListener = Log::addListener([](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) Trace::emit("error", {{"text", text}});
  });

  int exitCode = 0;
  {
    Engine engine;
    // Declared after the engine so that they are destroyed before it: their destructors detach
    // systems from the engine.
    std::unique_ptr<PlatformServices> services;
    std::unique_ptr<ScriptPlayer> script;
    try {
      services = std::make_unique<PlatformServices>(engine, options);
      LevelResultPoster::Install(engine, options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "roadvex: %s\n", e.what());
      Log::removeListener(errorListener);
      return 1;
    }
    if (options.script) script = std::make_unique<ScriptPlayer>(std::move(commands), services->scriptActions());
    GameTrace gameTrace;
    registerScenes(engine);
    engine.onSceneLoaded = [](int index) { Trace::emit("scene_loaded", {{"index", index}}); };
    engine.loadSceneNow(kBootstrapScene);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!engine.quitRequested() && !timeIsUp(options) && !services->quitRequested()) {
      float frame = kHeadlessFrame;
      if (!options.headless) services->pumpWindowEvents();
      if (!options.headless && !options.fixedFrame) {
        int fps = Time::targetFrameRate();
        if (fps > 0) {
          auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
          std::this_thread::sleep_until(due);
        }
        auto now = Clock::now();
        frame = std::chrono::duration<float>(now - last).count();
        last = now;
      }
      if (script) script->update(Time::realtimeSinceStartup());
      services->beforeFrame();
      {
        // Everything one frame changes in the progress record (a purchase, a level's reward and
        // the next level) reaches disk as one save, before the preferences that go with it.
        Kelvaro::Roadvex::ZelPlayerData::SaveBatch oneSave;
        engine.runFrame(frame);
      }
      Preferences::flush();
    }
    if (options.screenshot && !services->saveScreenshot(*options.screenshot)) exitCode = 1;
    engine.shutdown();
    Preferences::flush();
  }
  Log::removeListener(errorListener);
  return exitCode;
}

}  // namespace roadvex::app
