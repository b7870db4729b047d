#include "database_output.hpp"

#include <system_error>

#include "platform/core/failure.hpp"

namespace roadvex::tools {

void writeDatabase(const std::filesystem::path& target, const std::function<void(platform::DbConnection&)>& fill) {
  std::filesystem::path temp = target;
  temp += ".tmp";
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  try {
    {
      platform::DbConnection db(temp);
      // No journal file beside the build output; the rename below makes the write all-or-nothing.
      db.execute("PRAGMA journal_mode = OFF");
      fill(db);
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) throw platform::Failure("cannot write '{0}': {1}", target.string(), ec.message());
  } catch (...) {
    std::filesystem::remove(temp, ec);
    throw;
  }
}

}  // namespace roadvex::tools
