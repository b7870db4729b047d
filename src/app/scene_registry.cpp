/*
 * Registers the car models and level layouts, then the builder callbacks of the bootstrap scene
 * and the world scenes.
 */
#include "app/scene_registry.hpp"

#include <string>

#include "app/content/car_models.hpp"
#include "app/content/level_layouts.hpp"
#include "app/scenes/world_scene.hpp"
#include "audio/scene_world_manager.hpp"

namespace roadvex::app {

void registerScenes(platform::Engine& engine) {
  registerCarModels();
  registerLevelLayouts();
  engine.registerScene(kBootstrapScene, "Bootstrap", [](platform::Engine& e) {
    e.createObject("SceneWorldManager")->addComponent<Kelvaro::Roadvex::SceneWorldManager>();
  });
  for (int i = 0; i < kWorldSceneCount; ++i) {
    // A fresh copy in each pass, captured by value, keeps the builder valid after the loop; the
    // names run from World2 to World4.
    int index = kFirstWorldScene + i;
    engine.registerScene(index, "World" + std::to_string(index), [index](platform::Engine& e) { buildWorldScene(e, index); });
  }
}

}  // namespace roadvex::app
