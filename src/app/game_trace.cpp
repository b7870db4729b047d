/*
 * Turns events of the game and the platform into trace output. The constructor subscribes one
 * handler to each event, and the destructor takes the same handlers off again. Most handlers write
 * a line straight from their arguments. The end of a level needs more: it combines the last timer
 * value, remembered here, with the driving statistics that CarTrace gathers, and both are cleared
 * when a level starts.
 */
#include "app/game_trace.hpp"

#include <cmath>
#include <string>

#include "app/car_trace.hpp"
#include "app/trace.hpp"
#include "app/trace_line.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/sdk/publisher_sdk.hpp"
#include "platform/ui/button.hpp"
#include "ui/screen_script.hpp"
#include "ui/timer_widget.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using platform::PublisherSdk;

namespace {
template <auto Method, class... Args>
platform::Delegate<void(Args...)> bound(GameTrace* self) {
  // Adding and removing both build the delegate here from the same method and object, which is how
  // -= can match what += added.
  return platform::Delegate<void(Args...)>::template bind<Method>(self);
}
}  // namespace

GameTrace::GameTrace() {
  ZelGameManager::OnGameStateChanged += bound<&GameTrace::stateChanged, GameState>(this);
  ZelGameManager::OnLevelStart += bound<&GameTrace::levelStarted>(this);
  ZelGameManager::OnLevelEnd += bound<&GameTrace::levelEnded, bool>(this);
  ZelPlayerData::ChangeCoins += bound<&GameTrace::coinsChanged>(this);
  PublisherSdk::onDesignEvent += bound<&GameTrace::sdkEvent, std::string, float>(this);
  platform::Button::onAnyClick += bound<&GameTrace::buttonClicked, const std::string&>(this);
  TimerWidget::OnTimeLeft += bound<&GameTrace::timeLeft, std::int32_t>(this);
  platform::AudioSource::OnAnyPlay += bound<&GameTrace::soundStarted, const std::string&>(this);
  ScreenBase::OnVisibilityChanged += bound<&GameTrace::screenVisibility, const std::string&, bool>(this);
}

// The delegates hold the bare address of this object. A subscription added in the constructor but
// not removed here would be called on a destroyed object.
GameTrace::~GameTrace() {
  ZelGameManager::OnGameStateChanged -= bound<&GameTrace::stateChanged, GameState>(this);
  ZelGameManager::OnLevelStart -= bound<&GameTrace::levelStarted>(this);
  ZelGameManager::OnLevelEnd -= bound<&GameTrace::levelEnded, bool>(this);
  ZelPlayerData::ChangeCoins -= bound<&GameTrace::coinsChanged>(this);
  PublisherSdk::onDesignEvent -= bound<&GameTrace::sdkEvent, std::string, float>(this);
  platform::Button::onAnyClick -= bound<&GameTrace::buttonClicked, const std::string&>(this);
  TimerWidget::OnTimeLeft -= bound<&GameTrace::timeLeft, std::int32_t>(this);
  platform::AudioSource::OnAnyPlay -= bound<&GameTrace::soundStarted, const std::string&>(this);
  ScreenBase::OnVisibilityChanged -= bound<&GameTrace::screenVisibility, const std::string&, bool>(this);
}

void GameTrace::stateChanged(GameState state) { TraceLine("state").field("state", GameStateName(state)).emit(); }

void GameTrace::levelStarted() {
  // Without this, a level completed before its first timer event would report the seconds left
  // over from the previous level.
  secondsLeft_ = 0;
  CarTrace::resetLevelStats();
  Trace::emit("level_start", {{"level", ZelPlayerData::level()}});
}

void GameTrace::levelEnded(bool completed) {
  nlohmann::json fields{{"completed", completed}};
  // A failed level has no seconds_left field at all, so a reader of the trace must not expect a 0
  // there.
  if (completed) fields["seconds_left"] = secondsLeft_;
  const LevelDrivingStats& stats = CarTrace::levelStats();
  fields["hits"] = stats.hits;
  // Rounded to hundredths: 3.14159 becomes 314.159, then 314, then 3.14.
  fields["offroad_seconds"] = std::round(stats.offroadSeconds * 100.0) / 100.0;
  Trace::emit("level_end", fields);
}

void GameTrace::timeLeft(std::int32_t secondsLeft) {
  // Kept for levelEnded, whose event says only whether the level was completed.
  secondsLeft_ = secondsLeft;
  TraceLine("timer").field("seconds_left", secondsLeft).emit();
}

void GameTrace::coinsChanged() {
  // The event carries no amount, so the line gives the balance read at this moment, not the
  // difference.
  TraceLine("coins").field("value", ZelPlayerData::coins()).emit();
}

void GameTrace::sdkEvent(std::string name, float value) {
  TraceLine("sdk_event").field("name", name).field("value", value).emit();
}

}  // namespace roadvex::app

namespace roadvex::app {
void GameTrace::buttonClicked(const std::string& name) { TraceLine("button").field("name", name).emit(); }
void GameTrace::soundStarted(const std::string& name) {
  TraceLine("sound").field("name", name).emit();
}
void GameTrace::screenVisibility(const std::string& name, bool visible) {
  TraceLine("screen").field("name", name).field("visible", visible).emit();
}
}  // namespace roadvex::app
