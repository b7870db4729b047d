#include "app/game_app.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/asset_folder.hpp"
#include "app/fatal_error_screen.hpp"
#include "app/game_trace.hpp"
#include "app/input_script.hpp"
#include "app/level_result_poster.hpp"
#include "app/platform_services.hpp"
#include "app/run_stats.hpp"
#include "app/scenes/presentation_builder.hpp"
#include "app/scenes/world_scene.hpp"
#include "app/save_problem_banner.hpp"
#include "app/scene_registry.hpp"
#include "app/startup_watch.hpp"
#include "app/trace.hpp"
#include "audio/sound_effect.hpp"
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

  const auto dataFolder = options.dataDir ? *options.dataDir : DataFolder::defaultPath();
  const auto assetFolder = options.assetsDir ? *options.assetsDir : defaultAssetFolder();
  // A fatal start-up error ends a headless run at once; a window shows it until it is closed.
  std::optional<std::string> fatal = folderProblem(dataFolder, assetFolder);
  if (fatal && options.headless) {
    std::fprintf(stderr, "roadvex: %s\n", fatal->c_str());
    return 1;
  }
  DataFolder::set(dataFolder);
  if (!fatal) removeLeftoverTemporaries(dataFolder);
  Preferences::reload();
  Resources::setRoot(assetFolder);
  if (options.language) Device::overrideSystemLanguage(*options.language);
  if (options.offline) Device::overrideNetworkReachable(false);
  Trace::enable(options.trace);
  applyPresentationOptions(options);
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
    // Decoding and world building start on threads of their own only now: opening the window can
    // fork a helper process (SDL's session bus), and a process forked while other threads run
    // inherits whatever lock they held at that moment.
    if (!fatal) Kelvaro::Roadvex::PreloadSoundEffects();
    if (!fatal) prebuildWorlds(kFirstWorldScene, kWorldSceneCount);
    if (options.script) script = std::make_unique<ScriptPlayer>(std::move(commands), services->scriptActions());
    GameTrace gameTrace;
    std::unique_ptr<RunStats> stats = options.stats ? std::make_unique<RunStats>(engine) : nullptr;
    StartupWatch startup;
    SaveProblemBanner::Create(engine);
    registerScenes(engine);
    engine.onSceneLoaded = [](int index) { Trace::emit("scene_loaded", {{"index", index}}); };
    if (fatal)
      showFatalError(engine, *fatal);
    else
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
          // With time to spare, the frame drawn last is shown before the wait, not after it.
          if (Clock::now() < due) services->presentPendingFrame();
          std::this_thread::sleep_until(due);
        }
        auto now = Clock::now();
        frame = std::chrono::duration<float>(now - last).count();
        last = now;
      }
      if (stats) stats->frameBegin();
      if (script) script->update(Time::realtimeSinceStartup());
      services->beforeFrame();
      {
        // Everything one frame changes in the progress record (a purchase, a level's reward and
        // the next level) reaches disk as one save, before the preferences that go with it.
        Kelvaro::Roadvex::ZelPlayerData::SaveBatch oneSave;
        engine.runFrame(frame);
      }
      Preferences::flush();
      if (stats) stats->frameEnd();
      startup.frameDone();
      if (!fatal && startup.fatalError()) {
        fatal = startup.fatalError();
        Trace::emit("fatal", {{"text", *fatal}});
        if (options.headless) break;
        showFatalError(engine, *fatal);
      }
    }
    if (fatal) {
      std::fprintf(stderr, "roadvex: cannot start: %s\n", fatal->c_str());
      exitCode = 1;
    }
    if (stats) std::fprintf(stderr, "%s\n", stats->summary().c_str());
    if (options.screenshot && !services->saveScreenshot(*options.screenshot)) exitCode = 1;
    engine.shutdown();
    Preferences::flush();
  }
  Log::removeListener(errorListener);
  return exitCode;
}

}  // namespace roadvex::app
