#pragma once
// The spine of a level scene: owns the game state, sets up the other managers, moves the game
// through the level cycle and prices and sells the car upgrades. Everything that reacts to the
// level cycle subscribes to the static events below.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/car_upgrade_settings.hpp"
#include "game/game_state.hpp"
#include "game/singleton_manager.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/event.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/scene_object.hpp"

namespace roadvex::platform {
class Body;
}

namespace Kelvaro::Roadvex {

class CarSteeringHandler;
enum class CarType;

class ZelGameManager : public SingletonManager<ZelGameManager> {
 public:
  // Set on the component. When managersRoot is empty the manager's own object is used.
  roadvex::platform::Ref<roadvex::platform::SceneObject> managersRoot;
  // When empty at the first upgrade query, the data asset "CarUpgradeSettings" is loaded.
  std::shared_ptr<CarUpgradeSettings> carUpgradeSettings;
  // Read-only for everybody but the game manager.
  GameState state = GameState::None;
  GameState lastState = GameState::None;
  std::vector<ManagerBase*> ManagerBases;

  GameState State() const { return state; }
  bool isPlaying() const { return state == GameState::Playing; }

  static inline roadvex::platform::Event<> OnSetupManagerComplete;
  static inline roadvex::platform::Event<> OnSetupLevelComplete;
  static inline roadvex::platform::Event<> OnLevelStart;
  static inline roadvex::platform::Event<> OnResetLevel;
  static inline roadvex::platform::Event<> OnLeaveLevel;
  static inline roadvex::platform::Event<> OnTimerStop;
  static inline roadvex::platform::Event<bool> OnLevelEnd;
  static inline roadvex::platform::Event<GameState> OnGameStateChanged;
  static inline roadvex::platform::Event<CarSteeringHandler*, CarType> PlayerCarSetup;
  static inline roadvex::platform::Event<roadvex::platform::Body*> OnEnemyCaught;
  static inline roadvex::platform::Event<> OnPlayerCrashed;
  static inline roadvex::platform::Event<> OnObjectiveFinished;

  // Start-up; runs on the manager's first frame.
  void SetupManager() override;

  void LoadLevel();
  void SetupLevel();
  void StartLevel();
  void ResetLevel();
  void LoadMainMenu();
  void LevelCompleted();
  void LevelFailed();
  void OpenSettings();
  void CloseSettings();
  void PlayerCarCrashed();
  void CarSetup(CarSteeringHandler* steeringHandler, CarType carType);
  void EnemyDied(roadvex::platform::Body* enemyCar);

  float GetPlayerSpeedMultiplier();
  float GetPlayerDamageMultiplier();
  std::int32_t GetSpeedUpgradeCost();
  std::int32_t GetDamageUpgradeCost();
  void BuySpeedUpgrade();
  void BuyDamageUpgrade();

  // 1 plus `increasePerLevel` added once per step, in single precision (1 for no step).
  static float UpgradeMultiplier(std::int32_t steps, float increasePerLevel);
  // baseCost + steps * costIncrease in 32-bit two's-complement arithmetic (baseCost for no step).
  static std::int32_t UpgradeCost(std::int32_t steps, std::int32_t baseCost, std::int32_t costIncrease);

  roadvex::platform::Routine WaitForSetupComplete();
  roadvex::platform::Routine DeathPreviewRoutine();

 protected:
  void onStart() override;

 private:
  void setState(GameState next);
  const CarUpgradeSettings& upgradeSettings();
};

}  // namespace Kelvaro::Roadvex
