/*
 * Converts a DbValue to the type a caller wants by testing its alternatives in turn; NULL and text
 * that holds no number give 0 or the empty text rather than an exception.
 */
#include "platform/db/db_value.hpp"

#include <cmath>

namespace roadvex::platform {

std::int64_t dbInteger(const DbValue& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  // Truncates toward zero, so -2.9 gives -2; NaN and the infinities have no integer value and give
  // 0.
  if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : 0;
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      // Only the leading number counts: "12abc" gives 12, while "abc" throws and gives 0.
      return std::stoll(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

double dbReal(const DbValue& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(&v)) {
    try {
      return std::stod(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

std::string dbText(const DbValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  // Fixed at six decimals: 0.5 becomes "0.500000".
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
  return "";
}

}  // namespace roadvex::platform
