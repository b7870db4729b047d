/*
 * Turns the player's level number into a layout name and then into a loaded level. The base
 * SetupLevel picks levelName and seeds ZelRandom; each derived SetupLevel calls it first, because
 * the resource path is built from that name, and then replaces its own level. The game manager's
 * events reach these methods through delegates held between onEnable and onDisable. ZelRandom is
 * process-wide, so the order of seeding and drawing here decides both the layout and what later
 * draws return.
 */
#include "game/zel_level_manager.hpp"

#include <algorithm>
#include <vector>

#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "game/zel_random.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Delegate;
using roadvex::platform::Failure;
using roadvex::platform::Resources;

namespace {

// Adds through unsigned so that overflow wraps instead of being undefined: 2147483647 + 1 gives
// -2147483648.
std::int32_t add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t kLevelCount = static_cast<std::int32_t>(ZelGameGlobals::allLevels.size());

// A random layout index; rejects black-listed layouts and indices in `avoid`. A pathological seed
// (one that stalls the generator) would never yield an acceptable index, so the draws are bounded
// and then fall back to the first acceptable index.
std::int32_t drawLayout(const std::vector<std::int32_t>& avoid) {
  // Entries of avoid need not be valid indices; one outside the table simply never matches.
  auto acceptable = [&](std::int32_t i) {
    return !ZelGameGlobals::isBlackListed(ZelGameGlobals::allLevels[static_cast<std::size_t>(i)]) &&
           std::find(avoid.begin(), avoid.end(), i) == avoid.end();
  };
  for (int attempt = 0; attempt < 100000; ++attempt) {
    // The false excludes kLevelCount itself, so the draw can index allLevels directly.
    const std::int32_t draw = ZelRandom::Range(0, kLevelCount, false);
    if (acceptable(draw)) return draw;
  }
  for (std::int32_t i = 0; i < kLevelCount; ++i)
    if (acceptable(i)) return i;
  // Reached when the two filters reject every index; the result then ignores both of them.
  return 0;
}

// These helpers let onEnable and onDisable build the same delegate, so that unsubscribing names
// the handler that was subscribed. The bound methods are virtual, so a derived manager's override
// runs.
Delegate<void()> setupHandler(ZelLevelManager* m) { return Delegate<void()>::bind<&ZelLevelManager::SetupLevel>(m); }
Delegate<void()> resetHandler(ZelLevelManager* m) { return Delegate<void()>::bind<&ZelLevelManager::ResetLevel>(m); }
Delegate<void()> startHandler(ZelLevelManager* m) { return Delegate<void()>::bind<&ZelLevelManager::StartLevel>(m); }

}  // namespace

void ZelLevelManager::onCreate() { _instance.reset(this); }

void ZelLevelManager::onEnable() {
  ZelGameManager::OnResetLevel.subscribe(resetHandler(this));
  ZelGameManager::OnSetupLevelComplete.subscribe(setupHandler(this));
  ZelGameManager::OnLevelStart.subscribe(startHandler(this));
}

void ZelLevelManager::onDisable() {
  ZelGameManager::OnResetLevel.unsubscribe(resetHandler(this));
  ZelGameManager::OnSetupLevelComplete.unsubscribe(setupHandler(this));
  ZelGameManager::OnLevelStart.unsubscribe(startHandler(this));
}

void ZelLevelManager::onStart() {}

void ZelLevelManager::SetupLevel() {
  const std::int32_t n = ZelPlayerData::level();
  // A named layout leaves the sequence at this seed. A drawn one does not: GetRandomLevelIndex
  // reseeds and leaves the sequence advanced by its draws.
  ZelRandom::SetSeed(n);
  // Level numbers start at 1 and indices at 0, so level 1 takes entry 0. Zero, negative and too
  // large numbers fall outside the table and get a drawn layout.
  std::int32_t i = add32(n, -1);
  if (i < 0 || i >= kLevelCount) i = GetRandomLevelIndex(i);
  levelName = std::string(ZelGameGlobals::allLevels[static_cast<std::size_t>(i)]);
}

void ZelLevelManager::ResetLevel() { SetupLevel(); }

void ZelLevelManager::StartLevel() {}

std::int32_t ZelLevelManager::GetRandomLevelIndex(std::int32_t level) {
  std::vector<std::int32_t> taken;
  taken.reserve(6);
  // Looks ahead at the three following levels: for level 11 the seeds are 14, 13 and 12. Their
  // draws skip black-listed layouts but use an empty avoid list, so the lookahead does not
  // recurse.
  for (std::int32_t k = 3; k >= 1; --k) {
    const std::int32_t seed = add32(level, k);
    ZelRandom::SetSeed(seed);
    const std::int32_t draw = drawLayout({});
    // The seed is barred along with its draw, which matters when it is itself an index: for level
    // -1 the seeds 2, 1 and 0 exclude the first three entries.
    taken.push_back(seed);
    taken.push_back(draw);
  }
  // Reseeding makes the final draw depend on level alone and not on the lookahead draws, so the
  // same level gives the same layout again.
  ZelRandom::SetSeed(level);
  return drawLayout(taken);
}

// ---- template layouts

void ZelLevelPrefabManager::onStart() {}

void ZelLevelPrefabManager::SetupLevel() {
  ZelLevelManager::SetupLevel();
  // The previous level object goes first, so a repeated setup or a reset does not stack two levels
  // under the manager.
  if (LevelScript* old = level.get()) engine().destroy(&old->object());
  level.reset();
  roadvex::platform::SceneObject* made = Resources::instantiate("PrefabLevels/" + levelName, &transform());
  // level was cleared above, so it stays empty when the template cannot be instantiated.
  if (!made) return;
  LevelScript* script = made->getComponent<LevelScript>();
  // A script on the root wins; the children are searched only when the root has none.
  if (!script) script = made->getComponentInChildren<LevelScript>(true);
  level.reset(script);
}

void ZelLevelPrefabManager::ResetLevel() { SetupLevel(); }

void ZelLevelPrefabManager::StartLevel() {}

// ---- grid layouts

void ZelLevelSOManager::onStart() {}

void ZelLevelSOManager::SetupLevel() {
  ZelLevelManager::SetupLevel();
  // Cleared before loading so that a missing asset cannot leave the previous level's grid in
  // place; the check below relies on this.
  level.reset();
  const std::string path = "LevelSOGrid/" + levelName;
  if (auto j = Resources::loadJson(path)) level = std::make_shared<LevelSOGrid>(LevelSOGrid::fromJson(*j));
  if (!level) throw Failure("Level layout asset {0} is missing", path);
  // Reseeds last, so draws made after setup do not depend on how many the layout choice used.
  // Level 12 with an offsetSeed of 5 starts from seed 17.
  ZelRandom::SetSeed(add32(ZelPlayerData::level(), level->offsetSeed));
}

void ZelLevelSOManager::ResetLevel() { SetupLevel(); }

void ZelLevelSOManager::StartLevel() {}

// ---- section layouts

void ZelLevelSOSectionsManager::onStart() {}

void ZelLevelSOSectionsManager::SetupLevel() {
  ZelLevelManager::SetupLevel();
  // Unlike the grid variant, a missing asset does not throw here; level just stays null.
  level.reset();
  if (auto j = Resources::loadJson("LevelSOSections/" + levelName))
    level = std::make_shared<LevelSOSections>(LevelSOSections::fromJson(*j));
}

void ZelLevelSOSectionsManager::ResetLevel() { SetupLevel(); }

void ZelLevelSOSectionsManager::StartLevel() {}

}  // namespace Kelvaro::Roadvex
