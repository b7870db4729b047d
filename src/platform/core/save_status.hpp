#pragma once
// Whether the game's files reach disk. Writers report every outcome here. A failure is logged once
// per distinct text, so a write retried every second does not flood the log, and Changed is raised
// so that the interface can tell the player that progress cannot be saved, and where.
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/event.hpp"

namespace roadvex::platform {

class SaveStatus {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kRetryInterval{1};

  static void failed(const std::filesystem::path& file, const std::string& reason);
  static void succeeded(const std::filesystem::path& file);
  // False while the last write of `file` failed less than kRetryInterval ago.
  static bool mayRetry(const std::filesystem::path& file);
  // "Progress cannot be saved in <folder>: <reason>" while some file cannot be written, else empty.
  static std::string problem();
  // Forgets every failure (tests, a new data folder).
  static void reset();

  // Raised when problem() changes.
  static inline Event<> Changed;
};

}  // namespace roadvex::platform
