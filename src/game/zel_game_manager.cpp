/*
 * Drives a level from start-up to its end and sells the car upgrades. Start-up sets up the
 * managers below the root, then a routine announces completion and prepares the level. A level
 * step such as StartLevel raises its own event first and then calls setState, which remembers the
 * previous state and announces the new one. A crash leads straight to LevelFailed, an enemy's
 * death to LevelCompleted after a delay. Prices and multipliers are derived from the upgrade
 * levels in the player data and a settings asset loaded on first use.
 */
#include "game/zel_game_manager.hpp"

#include <cstring>
#include <string>

#include "analytics/zel_analytics_manager.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;
using roadvex::platform::NextFrame;
using roadvex::platform::Routine;
using roadvex::platform::Time;
using roadvex::platform::Transform;
using roadvex::platform::WaitRealSeconds;

namespace {
// Keeps the low 32 bits, so a sum past the limit wraps instead of overflowing a signed type:
// 2147483647 + 100 becomes -2147483549.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
}  // namespace

const char* GameStateName(GameState state) {
  switch (state) {
    case GameState::None: return "None";
    case GameState::MainMenu: return "MainMenu";
    case GameState::WaitingToStart: return "WaitingToStart";
    case GameState::Playing: return "Playing";
    case GameState::LevelCompleted: return "LevelCompleted";
    case GameState::LevelFailed: return "LevelFailed";
    case GameState::Settings: return "Settings";
    case GameState::AdminSettings: return "AdminSettings";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "GameState(?)";
}

void ZelGameManager::onStart() { SetupManager(); }

void ZelGameManager::SetupManager() {
  SingletonManager<ZelGameManager>::SetupManager();
  // Runs before the loop below, so the other managers' SetupManager calls come after the player
  // data is initialised.
  ZelPlayerData::Init();
  Time::setTargetFrameRate(60);
  roadvex::platform::SceneObject* root = managersRoot ? managersRoot.get() : &object();
  // A separate copy of the list, so a SetupManager that reparents objects does not disturb the
  // loop. Direct children only; deeper objects are not searched.
  const std::vector<Transform*> children = root->transform().children();
  for (Transform* child : children) {
    ManagerBase* manager = child->object().getComponent<ManagerBase>();
    if (!manager) continue;
    manager->SetupManager();
    ManagerBases.push_back(manager);
  }
  startRoutine(WaitForSetupComplete());
}

Routine ZelGameManager::WaitForSetupComplete() {
  while (!ManagerBases.empty() && Instance() == nullptr) co_await NextFrame{};
  // Listeners get the set-up event first, then two state changes: SetupLevel moves to
  // WaitingToStart and the next line to MainMenu, which leaves WaitingToStart in lastState.
  OnSetupManagerComplete.raise();
  SetupLevel();
  setState(GameState::MainMenu);
}

void ZelGameManager::setState(GameState next) {
  // Repeating the current state must not touch lastState: a second OpenSettings would otherwise
  // store Settings there and CloseSettings could not return to, say, Playing.
  if (next == state) return;
  lastState = state;
  state = next;
  // Raised after both fields are written, so a listener that reads State() sees the new value.
  OnGameStateChanged.raise(next);
}

void ZelGameManager::LoadLevel() { engine().loadScene(ZelPlayerData::GetSceneIndexForCurrentLevel()); }

void ZelGameManager::SetupLevel() {
  OnSetupLevelComplete.raise();
  setState(GameState::WaitingToStart);
}

void ZelGameManager::StartLevel() {
  OnLevelStart.raise();
  setState(GameState::Playing);
  ZelPlayerData::LevelStart();
  if (auto* analytics = ZelAnalyticsManager::instance()) analytics->LevelStart(ZelPlayerData::level());
}

void ZelGameManager::ResetLevel() {
  OnResetLevel.raise();
  SetupLevel();
}

void ZelGameManager::LoadMainMenu() {
  engine().reloadActiveScene();
  OnLeaveLevel.raise();
  setState(GameState::MainMenu);
}

void ZelGameManager::LevelCompleted() {
  OnLevelEnd.raise(true);
  // level() is read before LevelUp runs, so the report carries the value from before that call.
  if (auto* analytics = ZelAnalyticsManager::instance()) analytics->LevelCompleted(ZelPlayerData::level());
  setState(GameState::LevelCompleted);
  ZelPlayerData::LevelUp();
}

void ZelGameManager::LevelFailed() {
  OnLevelEnd.raise(false);
  if (auto* analytics = ZelAnalyticsManager::instance()) analytics->LevelFailed(ZelPlayerData::level());
  // Coins are credited before the state changes, so listeners to LevelFailed already find the new
  // balance.
  ZelPlayerData::setCoins(wrap32(static_cast<std::int64_t>(ZelPlayerData::coins()) + ZelGameGlobals::coinsPerLevelFailed));
  setState(GameState::LevelFailed);
}

void ZelGameManager::OpenSettings() { setState(GameState::Settings); }

void ZelGameManager::CloseSettings() { setState(lastState); }

void ZelGameManager::PlayerCarCrashed() {
  OnPlayerCrashed.raise();
  LevelFailed();
}

void ZelGameManager::CarSetup(CarSteeringHandler* steeringHandler, CarType carType) {
  PlayerCarSetup.raise(steeringHandler, carType);
}

void ZelGameManager::EnemyDied(roadvex::platform::Body* enemyCar) {
  OnEnemyCaught.raise(enemyCar);
  OnObjectiveFinished.raise();
  startRoutine(DeathPreviewRoutine());
}

Routine ZelGameManager::DeathPreviewRoutine() {
  // Listeners hear this before the wait, 4 seconds ahead of the OnLevelEnd raised by
  // LevelCompleted.
  OnTimerStop.raise();
  co_await WaitRealSeconds{ZelGameGlobals::takeDownViewDuration};
  LevelCompleted();
}

const CarUpgradeSettings& ZelGameManager::upgradeSettings() {
  // The loaded asset is kept for later calls. After a failed load the pointer stays empty, so the
  // next call tries again.
  if (!carUpgradeSettings) carUpgradeSettings = CarUpgradeSettings::Load();
  if (!carUpgradeSettings) throw Failure("ZelGameManager has no car upgrade settings (asset \"CarUpgradeSettings\" not found)");
  return *carUpgradeSettings;
}

float ZelGameManager::UpgradeMultiplier(std::int32_t steps, float increasePerLevel) {
  if (steps <= 0) return 1.0f;
  float m = 1.0f;
  for (std::int32_t i = 0; i < steps; ++i) {
    // Repeated addition rounds at each step, so the result can differ in the last digits from 1 +
    // steps * increasePerLevel. An increase of 0 leaves the loop on the first pass.
    const float next = m + increasePerLevel;
    if (next == m) break;  // every further addition gives the same value
    m = next;
  }
  return m;
}

std::int32_t ZelGameManager::UpgradeCost(std::int32_t steps, std::int32_t baseCost, std::int32_t costIncrease) {
  if (steps <= 0) return baseCost;
  // Unsigned arithmetic wraps where signed overflow would be undefined. Base 100, increase 50 and
  // 3 steps give 250.
  const std::uint32_t product = static_cast<std::uint32_t>(steps) * static_cast<std::uint32_t>(costIncrease);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(baseCost) + product);
}

float ZelGameManager::GetPlayerSpeedMultiplier() {
  const auto& s = upgradeSettings();
  return UpgradeMultiplier(ZelPlayerData::PlayerProgress().upgrades.speedLevel, s.SpeedIncreasePerLevel);
}

float ZelGameManager::GetPlayerDamageMultiplier() {
  const auto& s = upgradeSettings();
  return UpgradeMultiplier(ZelPlayerData::PlayerProgress().upgrades.damageLevel, s.DamageIncreasePerLevel);
}

std::int32_t ZelGameManager::GetSpeedUpgradeCost() {
  const auto& s = upgradeSettings();
  return UpgradeCost(ZelPlayerData::PlayerProgress().upgrades.speedLevel, s.UpgradeBaseCost, s.CostIncreasePerLevel);
}

std::int32_t ZelGameManager::GetDamageUpgradeCost() {
  const auto& s = upgradeSettings();
  return UpgradeCost(ZelPlayerData::PlayerProgress().upgrades.damageLevel, s.UpgradeBaseCost, s.CostIncreasePerLevel);
}

void ZelGameManager::BuySpeedUpgrade() {
  // The price is taken before the level goes up; afterwards it would be that of the following
  // upgrade. The balance is not compared with it here, so that check belongs to the caller.
  const std::int32_t price = GetSpeedUpgradeCost();
  ZelPlayerData::setCoins(wrap32(static_cast<std::int64_t>(ZelPlayerData::coins()) - price));
  auto progress = ZelPlayerData::PlayerProgress();
  progress.upgrades.speedLevel = wrap32(static_cast<std::int64_t>(progress.upgrades.speedLevel) + 1);
  ZelPlayerData::setPlayerProgress(progress);
}

void ZelGameManager::BuyDamageUpgrade() {
  const std::int32_t price = GetDamageUpgradeCost();
  ZelPlayerData::setCoins(wrap32(static_cast<std::int64_t>(ZelPlayerData::coins()) - price));
  // A copy is edited, so the new level reaches the player data only through setPlayerProgress.
  auto progress = ZelPlayerData::PlayerProgress();
  progress.upgrades.damageLevel = wrap32(static_cast<std::int64_t>(progress.upgrades.damageLevel) + 1);
  ZelPlayerData::setPlayerProgress(progress);
}

}  // namespace Kelvaro::Roadvex
