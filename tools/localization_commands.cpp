// localization-build: the translation table (one TSV, a column per language) into the packaged
// "LocalizationDB.db".
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "command.hpp"
#include "database_output.hpp"
#include "localization/localization_table.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::tools {
namespace {

using namespace Kelvaro::Roadvex;
using platform::DbValue;
using platform::Failure;

// A wrong argument list returns 2 with the usage, while an unreadable table throws. Reading and
// parsing finish before writeDatabase starts, so neither case touches the target.
int run(const std::vector<std::string>& args) {
  auto files = positionalArgs(args, {"--out"});
  const std::string* out = flagValue(args, "--out");
  if (files.size() != 1 || !out) {
    std::cerr << "usage: roadvex-tools localization-build TABLE.tsv --out LocalizationDB.db\n";
    return 2;
  }
  auto text = platform::readWholeFile(files[0]);
  if (!text) throw Failure("cannot read '{0}'", files[0]);
  const std::vector<LocalizationRow> rows = ParseLocalizationTable(*text, files[0]);
  writeDatabase(*out, [&](platform::DbConnection& db) {
    std::string columns;
    // Builds the column list with a separator before all but the first: columns a and b give "a
    // TEXT, b TEXT".
    for (const char* c : kLocalizationColumns) columns += std::string(columns.empty() ? "" : ", ") + c + " TEXT";
    db.execute("CREATE TABLE Localization (" + columns + ")");
    std::vector<std::vector<DbValue>> values;
    // The values carry no column names, so the order of fields in a LocalizationRow must match
    // kLocalizationColumns, which names them in the insert below.
    for (const LocalizationRow& r : rows) values.emplace_back(r.begin(), r.end());
    db.insertMany("Localization", {std::begin(kLocalizationColumns), std::end(kLocalizationColumns)}, values);
  });
  std::cout << "{\"keys\":" << rows.size() << ",\"out\":\"" << *out << "\"}\n";
  return 0;
}

// Constructing this object is what adds the command to the list that main searches.
ToolCommand command{"localization-build", "TABLE.tsv --out LocalizationDB.db",
                    "build the packaged translation database from the translation table", run};

}  // namespace
}  // namespace roadvex::tools
