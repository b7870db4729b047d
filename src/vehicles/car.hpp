#pragma once
// Every vehicle (player, enemy, traffic) is one Car on its root object: it owns the body, holds
// the car's handlers and their event bus, publishes the set-up events, fans contacts out to its
// listeners, ticks its fixed-step handlers, watches for a car that has stopped, and performs
// destruction, hits on the enemy and the respawn of traffic cars.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/tickable.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/routine.hpp"
#include "platform/physics/contact_listener.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"

namespace roadvex::platform {
class Body;
class Transform;
class ParticleSystem;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class UpdateManager;
class FixedUpdateManager;

class Car : public roadvex::platform::Component,
            public roadvex::platform::ContactListener,
            public IInjectProperty<std::vector<ICollisionListener*>, std::vector<ITriggerListener*>,
                                   std::shared_ptr<CarEvents>, std::int32_t, Kelvaro::Roadvex::CarType, std::uint32_t,
                                   std::shared_ptr<TrackInfo>, std::vector<IFixedTickable*>>,
            public IFixedTickable {
 public:
  // Set on the component (the car template).
  roadvex::platform::Ref<roadvex::platform::Body> Body;
  roadvex::platform::Transform* RotationPivot = nullptr;
  roadvex::platform::Transform* CarSpawnPos = nullptr;
  roadvex::platform::Ref<roadvex::platform::ParticleSystem> CollisionParticles;
  std::uint32_t respawnZoneLayer = 0;
  float maxTimeStandingStill = 2.0f;
  // A player's or enemy's car that has not found the road for this long (game time) is put back
  // on the midline at the last index where it had the road.
  float maxTimeOffRoad = 2.0f;

  Kelvaro::Roadvex::CarType CarType = Kelvaro::Roadvex::CarType::Player;
  bool IsAlive = false;
  std::int32_t midlineIndex = 0;

  void InjectProperty(std::vector<ICollisionListener*> collisionListeners,
                      std::vector<ITriggerListener*> triggerListeners, std::shared_ptr<CarEvents> carEvents,
                      std::int32_t startMidlineIndex, Kelvaro::Roadvex::CarType carType, std::uint32_t layerMask,
                      std::shared_ptr<TrackInfo> trackInfo, std::vector<IFixedTickable*> fixedTickables) override;
  void SetupDirection(bool wrongWay);
  void FixedTick() override;
  void TriggerDestruction(const Vec3& impactDirection, const Vec3& torqueDirection);
  void CrashedIntoCar(const Vec3& impactPosition);
  void TriggerBounce(const Vec3& impactDirection, const Vec3& impactPosition, float damage);
  // Puts the car on the midline at its last road index, facing along the road, its speed turned
  // along the road, and publishes CarResetEvent.
  void ResetToRoad();

  // Game-manager notifications.
  void ObjectiveFinished();
  void PlayerCrashed();
  // Bus handlers.
  void OnEnemyCaught(const CarDestroyedEvent& e);
  void PoolVehicle(const PoolVehicleEvent& e);

  // The car owns its handlers; they go with it.
  void AdoptHandler(std::unique_ptr<CarHandler> handler) { _handlers.push_back(std::move(handler)); }
  const std::vector<std::unique_ptr<CarHandler>>& Handlers() const { return _handlers; }
  // Per-frame handlers registered for this car: taken off the dispatcher when the car goes first.
  void TrackTickable(UpdateManager* manager, ITickable* tickable);
  // The fixed-step dispatcher ticking this car: the car leaves it when destroyed.
  void TrackFixedDispatcher(FixedUpdateManager* manager);

  const std::shared_ptr<CarEvents>& Events() const { return _carEvents; }
  const std::shared_ptr<TrackInfo>& Track() const { return _trackInfo; }
  bool Bumped() const { return _bumped; }
  bool EnemyCaught() const { return _enemyCaught; }
  float TimeStoodStill() const { return _timeStoodStill; }
  Vec3 LatestBumpDirection() const { return _latestBumpDirection; }
  float TimeOffRoad() const { return _timeOffRoad; }
  std::int32_t LastRoadIndex() const { return _lastRoadIndex; }

  roadvex::platform::Routine BumpCooldownRoutine();
  roadvex::platform::Routine RespawnRoutine();

  // ContactListener
  void onContactEnter(const roadvex::platform::Contact& contact) override;
  void onTriggerEnter(roadvex::platform::Collider& other) override;

 protected:
  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void WatchForLostRoad();

  std::vector<ICollisionListener*> _collisionListeners;
  std::vector<ITriggerListener*> _triggerListeners;
  std::shared_ptr<CarEvents> _carEvents;
  bool _bumped = false;
  bool _enemyCaught = false;
  float _timeStoodStill = 0.0f;
  Vec3 _latestBumpDirection{};
  std::int32_t _roadWatchIndex = 0;
  std::int32_t _lastRoadIndex = 0;
  float _timeOffRoad = 0.0f;
  std::shared_ptr<TrackInfo> _trackInfo;
  bool _freezeRotation = false;
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  std::vector<IFixedTickable*> _fixedTickables;

  std::vector<std::unique_ptr<CarHandler>> _handlers;
  roadvex::platform::Ref<UpdateManager> _updateManager;
  roadvex::platform::Ref<FixedUpdateManager> _fixedUpdateManager;
  std::vector<ITickable*> _tickables;
  bool _subscribedCaught = false;
  bool _subscribedPool = false;
};

}  // namespace Kelvaro::Roadvex
