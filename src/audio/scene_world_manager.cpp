/*
 * The first start marks its object to be kept before it loads the level's scene, so the load
 * spares it.
 */
#include "audio/scene_world_manager.hpp"

#include "data/zel_player_data.hpp"
#include "platform/core/engine.hpp"

namespace Kelvaro::Roadvex {

void SceneWorldManager::onStart() {
  if (_instance) return;
  engine().keepAcrossSceneLoads(&object());
  _instance.reset(this);
  engine().loadScene(ZelPlayerData::GetSceneIndexForCurrentLevel());
}

}  // namespace Kelvaro::Roadvex
