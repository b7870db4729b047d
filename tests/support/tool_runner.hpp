#pragma once
// Runs the roadvex-tools command-line program as a person would, capturing what it prints.
#include <filesystem>
#include <string>

namespace roadvex::testing {

// The built roadvex-tools program, from ROADVEX_BUILD_DIR; empty when that is not set.
std::filesystem::path toolPath();

struct ToolRun {
  int status = -1;  // as pclose returns it; -1 when the program could not be started
  std::string out;  // everything written to stdout
};

// Runs the tool with arguments (quoted by the caller; they are test-controlled paths and flags),
// stderr to `errFile`.
ToolRun runTool(const std::string& args, const std::filesystem::path& errFile);

}  // namespace roadvex::testing
