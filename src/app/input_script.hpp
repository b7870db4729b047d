#pragma once
// The --script input: one command a line, '#' comments.
//   wait SECONDS | click NAME | press X Y | move X Y | release | key NAME | quit
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::app {

struct ScriptCommand {
  enum class Kind { Wait, Click, Press, Move, Release, Key, Quit };
  Kind kind;
  double seconds = 0;      // Wait
  std::string name;        // Click, Key
  platform::Vec2 point{};  // Press, Move (window pixels, origin top-left)
  int line = 0;
};

// Throws std::invalid_argument naming the line of the first bad command.
std::vector<ScriptCommand> parseScript(const std::string& text);

// What the script does to the game; the app implements it over the input layer and the interface.
class ScriptActions {
 public:
  virtual ~ScriptActions() = default;
  virtual void pointerDown(platform::Vec2 windowPixel) = 0;
  virtual void pointerMove(platform::Vec2 windowPixel) = 0;
  virtual void pointerUp() = 0;
  virtual void keyDown(const std::string& name) = 0;
  virtual void keyUp(const std::string& name) = 0;
  // Centre of the named interface object in window pixels, if there is one to click.
  virtual std::optional<platform::Vec2> clickPoint(const std::string& name) = 0;
  virtual void reportError(const std::string& text) = 0;
  virtual void quit() = 0;
};

// Plays a parsed script against the simulated clock: call update() once at the start of every frame.
// A click presses in one frame and releases in the next; a key goes down in one frame and up in the next.
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptCommand> commands, ScriptActions& actions);
  void update(double now);
  bool finished() const { return next_ >= commands_.size() && !pendingRelease_ && pendingKeyUp_.empty(); }

 private:
  std::vector<ScriptCommand> commands_;
  ScriptActions& actions_;
  std::size_t next_ = 0;
  double resumeAt_ = 0;
  bool pendingRelease_ = false;
  std::string pendingKeyUp_;
};

}  // namespace roadvex::app
