/*
 * Builds a shell command for the tool and collects its output through a pipe until the program
 * ends.
 */
#include "support/tool_runner.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace roadvex::testing {

std::filesystem::path toolPath() {
  const char* build = std::getenv("ROADVEX_BUILD_DIR");
  return build ? std::filesystem::path(build) / "tools" / "roadvex-tools" : std::filesystem::path();
}

ToolRun runTool(const std::string& args, const std::filesystem::path& errFile) {
  ToolRun r;
  // The pipe carries stdout alone, so the shell sends stderr to a file.
  std::string cmd = "\"" + toolPath().string() + "\" " + args + " 2>\"" + errFile.string() + "\"";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Waits for the exit; this is a wait status, so on Linux exit code 1 arrives as 256.
  r.status = pclose(p);
  return r;
}

}  // namespace roadvex::testing
