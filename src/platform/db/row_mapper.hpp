#pragma once
// Maps result rows to records by column name: each field is named once, and a row fills the
// fields whose names match its columns (ignoring case, as SQL names do). Columns without a field
// are skipped; fields without a column keep the record's initial value.
//
//   RowMapper<Player> m;
//   m.field("id", &Player::id).field("username", &Player::username);
#include <algorithm>
#include <cctype>
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/db/db_value.hpp"

namespace roadvex::platform {

bool sameColumnName(const std::string& a, const std::string& b);

template <class T>
class RowMapper {
 public:
  template <class M>
  RowMapper& field(std::string column, M T::*member) {
    fields_.push_back({std::move(column), [member](T& record, const DbValue& v) {
                         if constexpr (std::is_same_v<M, std::string>) record.*member = dbText(v);
                         else if constexpr (std::is_floating_point_v<M>) record.*member = static_cast<M>(dbReal(v));
                         else record.*member = static_cast<M>(dbInteger(v));
                       }});
    return *this;
  }

  // Column names in result order and one row of values.
  T map(const std::vector<std::string>& columns, const std::vector<DbValue>& row) const {
    T record{};
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c)
      for (const Field& f : fields_)
        if (sameColumnName(f.column, columns[c])) f.set(record, row[c]);
    return record;
  }

  std::vector<std::string> columns() const {
    std::vector<std::string> out;
    for (const Field& f : fields_) out.push_back(f.column);
    return out;
  }

 private:
  struct Field {
    std::string column;
    std::function<void(T&, const DbValue&)> set;
  };
  std::vector<Field> fields_;
};

}  // namespace roadvex::platform
