#pragma once
// roadvex-tools sub-commands. Each command file registers itself with a static ToolCommand:
//
//   static ToolCommand midline{"midline", "ROAD.json [--resolution R]", "print the road's midline", run};
//
// A command returns the process exit code; it writes JSON to standard output and errors to
// standard error.
#include <functional>
#include <string>
#include <vector>

namespace roadvex::tools {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct ToolCommand {
  ToolCommand(std::string name, std::string usage, std::string summary, CommandFn run);
};

struct CommandInfo {
  std::string name, usage, summary;
  CommandFn run;
};
const std::vector<CommandInfo>& registeredCommands();

// Helpers for argument lists: the value after `flag`, if present.
bool hasFlag(const std::vector<std::string>& args, const std::string& flag);
const std::string* flagValue(const std::vector<std::string>& args, const std::string& flag);
// Arguments that are neither flags nor flag values (flags listed in `valueFlags` take one value).
// A finite number given on the command line; throws Failure "{what} needs a number, got '{text}'".
double numberArg(const std::string& text, const std::string& what);
float floatArg(const std::string& text, const std::string& what);
std::vector<std::string> positionalArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueFlags);

}  // namespace roadvex::tools
