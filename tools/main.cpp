// roadvex-tools: command-line tools over the track and road-tool code.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>

#include "command.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::tools {
namespace {
// The list is built on first use. Commands register from static objects in other source files,
// whose initialisation order relative to this one is not fixed, so a plain global could be used
// before it was constructed.
std::vector<CommandInfo>& commands() {
  static std::vector<CommandInfo> c;
  return c;
}
}  // namespace

ToolCommand::ToolCommand(std::string name, std::string usage, std::string summary, CommandFn run) {
  commands().push_back({std::move(name), std::move(usage), std::move(summary), std::move(run)});
}

const std::vector<CommandInfo>& registeredCommands() { return commands(); }

bool hasFlag(const std::vector<std::string>& args, const std::string& flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// The first occurrence wins, and the next word is taken whatever it looks like. A flag in last
// place has no value and gives null. The pointer refers into args and lasts only as long as that
// vector is unchanged.
const std::string* flagValue(const std::vector<std::string>& args, const std::string& flag) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == flag) return &args[i + 1];
  return nullptr;
}

// Trailing text such as "1.5m" is refused by the end check. "inf" and "nan" do parse, so the
// finite test has to turn them away.
double numberArg(const std::string& text, const std::string& what) {
  double v = 0.0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc{} || p != e || b == e || !std::isfinite(v))
    throw roadvex::platform::Failure("{0} needs a number, got '{1}'", what, text);
  return v;
}

// Tested again after narrowing, because 1e39 is finite as a double but beyond the range of a
// float.
float floatArg(const std::string& text, const std::string& what) {
  const auto v = static_cast<float>(numberArg(text, what));
  if (!std::isfinite(v)) throw roadvex::platform::Failure("{0} needs a number, got '{1}'", what, text);
  return v;
}

// With "--out" listed, "--out a.db in.json" leaves just "in.json". An unlisted "--" flag is
// dropped alone, so a value flag missing from the list leaks its value into the result. "-5" is
// kept, which lets negative numbers be positional.
std::vector<std::string> positionalArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueFlags) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (std::find(valueFlags.begin(), valueFlags.end(), a) != valueFlags.end()) {
      ++i;
      continue;
    }
    if (a.size() > 2 && a.rfind("--", 0) == 0) continue;
    out.push_back(a);
  }
  return out;
}
}  // namespace roadvex::tools

namespace {
void printHelp() {
  std::cout << "roadvex-tools: level-building tools for Roadvex\n\nUsage: roadvex-tools COMMAND [ARGS...]\n\nCommands:\n";
  // A copy, so sorting for display leaves the registry alone.
  auto cmds = roadvex::tools::registeredCommands();
  std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
  for (auto& c : cmds) std::cout << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
  std::cout << "\nOutput is JSON on standard output; errors go to standard error with a non-zero exit.\n";
}
}  // namespace

// Exits with 2 for an absent or unknown command, 1 when the command throws, and otherwise with the
// code the command returns.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    printHelp();
    return args.empty() ? 2 : 0;
  }
  for (auto& c : roadvex::tools::registeredCommands()) {
    if (c.name == args[0]) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      try {
        return c.run(rest);
      } catch (const std::exception& e) {
        std::cerr << "roadvex-tools " << c.name << ": " << e.what() << "\n";
        return 1;
      }
    }
  }
  std::cerr << "roadvex-tools: unknown command '" << args[0] << "' (see roadvex-tools --help)\n";
  return 2;
}
