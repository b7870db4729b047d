#pragma once
// Posts every level's result (level, completed, seconds_left, coins, name) to the game server named
// by --post-url or the preference "postUrl", signed with the post salt, and writes each post's
// outcome to the trace. Without a server address nothing is installed and nothing is sent.
// A failed post is quiet to the player and logged once, as a warning.
#include <cstdint>
#include <string>

#include "app/app_options.hpp"
#include "platform/core/component.hpp"
#include "platform/web/web_request.hpp"

namespace roadvex::app {

class LevelResultPoster : public platform::Component {
 public:
  static constexpr const char* kUrlPreference = "postUrl";

  // Creates the poster when a server address is set; reads the salt then. Throws
  // std::runtime_error for an address that is not http or https, or an unreadable salt file.
  static LevelResultPoster* Install(platform::Engine& engine, const AppOptions& options);

  std::string url;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void LevelStarted();
  void TimeLeft(std::int32_t secondsLeft);
  void LevelEnded(bool completed);
  void PostFinished(const std::string& name, const std::string& outcome, const platform::WebRequest& request);

  std::int32_t secondsLeft_ = 0;
};

}  // namespace roadvex::app
