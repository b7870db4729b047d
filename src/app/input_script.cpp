/*
 * Reads a script into a list of commands and plays that list back one frame at a time. Parsing
 * checks the whole text first, so a mistake on the last line stops the script before any command
 * has run. Playback keeps a position in the list, the time at which it may go on, and any release
 * still owed for a click or key. It reaches the game solely through ScriptActions.
 */
#include "app/input_script.hpp"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/core/json_reader.hpp"

namespace roadvex::app {
namespace {
// Being [[noreturn]] lets number() end in a catch block without returning a value.
[[noreturn]] void bad(int line, const std::string& why) {
  throw std::invalid_argument("script line " + std::to_string(line) + ": " + why);
}

double number(std::istringstream& in, int line, const char* what) {
  std::string token;
  if (!(in >> token)) bad(line, std::string("missing ") + what);
  try {
    std::size_t used = 0;
    double v = std::stod(token, &used);
    // std::stod stops at the first character it cannot use and accepts "inf" and "nan". For "12px"
    // it returns 12 with used at 2 of 4 characters, so the token is refused. The throw lands in
    // the catch below, giving it the same message as stod's own failures.
    if (used != token.size() || !std::isfinite(v)) throw std::invalid_argument("");
    return v;
  } catch (const std::exception&) {
    bad(line, std::string(what) + " is not a number: '" + platform::clipText(token) + "'");
  }
}

// Window coordinates are floats: a number beyond their range is refused rather than converted.
float coordinate(std::istringstream& in, int line, const char* what) {
  const double v = number(in, line, what);
  // 1e39 is a finite double but lies above the largest float, about 3.4e38, and converting it
  // would be undefined.
  if (std::fabs(v) > std::numeric_limits<float>::max()) bad(line, std::string(what) + " is out of range");
  return static_cast<float>(v);
}

void expectEnd(std::istringstream& in, int line) {
  std::string extra;
  if (in >> extra) bad(line, "unexpected '" + platform::clipText(extra) + "'");
}
}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(lines, raw)) {
    ++lineNo;
    // The line has already been counted, so comments and blank lines keep error numbers true to
    // the text. A name cannot contain '#', since the cut comes before the words are split.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream in(raw);
    std::string word;
    if (!(in >> word)) continue;
    ScriptCommand c{};
    c.line = lineNo;
    if (word == "wait") {
      c.kind = ScriptCommand::Kind::Wait;
      c.seconds = number(in, lineNo, "seconds");
      if (c.seconds < 0) bad(lineNo, "seconds must not be negative");
    } else if (word == "click" || word == "key") {
      c.kind = word == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Key;
      if (!(in >> c.name)) bad(lineNo, word + " needs a name");
    } else if (word == "press" || word == "move") {
      c.kind = word == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Move;
      c.point.x = coordinate(in, lineNo, "x");
      c.point.y = coordinate(in, lineNo, "y");
    } else if (word == "release") {
      c.kind = ScriptCommand::Kind::Release;
    } else if (word == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
    } else {
      bad(lineNo, "unknown command '" + platform::clipText(word) + "'");
    }
    // Refuses leftovers such as "release 5", and also names with a space in them, because a name
    // is read as one word.
    expectEnd(in, lineNo);
    out.push_back(c);
  }
  return out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, ScriptActions& actions)
    : commands_(std::move(commands)), actions_(actions) {}

void ScriptPlayer::update(double now) {
  // An owed release takes a frame of its own, before any new command and even while a wait is
  // running.
  if (pendingRelease_) {
    actions_.pointerUp();
    pendingRelease_ = false;
    return;  // the next command starts in the following frame
  }
  if (!pendingKeyUp_.empty()) {
    actions_.keyUp(pendingKeyUp_);
    pendingKeyUp_.clear();
    return;
  }
  // Commands run on in the same frame until a wait, click, key or quit stops them, so press, move
  // and release in a row share one frame. The small slack keeps a rounding error in the clock from
  // costing an extra frame.
  while (next_ < commands_.size() && now + 1e-9 >= resumeAt_) {
    const ScriptCommand& c = commands_[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Wait:
        // Counted from the frame that reaches the wait: "wait 1" reached at 2.0 resumes at 3.0.
        resumeAt_ = now + c.seconds;
        break;
      case ScriptCommand::Kind::Click:
        if (auto p = actions_.clickPoint(c.name)) {
          actions_.pointerDown(*p);
          pendingRelease_ = true;
          return;
        }
        // A missing target is reported and skipped, and the script goes on within this frame.
        actions_.reportError("click " + c.name + ": no interface object named '" + c.name + "' to click");
        break;
      case ScriptCommand::Kind::Press: actions_.pointerDown(c.point); break;
      case ScriptCommand::Kind::Move: actions_.pointerMove(c.point); break;
      case ScriptCommand::Kind::Release: actions_.pointerUp(); break;
      case ScriptCommand::Kind::Key:
        actions_.keyDown(c.name);
        pendingKeyUp_ = c.name;
        return;
      case ScriptCommand::Kind::Quit: actions_.quit(); return;
    }
  }
}

}  // namespace roadvex::app
