/*
 * Runs a program to its end and gathers its exit code, output and trace in a GameRun. The two game
 * launchers only build an argument list; runProgram does the rest in a fixed order: spawn with the
 * output going to files, wait, read the files, parse the lines. The trace queries then filter what
 * was parsed and start nothing.
 */
#include "run_game.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.hpp"

extern char** environ;

namespace roadvex::testing {

std::filesystem::path gameBinary() { return ROADVEX_GAME_BINARY; }

std::vector<nlohmann::json> GameRun::events(const std::string& name) const {
  std::vector<nlohmann::json> out;
  // A line without an "event" field counts as an empty name and is passed over.
  for (auto& j : trace)
    if (j.value("event", "") == name) out.push_back(j);
  return out;
}

std::vector<std::string> GameRun::states() const {
  std::vector<std::string> out;
  for (auto& j : events("state")) out.push_back(j.value("state", ""));
  return out;
}

GameRun runGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> argv{gameBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv, extraEnv);
}

GameRun runGameInWindow(const std::vector<std::string>& args) {
  // Programs are named by full path because posix_spawn does not search PATH.
  std::vector<std::string> argv{"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", gameBinary().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv, {"LIBGL_ALWAYS_SOFTWARE=1"});
}

GameRun runProgram(const std::vector<std::string>& argvIn, const std::vector<std::string>& extraEnv) {
  TempDir io;
  std::string outPath = (io / "stdout").string(), errPath = (io / "stderr").string();
  std::vector<std::string> argv = argvIn;
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (auto& e : extraEnv) env.push_back(e);
  std::vector<char*> cenv;
  // Pointers are taken only once env is complete, since adding a string could move the others.
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Files take any amount of output, so the child cannot stall on a full pipe while the parent
  // waits without reading.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);

  GameRun run;
  // A child ended by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = io.read("stdout");
  run.err = io.read("stderr");
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Ordinary text between trace lines fails to parse and is skipped without an exception.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) run.trace.push_back(j);
  }
  return run;
}

}  // namespace roadvex::testing
