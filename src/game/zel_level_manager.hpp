#pragma once
// Chooses the level layout for the current level number and seeds the shared random sequence with
// it. Levels 1..10 map onto "Level1".."Level10"; later levels draw a layout from a seeded sequence
// that avoids black-listed layouts and the layouts drawn for the next three level numbers.
// While enabled it follows the game manager's OnSetupLevelComplete, OnResetLevel and OnLevelStart.
#include <cstdint>
#include <memory>
#include <string>

#include "game/level_layouts.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

class ZelLevelManager : public roadvex::platform::Component {
 public:
  // The most recently created level manager.
  static ZelLevelManager* instance() { return _instance.get(); }

  std::string levelName;

  virtual void SetupLevel();
  virtual void ResetLevel();
  virtual void StartLevel();

  // An index into ZelGameGlobals::allLevels for a zero-based level index beyond the named layouts.
  static std::int32_t GetRandomLevelIndex(std::int32_t level);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onDisable() override;

 private:
  static inline roadvex::platform::Ref<ZelLevelManager> _instance;
};

// Instantiates the template "PrefabLevels/" + levelName as a child of the manager.
class ZelLevelPrefabManager : public ZelLevelManager {
 public:
  roadvex::platform::Ref<LevelScript> level;

  void SetupLevel() override;
  void ResetLevel() override;
  void StartLevel() override;

 protected:
  void onStart() override;
};

// Loads the data asset "LevelSOGrid/" + levelName and reseeds the random sequence with the level
// number plus its offsetSeed.
class ZelLevelSOManager : public ZelLevelManager {
 public:
  std::shared_ptr<LevelSOGrid> level;

  void SetupLevel() override;
  void ResetLevel() override;
  void StartLevel() override;

 protected:
  void onStart() override;
};

// Loads the data asset "LevelSOSections/" + levelName.
class ZelLevelSOSectionsManager : public ZelLevelManager {
 public:
  std::shared_ptr<LevelSOSections> level;

  void SetupLevel() override;
  void ResetLevel() override;
  void StartLevel() override;

 protected:
  void onStart() override;
};

}  // namespace Kelvaro::Roadvex
