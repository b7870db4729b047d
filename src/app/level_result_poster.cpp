/*
 * Sends a result form to the configured address whenever a level ends. Install decides whether a
 * poster exists at all and keeps it across scene loads. While enabled, the component listens to
 * the level and timer events, remembering the latest seconds left because the level-end event does
 * not carry them. The outcome comes back later: a failure goes to the log through the callback
 * given with the post, and the finish event goes to the trace.
 */
#include "app/level_result_poster.hpp"

#include <stdexcept>

#include "analytics/post_salt.hpp"
#include "analytics/zel_post_server.hpp"
#include "app/trace.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_globals.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/core/preferences.hpp"
#include "ui/timer_widget.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using platform::Delegate;
using platform::WebRequest;

namespace {
template <auto Method, class... Args>
Delegate<void(Args...)> bound(LevelResultPoster* self) {
  return Delegate<void(Args...)>::template bind<Method>(self);
}
}  // namespace

LevelResultPoster* LevelResultPoster::Install(platform::Engine& engine, const AppOptions& options) {
  std::string url = options.postUrl ? *options.postUrl : platform::Preferences::getString(kUrlPreference, "");
  if (url.empty()) return nullptr;
  const auto scheme = url.substr(0, url.find("://") + 3);
  if (scheme != "http://" && scheme != "https://")
    throw std::runtime_error("the post address must start with http:// or https://, got '" + url + "'");
  // Done before the object is created, so a salt file that cannot be read leaves no poster behind.
  PostSalt::Apply(options.postSaltFile);
  auto* object = engine.createObject("LevelResultPoster");
  engine.keepAcrossSceneLoads(object);
  auto* poster = object->addComponent<LevelResultPoster>();
  // Set after the component has been added, which works because onEnable does not use it;
  // LevelEnded reads it later.
  poster->url = std::move(url);
  return poster;
}

void LevelResultPoster::onEnable() {
  ZelGameManager::OnLevelStart += bound<&LevelResultPoster::LevelStarted>(this);
  ZelGameManager::OnLevelEnd += bound<&LevelResultPoster::LevelEnded, bool>(this);
  TimerWidget::OnTimeLeft += bound<&LevelResultPoster::TimeLeft, std::int32_t>(this);
  ZelPostServer::OnPostFinished +=
      bound<&LevelResultPoster::PostFinished, const std::string&, const std::string&, const WebRequest&>(this);
}

// Must mirror onEnable entry by entry, with the same method and argument types, or an event keeps
// calling a disabled or destroyed poster.
void LevelResultPoster::onDisable() {
  ZelGameManager::OnLevelStart -= bound<&LevelResultPoster::LevelStarted>(this);
  ZelGameManager::OnLevelEnd -= bound<&LevelResultPoster::LevelEnded, bool>(this);
  TimerWidget::OnTimeLeft -= bound<&LevelResultPoster::TimeLeft, std::int32_t>(this);
  ZelPostServer::OnPostFinished -=
      bound<&LevelResultPoster::PostFinished, const std::string&, const std::string&, const WebRequest&>(this);
}

void LevelResultPoster::LevelStarted() { secondsLeft_ = 0; }

void LevelResultPoster::TimeLeft(std::int32_t secondsLeft) { secondsLeft_ = secondsLeft; }

void LevelResultPoster::LevelEnded(bool completed) {
  // A failed level posts 0 seconds even if the timer had time left.
  const std::int32_t secondsLeft = completed ? secondsLeft_ : 0;
  // If completion were worth 100 coins and each second 2, finishing with 15 seconds left would
  // post 130. A failure posts its flat amount.
  const std::int32_t coins = completed
                                 ? ZelGameGlobals::coinsPerLevelCompleted + secondsLeft * ZelGameGlobals::coinsPerSecondRemaining
                                 : ZelGameGlobals::coinsPerLevelFailed;
  WWWFormWithChecksum form;
  form.AddField("level", ZelPlayerData::level());
  form.AddField("completed", completed ? 1 : 0);
  form.AddField("seconds_left", secondsLeft);
  form.AddField("coins", coins);
  form.AddField("name", ZelPlayerData::username());
  // The reply arrives after this method has returned, when the player may be on another level, so
  // the warning takes the level number from the form that was sent.
  ZelPostServer::Post(url, std::move(form), {}, [](WebRequest& request, WWWFormWithChecksum& sent) {
    platform::Log::warning("The result of level " + std::to_string(sent.GetFieldIntValue("level")) +
                           " was not posted: " + platform::webRequestResultName(request.result()) + " (" +
                           request.error() + ")");
  });
}

void LevelResultPoster::PostFinished(const std::string& name, const std::string& outcome, const WebRequest&) {
  Trace::emit("post", {{"name", name}, {"outcome", outcome}});
}

}  // namespace roadvex::app
