#pragma once
// Runs the roadvex executable as a child process and collects what it printed.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace roadvex::testing {

struct GameRun {
  int exitCode = -1;
  std::vector<nlohmann::json> trace;  // stdout lines that parse as JSON objects
  std::string out, err;

  std::vector<nlohmann::json> events(const std::string& name) const;
  // The "state" values of the state lines, in order.
  std::vector<std::string> states() const;
};

GameRun runGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});
// The game in a real window on a private X server (xvfb-run, Mesa's software renderer).
GameRun runGameInWindow(const std::vector<std::string>& args);
// Any program, the same way.
GameRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});
std::filesystem::path gameBinary();

}  // namespace roadvex::testing
