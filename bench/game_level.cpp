/*
 * Runs the game headless under the autoplay bot so that a benchmark can drive it frame by frame.
 * The constructor gives it a throwaway data folder, hooks the level and step events and loads the
 * bootstrap scene; after that playInto() and step() advance it by repeating runFrame(). The event
 * handlers set the playing flag, start time and step count that those loops test. Time, folder,
 * preferences and level events are static, so instances should not overlap.
 */
#include "game_level.hpp"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/app_options.hpp"
#include "app/platform_services.hpp"
#include "app/scene_registry.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/physics_world.hpp"

namespace roadvex::bench {

using Kelvaro::Roadvex::ZelGameManager;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

std::filesystem::path makeDataDir() {
  // mkdtemp writes the unique name over the X's in place, so the pattern becomes the folder's
  // path.
  std::string pattern = (std::filesystem::temp_directory_path() / "roadvex-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a data folder for the benchmark");
  return pattern;
}

// Used for both += and -=, so the destructor names the same method and object that the constructor
// added.
template <auto Method, class... Args>
platform::Delegate<void(Args...)> bound(GameLevel* self) {
  return platform::Delegate<void(Args...)>::template bind<Method>(self);
}
}  // namespace

struct GameLevel::Services {
  std::unique_ptr<app::PlatformServices> platform;
};

GameLevel::GameLevel() : dataDir_(makeDataDir()), services_(std::make_unique<Services>()) {
  platform::Time::reset();
  platform::DataFolder::set(dataDir_);
  platform::Preferences::reload();
  platform::Resources::setRoot(ROADVEX_ASSET_DIR);
  app::AppOptions options;
  options.headless = true;
  options.autoplay = true;
  options.levels = 1;
  options.dataDir = dataDir_;
  services_->platform = std::make_unique<app::PlatformServices>(engine_, options);
  ZelGameManager::OnLevelStart += bound<&GameLevel::levelStarted>(this);
  ZelGameManager::OnLevelEnd += bound<&GameLevel::levelEnded, bool>(this);
  engine_.onFixedStepTimed = [this](double seconds) {
    ++steps_;
    lastStep_ = seconds;
    if (afterStep) afterStep(seconds);
  };
  app::registerScenes(engine_);
  engine_.loadSceneNow(app::kBootstrapScene);
}

GameLevel::~GameLevel() {
  ZelGameManager::OnLevelStart -= bound<&GameLevel::levelStarted>(this);
  ZelGameManager::OnLevelEnd -= bound<&GameLevel::levelEnded, bool>(this);
  engine_.onFixedStepTimed = nullptr;
  engine_.shutdown();
  platform::Preferences::flush();
  services_.reset();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dataDir_, ignored);
}

platform::PhysicsWorld& GameLevel::physics() { return *platform::PhysicsWorld::current(); }

void GameLevel::levelStarted() {
  playing_ = true;
  levelStartedAt_ = platform::Time::time();
}

void GameLevel::levelEnded(bool) { playing_ = false; }

void GameLevel::runFrame() {
  services_->platform->beforeFrame();
  {
    Kelvaro::Roadvex::ZelPlayerData::SaveBatch oneSave;
    engine_.runFrame(kFrame);
  }
  platform::Preferences::flush();
}

bool GameLevel::playInto(double seconds) {
  // At most 18,000 frames of 1/60 s, which is 300 s of game time.
  for (int frame = 0; frame < 60 * 300; ++frame) {
    if (playing_ && platform::Time::time() - levelStartedAt_ >= seconds) return true;
    runFrame();
  }
  return false;
}

double GameLevel::step() {
  // A frame is shorter than a 0.02 s step, so about one frame in six runs none and the loop goes
  // on to the next.
  const std::uint64_t before = steps_;
  while (steps_ == before) runFrame();
  return lastStep_;
}

}  // namespace roadvex::bench
