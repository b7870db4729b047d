/*
 * Turns the static contact events of CarFeedback into particle bursts and rumble. The component
 * listens while enabled; each handler takes the contact point and asks EffectManager for a burst
 * there, and the hit and wreck handlers go on to Vibrate, which the settings can silence.
 */
#include "audio/game_feedback.hpp"

#include "audio/car_feedback.hpp"
#include "audio/effect_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/input/rumble.hpp"
#include "ui/settings_screen.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Both += and -= build their delegate here from the same method and object, so that removal names
// the handler that was added.
template <auto Method, class... Args>
Delegate<void(Args...)> bound(GameFeedback* self) {
  return Delegate<void(Args...)>::template bind<Method>(self);
}
// Bursts rise a little above the point they are reported at (the cars' bodies sit on the road).
constexpr Vec3 kLift{0, 1.0f, 0};
}  // namespace

void GameFeedback::onEnable() {
  CarFeedback::OnEnemyHit += bound<&GameFeedback::EnemyHit, Vec3>(this);
  CarFeedback::OnTrafficBump += bound<&GameFeedback::TrafficBumped, Vec3>(this);
  CarFeedback::OnObstacleKnocked += bound<&GameFeedback::ObstacleKnocked, Vec3>(this);
  CarFeedback::OnCarWrecked += bound<&GameFeedback::CarWrecked, Vec3, CarType>(this);
}

// Must mirror onEnable line for line: the events are static, so a handler left behind could be
// called on a component that is disabled or gone.
void GameFeedback::onDisable() {
  CarFeedback::OnEnemyHit -= bound<&GameFeedback::EnemyHit, Vec3>(this);
  CarFeedback::OnTrafficBump -= bound<&GameFeedback::TrafficBumped, Vec3>(this);
  CarFeedback::OnObstacleKnocked -= bound<&GameFeedback::ObstacleKnocked, Vec3>(this);
  CarFeedback::OnCarWrecked -= bound<&GameFeedback::CarWrecked, Vec3, CarType>(this);
}

void GameFeedback::EnemyHit(Vec3 at) {
  EffectManager::PlayPartyAtPos(PartyEffect::EnemyHit, at + kLift, hitParticles, Quat::euler(-90, 0, 0));
  Vibrate(hitRumble, hitRumbleMs);
}

void GameFeedback::TrafficBumped(Vec3 at) {
  EffectManager::PlayPartyAtPos(PartyEffect::Metal, at, bumpParticles, Quat::euler(-90, 0, 0));
}

// Half the lift: a point at height 0 bursts at 0.5, where hits and wrecks burst at 1.
void GameFeedback::ObstacleKnocked(Vec3 at) {
  EffectManager::PlayPartyAtPos(PartyEffect::Pick, at + kLift * 0.5f, knockParticles, Quat::euler(-90, 0, 0));
}

void GameFeedback::CarWrecked(Vec3 at, CarType type) {
  EffectManager::PlayPartyAtPos(PartyEffect::Poof, at + kLift, wreckParticles, Quat::euler(-90, 0, 0));
  if (type == CarType::Enemy) Vibrate(wreckRumble, wreckRumbleMs);
}

// Without a settings screen there is no switch to ask, and the rumble plays.
void GameFeedback::Vibrate(float strength, int milliseconds) {
  SettingsScreen* settings = SettingsScreen::Instance();
  if (settings && !settings->VibrateOn()) return;
  Rumble::play(strength, milliseconds);
}

}  // namespace Kelvaro::Roadvex
