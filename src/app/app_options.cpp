/*
 * Turns the command line into an AppOptions and holds the help text. One pass goes through the
 * arguments from left to right, and an option with a value takes the argument after it. Rules that
 * tie two options together are checked after the pass, so their order does not matter. Bad input
 * ends in std::invalid_argument, and a repeated option keeps its last value. Help and version only
 * set flags here, so a bad option beside them still throws.
 */
#include "app/app_options.hpp"

#include <charconv>
#include <stdexcept>

namespace roadvex::app {
namespace {
// Failures of std::stod and the throw below both end in the catch, so the user sees one message
// that names the option.
double parseNumber(const std::string& option, const std::string& text) {
  try {
    std::size_t used = 0;
    double v = std::stod(text, &used);
    // The length check refuses trailing text, as in "5s". Writing !(v >= 0) also refuses NaN,
    // which v < 0 would let through.
    if (used != text.size() || !(v >= 0)) throw std::invalid_argument("");
    return v;
  } catch (const std::exception&) {
    throw std::invalid_argument(option + " expects a non-negative number, got '" + text + "'");
  }
}

// from_chars takes no leading space or plus sign, and the end check refuses leftovers, so "",
// "+3", "12x", "0" and numbers beyond int all fail.
int parseCount(const std::string& option, const std::string& text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 1)
    throw std::invalid_argument(option + " expects a whole number of at least 1, got '" + text + "'");
  return v;
}
}  // namespace

AppOptions parseOptions(const std::vector<std::string>& args) {
  AppOptions o;
  // Needed because humanBot is false both for "--bot default" and for no --bot at all, and the
  // check at the end has to tell them apart.
  bool botGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value so that the loop does not read it as an option. The next argument is
    // taken whatever it looks like: "--script --trace" names a script "--trace". The reference a
    // was bound before the step, so messages still name the option.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--fixed-frame") o.fixedFrame = true;
    else if (a == "--trace") o.trace = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--seconds") o.seconds = parseNumber(a, value());
    else if (a == "--data-dir") o.dataDir = value();
    else if (a == "--assets") o.assetsDir = value();
    else if (a == "--script") o.script = value();
    else if (a == "--screenshot") o.screenshot = value();
    else if (a == "--levels") o.levels = parseCount(a, value());
    else if (a == "--language") o.language = value();
    else if (a == "--post-url") o.postUrl = value();
    else if (a == "--post-salt-file") o.postSaltFile = value();
    else if (a == "--offline") o.offline = true;
    else if (a == "--dev") o.dev = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--quality") {
      // Kept in a variable because a second call to value() would use up another argument.
      const std::string& v = value();
      if (v == "high") o.quality = 0;
      else if (v == "medium") o.quality = 1;
      else if (v == "low") o.quality = 2;
      else throw std::invalid_argument("--quality expects high, medium or low, got '" + v + "'");
    }
    else if (a == "--bot") {
      const std::string& v = value();
      if (v != "human" && v != "default") throw std::invalid_argument("--bot expects human or default, got '" + v + "'");
      // Assigned in both cases, so a later "--bot default" undoes an earlier "--bot human".
      o.humanBot = v == "human";
      botGiven = true;
    }
    else if (a == "--window") {
      const std::string& v = value();
      // Splits at the first x: "1280x720" gives 1280 and 720. "540x" and "1x2x3" fail in
      // parseCount, which is given "" and "2x3" for the height.
      auto x = v.find('x');
      if (x == std::string::npos) throw std::invalid_argument("--window expects WIDTHxHEIGHT, got '" + v + "'");
      o.windowWidth = parseCount(a, v.substr(0, x));
      o.windowHeight = parseCount(a, v.substr(x + 1));
    } else {
      // Also catches stray words, as no argument is accepted without an option before it.
      throw std::invalid_argument("unknown option '" + a + "' (see roadvex --help)");
    }
  }
  // Tests whether a count was given, not its value; parseCount has already refused anything below
  // 1.
  if (o.levels && !o.autoplay) throw std::invalid_argument("--levels needs --autoplay");
  if (botGiven && !o.autoplay) throw std::invalid_argument("--bot needs --autoplay");
  return o;
}

// A raw string, so spaces and line breaks are printed as typed and the columns are aligned by
// hand. Defaults named in it, such as the 540x960 window, are set in AppOptions and must be
// changed in both places.
std::string helpText() {
  return R"(roadvex: an arcade car chase

Usage: roadvex [OPTIONS]

  --headless          run without window, GL context or audio device, with a fixed frame
                      time of 1/60 s (the same inputs give the same run)
  --fixed-frame       with a window: advance every frame by 1/60 s of simulated time as
                      fast as it renders, so a windowed run matches the headless one
  --seconds S         end the run after S seconds of simulated (unscaled) time
  --script FILE       play input from FILE, one command a line ('#' starts a comment):
                        wait SECONDS   wait simulated seconds
                        click NAME     press and release the pointer on the centre of the
                                       interface object named NAME
                        press X Y      pointer down at window pixels (origin top-left)
                        move X Y       pointer moves
                        release        pointer up
                        key NAME       key down, then up (T, L, O, Escape, ...)
                        quit           end the run
  --trace             print one JSON object per line on standard output for every game event
  --screenshot FILE   write a PNG of the last frame when the run ends (needs a window)
  --autoplay          a bot plays through the real pointer
  --levels N          with --autoplay: play N levels in a row, then end the run
  --bot NAME          with --autoplay: "default" (steers every frame) or "human" (reacts
                      0.25 s late, drags at most 1500 px/s, lifts its finger between moves)
  --data-dir DIR      the persistent data folder (default $XDG_DATA_HOME/roadvex, else
                      ~/.local/share/roadvex)
  --assets DIR        the data assets folder (default: the one built in)
  --window WxH        window size in pixels (default 540x960, portrait)
  --fullscreen        start in fullscreen (F11 toggles)
  --language LOCALE   use LOCALE (for example de_DE) instead of the system language
  --post-url URL      post every level result to URL, signed with the post salt (default:
                      the preference "postUrl"; without either nothing is sent)
  --post-salt-file F  read the post salt from F (default: $ROADVEX_POST_SALT, else the
                      development salt)
  --offline           act as if there were no network (the leaderboard shows "No connection")
  --quality Q         graphics quality high, medium or low, fixed for the run (default: Low
                      on a software renderer, else tuned by the measured frame rate)
  --dev               development build: the settings screen shows the admin button
  --stats             at the end, one JSON line on standard error: frames, wall time, fps,
                      frame and physics-step times (mean, 99th percentile) and heap
                      allocations per frame of play (from 5 s after each level start)
  --version           print the version
  --help              this text
)";
}

}  // namespace roadvex::app
