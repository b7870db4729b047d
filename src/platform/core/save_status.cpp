/*
 * Keeps the files whose latest write failed, with reason and time, and derives one message for the
 * player from them. failed() and succeeded() change that map and raise Changed, while mayRetry()
 * and problem() only read it.
 */
#include "platform/core/save_status.hpp"

#include <map>
#include <set>

#include "platform/core/log.hpp"

namespace roadvex::platform {
namespace {
struct FailedWrite {
  std::string reason;
  SaveStatus::Clock::time_point when;
};
struct State {
  std::map<std::filesystem::path, FailedWrite> failing;
  std::set<std::string> logged;
};
State& state() {
  static State s;
  return s;
}
// Distinct failure texts kept for the log's de-duplication; beyond this, new texts are not logged.
constexpr std::size_t kMaxLoggedTexts = 64;
}  // namespace

void SaveStatus::failed(const std::filesystem::path& file, const std::string& reason) {
  State& s = state();
  // Taken before the map changes: a second failing file that sorts after the first leaves the
  // message as it was, and Changed stays quiet.
  const std::string before = problem();
  s.failing[file] = FailedWrite{reason, Clock::now()};
  // The size test comes first, so a full set takes no new text and cannot grow.
  if (s.logged.size() < kMaxLoggedTexts && s.logged.insert(reason).second) Log::error(reason);
  if (problem() != before) Changed.raise();
}

void SaveStatus::succeeded(const std::filesystem::path& file) {
  State& s = state();
  if (s.failing.erase(file) == 0) return;
  Log::info("Saved " + file.string() + " again");
  Changed.raise();
}

bool SaveStatus::mayRetry(const std::filesystem::path& file) {
  const State& s = state();
  auto it = s.failing.find(file);
  return it == s.failing.end() || Clock::now() - it->second.when >= kRetryInterval;
}

std::string SaveStatus::problem() {
  const State& s = state();
  if (s.failing.empty()) return "";
  // The map is ordered by path, so with several failing files the message names the first in that
  // order.
  const auto& [file, failure] = *s.failing.begin();
  return "Progress cannot be saved in " + file.parent_path().string() + ": " + failure.reason;
}

void SaveStatus::reset() {
  const bool had = !state().failing.empty();
  // This drops the logged texts too, so an old failure text can be logged again.
  state() = State{};
  if (had) Changed.raise();
}

}  // namespace roadvex::platform
