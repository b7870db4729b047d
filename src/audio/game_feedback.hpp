#pragma once
// What the player sees and feels of the cars' contacts: particle bursts through the effect
// manager (EnemyHit on hits, Metal on traffic bumps, Poof on wrecks, Pick on obstacles) and, with
// the vibration switch on, a short rumble on hits and wrecks.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

class GameFeedback : public roadvex::platform::Component {
 public:
  int hitParticles = 26, bumpParticles = 18, wreckParticles = 18, knockParticles = 14;

  // Rumble strength (0..1) and length of a hit and of the enemy's wreck.
  float hitRumble = 0.5f, wreckRumble = 1.0f;
  int hitRumbleMs = 120, wreckRumbleMs = 380;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void EnemyHit(roadvex::platform::Vec3 at);
  void TrafficBumped(roadvex::platform::Vec3 at);
  void ObstacleKnocked(roadvex::platform::Vec3 at);
  void CarWrecked(roadvex::platform::Vec3 at, CarType type);
  void Vibrate(float strength, int milliseconds);
};

}  // namespace Kelvaro::Roadvex
