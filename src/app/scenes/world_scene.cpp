/*
 * Assembles a complete world scene for a build index and can have the geometry of several worlds
 * started in advance. The managers are created first, then the world itself, whose road and
 * midline the traffic and presentation steps take as input, so it must be built before them. Both
 * entry points load the theme by the same index.
 */
#include "app/scenes/world_scene.hpp"

#include "analytics/zel_analytics_manager.hpp"
#include "app/content/traffic_layouts.hpp"
#include "app/scenes/game_interface.hpp"
#include "app/scenes/presentation_builder.hpp"
#include "app/scenes/world_builder.hpp"
#include "app/scenes/world_geometry.hpp"
#include "app/scenes/world_theme.hpp"
#include "audio/audio_scene.hpp"
#include "game/zel_game_manager.hpp"
#include "game/zel_game_settings.hpp"
#include "game/zel_level_manager.hpp"
#include "localization/database_manager.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using platform::Engine;
using platform::SceneObject;

namespace {
void buildManagers(Engine& engine) {
  SceneObject* gameManagerObject = engine.createObject("GameManager");
  auto* gameManager = gameManagerObject->addComponent<ZelGameManager>();
  gameManagerObject->addComponent<ZelGameSettingsManager>();
  SceneObject* managers = engine.createObject("Managers", &gameManagerObject->transform());
  gameManager->managersRoot = managers;
  engine.createObject("DatabaseManager", &managers->transform())->addComponent<DatabaseManager>();

  // Created without a parent, unlike the database manager, which sits below the game manager.
  engine.createObject("LevelManager")->addComponent<ZelLevelPrefabManager>();
  ZelAnalyticsManager::EnsureInstance(engine);
}
}  // namespace

void buildWorldScene(Engine& engine, int buildIndex) {
  buildManagers(engine);
  BuiltWorld world = buildWorld(engine, loadWorldTheme(buildIndex));
  // Index 3 reads "TrafficLayouts/World3". If it is missing, the Failure leaves with the managers
  // and the world already created in the engine.
  auto traffic = platform::Resources::loadJson("TrafficLayouts/World" + std::to_string(buildIndex));
  if (!traffic) throw platform::Failure("Traffic layouts of world {0} are missing", buildIndex);
  buildTraffic(engine, world.road, world.midline, parseTrafficLayouts(*traffic));
  buildGameInterface(engine);
  BuildSceneAudio(engine);
  buildPresentation(engine, world.midline);
}

void prebuildWorlds(int firstIndex, int count) {
  std::vector<WorldTheme> themes;
  for (int index = firstIndex; index < firstIndex + count; ++index) {
    // The try sits inside the loop so that one unreadable theme drops only its own index. Starting
    // at 2 with a count of 3 covers 2, 3 and 4; exceptions other than Failure still pass through.
    try {
      themes.push_back(loadWorldTheme(index));
    } catch (const platform::Failure&) {
      // Loading the scene reports it.
    }
  }
  prebuildWorldGeometries(themes);
}

}  // namespace roadvex::app
