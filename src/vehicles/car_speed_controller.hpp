#pragma once
// Catch-up rule: while the car carrying it is behind the player on the midline, it hands the car's
// movement handler a fresh random boost every physics step.
#include <cstdint>
#include <memory>

#include "game/tickable.hpp"
#include "platform/core/engine_object.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace roadvex::platform {
class SceneObject;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

struct CarSpeedControllerSettings {
  float minCatchupSpeedBoost = 5.0f;
  float maxCatchupSpeedBoost = 15.0f;
  std::int32_t maxSearchIndex = 120;
};

class CarSpeedController
    : public CarHandler,
      public IFixedTickable,
      public IInjectProperty<std::shared_ptr<CarEvents>, std::shared_ptr<TrackInfo>, roadvex::platform::Transform*,
                             roadvex::platform::SceneObject*, CarSpeedControllerSettings> {
 public:
  using Settings = CarSpeedControllerSettings;

  void InjectProperty(std::shared_ptr<CarEvents> carEvents, std::shared_ptr<TrackInfo> trackInfo,
                      roadvex::platform::Transform* enemyCar, roadvex::platform::SceneObject* playerCar,
                      Settings settings) override;
  void Dispose();
  void FixedTick() override;

  void ObjectiveFinished(const ObjectiveFinishedEvent&) { _isActive = false; }
  void InitMidlineIndex(const StartMidlineIndexEvent& e) { _currentMidlineIndex = e.StartMidlineIndex(); }

  bool IsActive() const { return _isActive; }
  // True when `carIndex` trails `playerIndex` on a closed midline of `pointCount` points, measured
  // the shorter way round (an index just past 0 is ahead of one near the end).
  static bool IsBehind(std::int32_t carIndex, std::int32_t playerIndex, std::int32_t pointCount);
  std::int32_t EnemyIndex() const { return _enemyIndex; }
  std::int32_t PlayerIndex() const { return _currentMidlineIndex; }

 private:
  std::shared_ptr<CarEvents> _carEvents;
  std::shared_ptr<TrackInfo> _trackInfo;
  roadvex::platform::Transform* _enemyCar = nullptr;
  roadvex::platform::Ref<roadvex::platform::SceneObject> _playerCar;
  Settings _settings;
  std::int32_t _enemyIndex = 0;
  std::int32_t _currentMidlineIndex = 0;
  bool _isActive = false;
};

}  // namespace Kelvaro::Roadvex
