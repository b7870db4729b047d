/*
 * Covers scripted input and the command line options. parseScript turns text into commands, and
 * ScriptPlayer plays them through the ScriptActions interface against the time passed to update.
 * The test supplies that time itself, so playing a script needs no real waiting.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/app_options.hpp"
#include "app/input_script.hpp"

using namespace roadvex::app;
using roadvex::platform::Vec2;

namespace {
// Stands in for the game by writing each call down as text, so that one comparison checks both the
// calls and their order. Only "StartButton" has a place to click; other names give nullopt, which
// the player turns into an error.
struct RecordingActions : ScriptActions {
  std::vector<std::string> log;
  bool hasStart = true;
  void pointerDown(Vec2 p) override { log.push_back("down " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
  void pointerMove(Vec2 p) override { log.push_back("move " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y))); }
  void pointerUp() override { log.push_back("up"); }
  void keyDown(const std::string& n) override { log.push_back("keydown " + n); }
  void keyUp(const std::string& n) override { log.push_back("keyup " + n); }
  std::optional<Vec2> clickPoint(const std::string& n) override {
    if (n == "StartButton" && hasStart) return Vec2{270, 800};
    return std::nullopt;
  }
  void reportError(const std::string& t) override { log.push_back("error " + t); }
  void quit() override { log.push_back("quit"); }
};
}  // namespace

TEST(InputScriptTest, ParsesCommandsAndComments) {
  // Nine lines give seven commands: the comment line and the empty line add none, and indentation
  // and a trailing comment are ignored.
  auto cmds = parseScript("# start\nwait 1.5\n  click StartButton # go\npress 10 20\nmove 30 20\nrelease\nkey Escape\nquit\n\n");
  ASSERT_EQ(cmds.size(), 7u);
  EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Wait);
  EXPECT_DOUBLE_EQ(cmds[0].seconds, 1.5);
  EXPECT_EQ(cmds[1].name, "StartButton");
  EXPECT_EQ(cmds[2].point, (Vec2{10, 20}));
  EXPECT_EQ(cmds[6].kind, ScriptCommand::Kind::Quit);
}

TEST(InputScriptTest, BadLinesNameTheLine) {
  struct Case { const char* text; const char* needle; };
  for (Case c : {Case{"wait\n", "line 1: missing seconds"}, Case{"wait 1\nhover 3 4\n", "line 2: unknown command 'hover'"},
                 Case{"press 1 x\n", "line 1: y is not a number"}, Case{"wait -2\n", "must not be negative"},
                 Case{"release now\n", "unexpected 'now'"}, Case{"click\n", "click needs a name"}}) {
    try {
      parseScript(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
    }
  }
}

TEST(InputScriptTest, PlaysAgainstTheClockWithClickAcrossTwoFrames) {
  RecordingActions a;
  ScriptPlayer p(parseScript("wait 1\nclick StartButton\nclick Missing\nkey T\nwait 0.5\nquit\n"), a);
  double t = 0;
  // The 200 frames cover about 3.3 s, ample for a script with 1.5 s of waits, and keep a player
  // that never finishes from looping forever.
  for (int frame = 0; frame < 200 && !p.finished(); ++frame) {
    p.update(t);
    t += 1.0 / 60.0;
    // Frame 59 was played at 59/60 s, about 0.983, the last one before the first wait runs out.
    if (frame == 59) {
      EXPECT_TRUE(a.log.empty()) << "nothing before one second";
    }
  }
  // The click on a missing object is reported and the script goes on. Press and release fall in
  // different frames, as with a real click.
  EXPECT_EQ(a.log, (std::vector<std::string>{"down 270,800", "up", "error click Missing: no interface object named 'Missing' to click",
                                               "keydown T", "keyup T", "quit"}));
}

TEST(AppOptionsTest, ParsesAndRejects) {
  auto o = parseOptions({"--headless", "--seconds", "3", "--trace", "--data-dir", "/tmp/d", "--window", "600x800", "--autoplay", "--levels", "3"});
  // The same option is accepted above together with --autoplay; alone it is refused.
  EXPECT_THROW(parseOptions({"--levels", "3"}), std::invalid_argument);
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(*o.seconds, 3.0);
  EXPECT_EQ(o.dataDir->string(), "/tmp/d");
  EXPECT_EQ(o.windowWidth, 600);
  EXPECT_EQ(*o.levels, 3);
  EXPECT_THROW(parseOptions({"--seconds", "soon"}), std::invalid_argument);
  EXPECT_THROW(parseOptions({"--window", "600"}), std::invalid_argument);
  EXPECT_THROW(parseOptions({"--levels", "0"}), std::invalid_argument);
  EXPECT_THROW(parseOptions({"--bogus"}), std::invalid_argument);
  EXPECT_THROW(parseOptions({"--script"}), std::invalid_argument);
}
