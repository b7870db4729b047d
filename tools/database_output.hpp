#pragma once
// Writing a packaged database: built in a temporary file next to the target and renamed over it,
// so a failed build never leaves half a database and the same input always gives the same bytes.
#include <filesystem>
#include <functional>

#include "platform/db/db_connection.hpp"

namespace roadvex::tools {

void writeDatabase(const std::filesystem::path& target, const std::function<void(platform::DbConnection&)>& fill);

}  // namespace roadvex::tools
