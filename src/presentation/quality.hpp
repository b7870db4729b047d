#pragma once
// The three graphics quality levels the governor and the admin screen choose between.
#include <string>

namespace Kelvaro::Roadvex {

enum class Quality { High = 0, Medium = 1, Low = 2 };

inline std::string QualityName(Quality q) {
  switch (q) {
    case Quality::High: return "High";
    case Quality::Medium: return "Medium";
    case Quality::Low: return "Low";
  }
  return "Unknown";
}

}  // namespace Kelvaro::Roadvex
