/*
 * Turns the tab-separated text into rows in a single pass, stopping with a Failure at the first
 * bad line. Each line is cut out, skipped if blank or a comment, split and unescaped by
 * splitFields, then checked as the header or as a data row. Rows keep the file's order, and their
 * fields that of kLocalizationColumns.
 */
#include "localization/localization_table.hpp"

#include <set>

#include "platform/core/failure.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::Failure;

namespace {

// Starts with one field, so n tabs give n + 1 fields and empty ones are kept.
std::vector<std::string> splitFields(std::string_view line, const std::string& source, int lineNumber) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      // Takes the escaped character too, so two backslashes before an n give a backslash and an n.
      // A backslash at the end of the line gives a zero character and fails below.
      const char next = i + 1 < line.size() ? line[++i] : '\0';
      if (next == 'n') fields.back() += '\n';
      else if (next == 't') fields.back() += '\t';
      else if (next == '\\') fields.back() += '\\';
      else throw Failure("{0}:{1}: unknown escape '\\{2}'", source, lineNumber, std::string(1, next));
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

}  // namespace

std::vector<LocalizationRow> ParseLocalizationTable(std::string_view text, const std::string& source) {
  std::vector<LocalizationRow> rows;
  std::set<std::string> keys;
  bool header = false;
  int lineNumber = 0;
  std::size_t start = 0;
  // The start may equal the size: after a final line break one empty line is left, which ends the
  // loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') {
      if (end == text.size()) break;
      continue;
    }
    std::vector<std::string> fields = splitFields(line, source, lineNumber);
    if (!header) {
      // The size test comes first, so fields[i] is in range.
      for (std::size_t i = 0; i < kLocalizationColumnCount; ++i)
        if (fields.size() != kLocalizationColumnCount || fields[i] != kLocalizationColumns[i])
          throw Failure("{0}:{1}: the header must name the columns key, en, zhHans, zhHant, fr, de, it, ja, ko, pt, ru, es, sv, description",
                        source, lineNumber);
      header = true;
      continue;
    }
    if (fields.size() != kLocalizationColumnCount)
      throw Failure("{0}:{1}: {2} fields, expected {3}", source, lineNumber, fields.size(), kLocalizationColumnCount);
    if (fields[0].empty()) throw Failure("{0}:{1}: empty key", source, lineNumber);
    if (!keys.insert(fields[0]).second) throw Failure("{0}:{1}: key '{2}' appears twice", source, lineNumber, fields[0]);
    LocalizationRow row;
    for (std::size_t i = 0; i < kLocalizationColumnCount; ++i) row[i] = std::move(fields[i]);
    rows.push_back(std::move(row));
  }
  if (!header) throw Failure("{0}: no header line", source);
  return rows;
}

}  // namespace Kelvaro::Roadvex
