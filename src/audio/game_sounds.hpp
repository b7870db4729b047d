#pragma once
// The sounds of play, on the audio manager's pool: the player's engine (a loop whose pitch follows
// the car's speed), hits, bumps, knocks and wrecks, the countdown's last five seconds, the level's
// end jingles, coins paid on the result screens and button clicks.
#include <memory>

#include "audio/sound_effect.hpp"
#include "game/game_state.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

class Car;
class TimerWidget;

class GameSounds : public roadvex::platform::Component {
 public:
  // Speed (m/s) at which the engine reaches its highest pitch: just above the fastest the player
  // drove in two autoplay levels (40.4 m/s; median 34).
  float engineFullSpeed = 42.0f;
  // Delay (real seconds) between a level's end and the coins it pays, so the jingle leads.
  float coinDelay = 0.6f;
  int coinChimes = 4;
  float coinChimeInterval = 0.09f;

  std::shared_ptr<SoundEffect> engineLoop, hitEnemy, wreck, trafficWreck, trafficBump, obstacleKnock, countdownTick,
      levelCompleted, levelFailed, buttonClick, coin;

  // Loads the effect assets; a missing one throws Failure.
  void LoadEffects();
  roadvex::platform::AudioSource* EngineSource() const { return _engineSource.get(); }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void StateChanged(GameState state);
  void LevelEnded(bool completed);
  void LevelStarted();
  void CoinsChanged();
  void ButtonClicked(const std::string& name);
  void EnemyHit(roadvex::platform::Vec3 at);
  void TrafficBumped(roadvex::platform::Vec3 at);
  void ObstacleKnocked(roadvex::platform::Vec3 at);
  void CarWrecked(roadvex::platform::Vec3 at, CarType type);
  void StartEngine();
  void StopEngine();
  roadvex::platform::Routine CoinsLater();

  roadvex::platform::Ref<roadvex::platform::AudioSource> _engineSource;
  roadvex::platform::Ref<TimerWidget> _timer;
  roadvex::platform::Ref<Car> _player;
  bool _levelEnded = false;
  bool _coinsPending = false;
  int _lastSecond = 0;
};

}  // namespace Kelvaro::Roadvex
