/*
 * Runs one car, whether player, enemy or traffic, as a hub between the physics body, the injected
 * handlers and the car's own event channel. InjectProperty must come first: it sets the type,
 * stores the handlers and sends the starting events. After that FixedTick drives the handlers and
 * the road check, onUpdate ends the run of a car that stands still, and contacts are passed on to
 * the listeners. TriggerDestruction turns the car into a loose wreck, and for traffic
 * RespawnRoutine later undoes this.
 */
#include "vehicles/car.hpp"

#include <cmath>

#include "data/zel_player_data.hpp"
#include "game/game_state.hpp"
#include "game/update_manager.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/particle_system.hpp"
#include "ui/game_screen.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Delegate;
using roadvex::platform::ForceMode;
using roadvex::platform::Quat;
using roadvex::platform::Routine;
using roadvex::platform::Time;
using roadvex::platform::WaitSeconds;

namespace {
// Turns a one-bit mask into its layer index: 256 gives 8. With several bits set the highest wins,
// as 6 gives 2. Zero is handled apart because its logarithm is not finite.
int layerOfMask(std::uint32_t mask) {
  if (mask == 0) return 0;
  return static_cast<int>(std::log2(static_cast<double>(mask)));
}
}  // namespace

void Car::onCreate() {
  ZelGameManager::OnObjectiveFinished += Delegate<void()>::bind<&Car::ObjectiveFinished>(this);
  ZelGameManager::OnPlayerCrashed += Delegate<void()>::bind<&Car::PlayerCrashed>(this);
  _freezeRotation = false;
  if (auto* b = Body.get()) {
    // Saved because TriggerDestruction overwrites these three values; RespawnRoutine puts them
    // back.
    _mass = b->mass();
    _drag = b->drag();
    _angularDrag = b->angularDrag();
  }
}

void Car::onDestroy() {
  ZelGameManager::OnObjectiveFinished -= Delegate<void()>::bind<&Car::ObjectiveFinished>(this);
  ZelGameManager::OnPlayerCrashed -= Delegate<void()>::bind<&Car::PlayerCrashed>(this);
  // The flags record which subscription InjectProperty made, so only that one is removed.
  if (_carEvents) {
    if (_subscribedCaught) _carEvents->Unsubscribe<&Car::OnEnemyCaught>(this);
    if (_subscribedPool) _carEvents->Unsubscribe<&Car::PoolVehicle>(this);
  }
  // The handlers die with the car: dispatchers that outlive it must not tick them or it.
  if (UpdateManager* m = _updateManager.get())
    for (ITickable* t : _tickables) m->UnRegister(t);
  _tickables.clear();
  if (FixedUpdateManager* f = _fixedUpdateManager.get()) f->UnRegister(this);
}

void Car::TrackFixedDispatcher(FixedUpdateManager* manager) { _fixedUpdateManager.reset(manager); }

// Only the latest manager is remembered, and onDestroy unregisters every listed handler from it,
// so a car's handlers must all be registered with the same manager.
void Car::TrackTickable(UpdateManager* manager, ITickable* tickable) {
  if (!manager || !tickable) return;
  _updateManager.reset(manager);
  _tickables.push_back(tickable);
}

// Requires a non-null carEvents, as it is used without a check. The type is stored before the
// subscriptions and the speed bonus because both depend on it.
void Car::InjectProperty(std::vector<ICollisionListener*> collisionListeners,
                         std::vector<ITriggerListener*> triggerListeners, std::shared_ptr<CarEvents> carEvents,
                         std::int32_t startMidlineIndex, Kelvaro::Roadvex::CarType carType, std::uint32_t layerMask,
                         std::shared_ptr<TrackInfo> trackInfo, std::vector<IFixedTickable*> fixedTickables) {
  _collisionListeners = std::move(collisionListeners);
  _triggerListeners = std::move(triggerListeners);
  _carEvents = std::move(carEvents);
  _trackInfo = std::move(trackInfo);
  CarType = carType;

  if (CarType == CarType::Enemy) {
    _carEvents->Subscribe<&Car::OnEnemyCaught>(this);
    _subscribedCaught = true;
  } else if (CarType == CarType::NPC) {
    _carEvents->Subscribe<&Car::PoolVehicle>(this);
    _subscribedPool = true;
  }

  // The car's colliders sit on its descendants (the visual model), so the whole tree takes the layer.
  object().setLayerRecursively(layerOfMask(layerMask));
  IsAlive = true;

  float speedBonus;
  if (CarType == CarType::Player) {
    ZelGameManager* gm = ZelGameManager::Instance();
    speedBonus = gm ? gm->GetPlayerSpeedMultiplier() : 1.0f;
    _carEvents->TriggerEvent(SpeedLineReference(GameScreen::Instance()));
  } else {
    // Other cars speed up with the player's level: a multiplier of 0.1 at level 5 gives a bonus of
    // 0.5.
    speedBonus = ZelGameGlobals::nonPlayerCarSpeedMultiplier * static_cast<float>(ZelPlayerData::level());
  }

  _fixedTickables = std::move(fixedTickables);
  _roadWatchIndex = _lastRoadIndex = startMidlineIndex;
  _timeOffRoad = 0.0f;
  _carEvents->TriggerEvent(MovementBonusInjectionEvent(speedBonus));
  _carEvents->TriggerEvent(StartMidlineIndexEvent(startMidlineIndex));
}

// Has an effect only after InjectProperty, since the event channel is empty before that.
void Car::SetupDirection(bool wrongWay) {
  if (wrongWay && _carEvents) _carEvents->TriggerEvent(MovementChangeDirectionEvent());
}

void Car::FixedTick() {
  for (IFixedTickable* t : _fixedTickables) t->FixedTick();
  WatchForLostRoad();
}

void Car::WatchForLostRoad() {
  // Traffic finds its way back through the respawn zones; a wreck or a finished chase stays put.
  if (CarType == CarType::NPC || !IsAlive || _enemyCaught || !_trackInfo || _trackInfo->midline.empty()) return;
  auto* b = Body.get();
  if (!b) return;
  // One successful lookup clears the timer, so only an unbroken spell off the road counts towards
  // the limit.
  if (_trackInfo->FindIndexOnRoad(_roadWatchIndex, b->transform().position(), 120)) {
    _lastRoadIndex = _roadWatchIndex;
    _timeOffRoad = 0.0f;
    return;
  }
  _timeOffRoad += Time::deltaTime();
  if (_timeOffRoad >= maxTimeOffRoad) ResetToRoad();
}

// Puts the car back at the last midline index where it was found on the road, facing along the
// road.
void Car::ResetToRoad() {
  auto* b = Body.get();
  if (!b || !_trackInfo || _trackInfo->midline.empty()) return;
  const std::int32_t index = _lastRoadIndex;
  const Vec3 p = _trackInfo->GetMidlinePoint(index, 0.0f);
  const Vec3 forward = Unit3(_trackInfo->GetRoadForward(index, p, 12.0f));
  // Read before the velocity is replaced, so the car keeps its pace: 20 units per second sideways
  // becomes 20 along the road.
  const float speed = b->speed();
  b->setAngularVelocity(Vec3{});
  b->setVelocity(forward * speed);
  b->setPosition(Vec3{p.x, p.y + 0.6f, p.z});
  // A zero direction gives no heading to turn to, so the old rotation stays.
  if (forward.length() > 0.0f) b->setRotation(Quat::lookRotation(forward));
  if (RotationPivot) RotationPivot->setLocalRotation(Quat::identity());
  _roadWatchIndex = index;
  _timeOffRoad = 0.0f;
  if (_carEvents) _carEvents->TriggerEvent(CarResetEvent(CarType, index));
}

void Car::onUpdate() {
  // A car whose assembly failed was never injected: its type is only the default, so it must not
  // end the level by standing still.
  if (!_carEvents) return;
  ZelGameManager* gm = ZelGameManager::Instance();
  if (!gm || gm->State() != GameState::Playing) return;
  if (CarType == CarType::NPC || _enemyCaught) return;
  auto* b = Body.get();
  if (!b) return;
  // Any movement at or above 0.1 restarts the count, so short stops do not add up.
  if (b->speed() >= 0.1f) {
    _timeStoodStill = 0.0f;
    return;
  }
  _timeStoodStill += Time::deltaTime();
  if (_timeStoodStill < maxTimeStandingStill) return;
  if (CarType == CarType::Player)
    gm->PlayerCarCrashed();
  else if (CarType == CarType::Enemy)
    gm->EnemyDied(b);
  // Without this, the same car would be reported again on the next frame if the game were still in
  // the Playing state.
  _timeStoodStill = 0.0f;
}

void Car::ObjectiveFinished() {
  // Set on every car that hears the event, whatever its type; it switches off the road check and
  // the standstill check.
  _enemyCaught = true;
  if (_carEvents) _carEvents->TriggerEvent(ObjectiveFinishedEvent());
}

void Car::PlayerCrashed() {
  if (_carEvents) _carEvents->TriggerEvent(ObjectiveFinishedEvent());
}

void Car::onContactEnter(const roadvex::platform::Contact& contact) {
  for (ICollisionListener* l : _collisionListeners) l->CollisionEnter(contact);
}

void Car::onTriggerEnter(roadvex::platform::Collider& other) {
  for (ITriggerListener* l : _triggerListeners) l->TriggerEnter(other);
  // Shifts the zone's layer into a bit and tests it against the mask, so a single mask can cover
  // several layers.
  if (CarType == CarType::NPC && (respawnZoneLayer & roadvex::platform::layerBit(other.object().layer())) != 0)
    startRoutine(RespawnRoutine());
}

// Answers the destroyed event on an enemy's channel by throwing the car upwards and along its last
// bump.
void Car::OnEnemyCaught(const CarDestroyedEvent&) {
  _enemyCaught = true;
  const Vec3 d = _latestBumpDirection;
  TriggerDestruction(Vec3{d.x, 50.0f, d.z}, Vec3{0.0f, 0.0f, d.z});
}

void Car::TriggerDestruction(const Vec3& impactDirection, const Vec3& torqueDirection) {
  if (!IsAlive) return;
  // Cleared before the event goes out, because an enemy hears its own event: OnEnemyCaught calls
  // back into this method, which then returns at once, and the impulse is applied a single time.
  IsAlive = false;
  if (_carEvents) _carEvents->TriggerEvent(CarDestroyedEvent(CarType));
  auto* b = Body.get();
  if (!b) return;
  b->setFreezeRotation(false);
  // The low mass makes the wreck fly: the upward impulse of 50 from OnEnemyCaught adds a speed of
  // 50 / 5 = 10.
  b->setMass(5.0f);
  b->setDrag(0.1f);
  b->setAngularDrag(0.05f);
  b->addForce(impactDirection, ForceMode::Impulse);
  b->addTorque(CarType == CarType::Enemy ? torqueDirection * 10.0f : torqueDirection, ForceMode::Impulse);
}

void Car::CrashedIntoCar(const Vec3& impactPosition) {
  if (auto* p = CollisionParticles.get()) {
    p->transform().setPosition(impactPosition);
    p->play();
  }
}

void Car::TriggerBounce(const Vec3& impactDirection, const Vec3& /*impactPosition*/, float damage) {
  // Further hits within the one-second cooldown are ignored, so a scraping contact costs health
  // once, not on each call.
  if (_bumped) return;
  _bumped = true;
  ZelGameManager* gm = ZelGameManager::Instance();
  const float multiplier = gm ? gm->GetPlayerDamageMultiplier() : 1.0f;
  // Stored before the damage goes out: a killing hit wrecks the car along this hit's direction.
  _latestBumpDirection = impactDirection.length() > 1e-5f ? impactDirection / impactDirection.length() : Vec3{};
  // Damage is sent as a negative change: 20 with a multiplier of 1.5 gives -30.
  if (_carEvents) _carEvents->TriggerEvent(HealthStatusChangedEvent(multiplier * -damage, impactDirection));
  startRoutine(BumpCooldownRoutine());
}

Routine Car::BumpCooldownRoutine() {
  co_await WaitSeconds{1.0f};
  _bumped = false;
}

// Recycles a traffic car four seconds after it enters a respawn zone, wrecked or not. If its place
// on the road cannot be found, the car is left as it is.
Routine Car::RespawnRoutine() {
  co_await WaitSeconds{4.0f};
  auto* b = Body.get();
  if (!b || !_trackInfo) co_return;
  if (!_trackInfo->FindIndexOnRoad(midlineIndex, b->transform().position(), 10000)) co_return;
  // Restores the handling that a wreck lost, then clears its motion and tilt so that nothing
  // carries over to the new place.
  b->setFreezeRotation(_freezeRotation);
  b->setMass(_mass);
  b->setDrag(_drag);
  b->setAngularDrag(_angularDrag);
  b->setVelocity(Vec3{});
  b->setAngularVelocity(Vec3{});
  b->transform().setLocalRotation(Quat::identity());
  midlineIndex = _trackInfo->GetRecycledIndex(midlineIndex, 600);
  const Vec3 p = _trackInfo->GetMidlinePoint(midlineIndex, 10.0f);
  b->transform().setPosition(Vec3{p.x, 0.6f, p.z});
  // Sent last, once the car stands at its new index; PoolVehicle answers it by marking the car
  // alive, so it can be wrecked again.
  if (_carEvents) _carEvents->TriggerEvent(PoolVehicleEvent(midlineIndex));
}

void Car::PoolVehicle(const PoolVehicleEvent&) { IsAlive = true; }

}  // namespace Kelvaro::Roadvex
