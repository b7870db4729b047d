/*
 * Compares two cars' places on the midline and, when the carrying car trails, sends a random
 * catch-up boost over its event hub. FixedTick needs InjectProperty first and goes quiet when the
 * objective ends.
 */
#include "vehicles/car_speed_controller.hpp"

#include "platform/core/engine_random.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

void CarSpeedController::InjectProperty(std::shared_ptr<CarEvents> carEvents, std::shared_ptr<TrackInfo> trackInfo,
                                        roadvex::platform::Transform* enemyCar,
                                        roadvex::platform::SceneObject* playerCar, Settings settings) {
  _carEvents = std::move(carEvents);
  _trackInfo = std::move(trackInfo);
  _enemyCar = enemyCar;
  _playerCar.reset(playerCar);
  _settings = settings;
  _isActive = true;
  _carEvents->Subscribe<&CarSpeedController::ObjectiveFinished>(this);
  _carEvents->Subscribe<&CarSpeedController::InitMidlineIndex>(this);
}

void CarSpeedController::Dispose() {
  if (!_carEvents) return;
  _carEvents->Unsubscribe<&CarSpeedController::ObjectiveFinished>(this);
  _carEvents->Unsubscribe<&CarSpeedController::InitMidlineIndex>(this);
}

bool CarSpeedController::IsBehind(std::int32_t carIndex, std::int32_t playerIndex, std::int32_t pointCount) {
  // Without points there is no loop to wrap around, so the plain indices are compared.
  if (pointCount <= 0) return carIndex < playerIndex;
  // 64-bit arithmetic keeps the difference and the doubled gap from overflowing.
  const std::int64_t n = pointCount;
  // Adding the count before the second remainder makes a negative difference positive. With 100
  // points, car 95 and player 5 give -90, then 10: behind. Swapped, the gap is 90, so not behind;
  // equal places or exactly half a lap also give false.
  const std::int64_t gap = ((static_cast<std::int64_t>(playerIndex) - carIndex) % n + n) % n;
  return gap > 0 && 2 * gap < n;
}

void CarSpeedController::FixedTick() {
  if (!_isActive || !_trackInfo || !_enemyCar) return;
  roadvex::platform::SceneObject* player = _playerCar.get();
  if (!player) return;  // the player's car is gone (cleared): nothing to catch up with
  // Both indices are searched before they are compared, so the comparison uses this step's
  // positions.
  _trackInfo->FindIndexOnRoad(_enemyIndex, _enemyCar->position(), _settings.maxSearchIndex);
  _trackInfo->FindIndexOnRoad(_currentMidlineIndex, player->transform().position(), _settings.maxSearchIndex);
  if (IsBehind(_enemyIndex, _currentMidlineIndex, static_cast<std::int32_t>(_trackInfo->midline.size())))
    _carEvents->TriggerEvent(CatchupEvent(roadvex::platform::EngineRandom::range(
        _settings.minCatchupSpeedBoost, _settings.maxCatchupSpeedBoost)));
}

}  // namespace Kelvaro::Roadvex
