#pragma once
// One SQL value: a statement's bound parameter or a result column.
#include <cstdint>
#include <string>
#include <variant>

namespace roadvex::platform {

using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Conversions that read a column into a record field; NULL reads as 0 or the empty text.
std::int64_t dbInteger(const DbValue& v);
double dbReal(const DbValue& v);
std::string dbText(const DbValue& v);

}  // namespace roadvex::platform
