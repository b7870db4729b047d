/*
 * Maps game, car, coin and button events to sound effects and steers the running engine loop.
 * LoadEffects fills the effect fields, onEnable subscribes the handlers, and most of the handlers
 * just pass one effect to the audio manager. The engine differs: state changes start and stop it,
 * _engineSource remembers the source it plays on, and onUpdate bends that source's pitch by the
 * player's speed. The same update watches the timer for the countdown.
 */
#include "audio/game_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.hpp"
#include "audio/car_feedback.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/physics/body.hpp"
#include "platform/ui/button.hpp"
#include "ui/timer_widget.hpp"
#include "vehicles/car.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
template <auto Method, class... Args>
Delegate<void(Args...)> bound(GameSounds* self) {
  return Delegate<void(Args...)>::template bind<Method>(self);
}
// An effect that was not loaded is passed over in silence, so handlers may run before LoadEffects.
void play(const std::shared_ptr<SoundEffect>& effect) {
  if (effect) AudioManager::PlaySoundEffect(effect.get(), nullptr);
}
}  // namespace

void GameSounds::LoadEffects() {
  engineLoop = LoadSoundEffect("EngineLoop");
  hitEnemy = LoadSoundEffect("HitEnemy");
  wreck = LoadSoundEffect("Wreck");
  trafficWreck = LoadSoundEffect("TrafficWreck");
  trafficBump = LoadSoundEffect("TrafficBump");
  obstacleKnock = LoadSoundEffect("ObstacleKnock");
  countdownTick = LoadSoundEffect("CountdownTick");
  levelCompleted = LoadSoundEffect("LevelCompleted");
  levelFailed = LoadSoundEffect("LevelFailed");
  buttonClick = LoadSoundEffect("ButtonClick");
  coin = LoadSoundEffect("Coin");
}

void GameSounds::onEnable() {
  ZelGameManager::OnGameStateChanged += bound<&GameSounds::StateChanged, GameState>(this);
  ZelGameManager::OnLevelEnd += bound<&GameSounds::LevelEnded, bool>(this);
  ZelGameManager::OnLevelStart += bound<&GameSounds::LevelStarted>(this);
  ZelPlayerData::ChangeCoins += bound<&GameSounds::CoinsChanged>(this);
  Button::onAnyClick += bound<&GameSounds::ButtonClicked, const std::string&>(this);
  CarFeedback::OnEnemyHit += bound<&GameSounds::EnemyHit, Vec3>(this);
  CarFeedback::OnTrafficBump += bound<&GameSounds::TrafficBumped, Vec3>(this);
  CarFeedback::OnObstacleKnocked += bound<&GameSounds::ObstacleKnocked, Vec3>(this);
  CarFeedback::OnCarWrecked += bound<&GameSounds::CarWrecked, Vec3, CarType>(this);
}

void GameSounds::onDisable() {
  ZelGameManager::OnGameStateChanged -= bound<&GameSounds::StateChanged, GameState>(this);
  ZelGameManager::OnLevelEnd -= bound<&GameSounds::LevelEnded, bool>(this);
  ZelGameManager::OnLevelStart -= bound<&GameSounds::LevelStarted>(this);
  ZelPlayerData::ChangeCoins -= bound<&GameSounds::CoinsChanged>(this);
  Button::onAnyClick -= bound<&GameSounds::ButtonClicked, const std::string&>(this);
  CarFeedback::OnEnemyHit -= bound<&GameSounds::EnemyHit, Vec3>(this);
  CarFeedback::OnTrafficBump -= bound<&GameSounds::TrafficBumped, Vec3>(this);
  CarFeedback::OnObstacleKnocked -= bound<&GameSounds::ObstacleKnocked, Vec3>(this);
  CarFeedback::OnCarWrecked -= bound<&GameSounds::CarWrecked, Vec3, CarType>(this);
}

// The two settings states match neither branch, so an engine running when they open keeps running
// behind them.
void GameSounds::StateChanged(GameState state) {
  if (state == GameState::Playing)
    StartEngine();
  else if (state != GameState::Settings && state != GameState::AdminSettings)
    StopEngine();
}

void GameSounds::LevelStarted() {
  _levelEnded = false;
  _lastSecond = 0;
}

void GameSounds::LevelEnded(bool completed) {
  _levelEnded = true;
  StopEngine();
  play(completed ? levelCompleted : levelFailed);
}

// Coins count only after the level's end, and one pending run covers all changes within its delay:
// three changes at once give one run of chimes, not three.
void GameSounds::CoinsChanged() {
  if (!_levelEnded || _coinsPending) return;
  _coinsPending = true;
  startRoutine(CoinsLater());
}

// With the defaults the chimes fall 0.6, 0.69, 0.78 and 0.87 seconds after the change. The pending
// flag drops before the first, so a change during the run starts another.
Routine GameSounds::CoinsLater() {
  co_await WaitRealSeconds{coinDelay};
  _coinsPending = false;
  // Counted out as a quick run of chimes.
  for (int i = 0; i < coinChimes; ++i) {
    if (i > 0) co_await WaitRealSeconds{coinChimeInterval};
    play(coin);
  }
}

void GameSounds::ButtonClicked(const std::string&) { play(buttonClick); }
void GameSounds::EnemyHit(Vec3) { play(hitEnemy); }
void GameSounds::TrafficBumped(Vec3) { play(trafficBump); }
void GameSounds::ObstacleKnocked(Vec3) { play(obstacleKnock); }
void GameSounds::CarWrecked(Vec3, CarType type) { play(type == CarType::NPC ? trafficWreck : wreck); }

// Returning from settings finds the loop still playing and leaves it alone. isPlaying alone would
// not prove that, as the source may by now carry another sound; its clip must also be one of the
// engine's.
void GameSounds::StartEngine() {
  if (!engineLoop) return;
  AudioSource* running = _engineSource.get();
  if (running && running->isPlaying() &&
      std::find(engineLoop->clips.begin(), engineLoop->clips.end(), running->clip) != engineLoop->clips.end())
    return;
  // Stores the lowest pitch before the start, so an effect with overridePitch set does not begin
  // at the pitch of the last run.
  engineLoop->OverridePitch(0, nullptr);
  AudioManager::PlaySoundEffect(engineLoop.get(), nullptr);
  _engineSource.reset(AudioManager::LastSource());
}

void GameSounds::StopEngine() {
  // A reset may have stopped the loop and handed its source to another sound.
  AudioSource* s = _engineSource.get();
  if (s && engineLoop && std::find(engineLoop->clips.begin(), engineLoop->clips.end(), s->clip) != engineLoop->clips.end())
    s->stop();
  _engineSource.reset();
}

void GameSounds::onUpdate() {
  if (AudioSource* s = _engineSource.get()) {
    if (!_player)
      for (Car* car : engine().findComponents<Car>())
        if (car->CarType == CarType::Player) _player.reset(car);
    float speed = 0;
    if (Car* car = _player.get())
      if (Body* b = car->Body.get()) speed = b->velocity().length();
    // A held source implies a loaded engineLoop, since StartEngine checks that before setting it.
    // At 21 m/s of 42 the magnitude is 0.5, halfway between the pitches; without a player car or
    // body the speed stays 0 and gives the lowest.
    engineLoop->OverridePitch(engineFullSpeed > 0 ? speed / engineFullSpeed : 0, s);
  }
  // The countdown's last five seconds.
  if (!_timer) _timer.reset(engine().findComponent<TimerWidget>());
  TimerWidget* timer = _timer.get();
  if (!timer || !timer->IsRunning()) return;
  // Rounding up makes 4.2 seconds left count as second 5 and 0.3 as 1, while 0 gives 0 and no
  // tick. _lastSecond lets a second tick only on its first frame.
  const int second = static_cast<int>(std::ceil(timer->timer));
  if (second != _lastSecond && second >= 1 && second <= 5) play(countdownTick);
  _lastSecond = second;
}

}  // namespace Kelvaro::Roadvex
