#pragma once
// Whole-file reads and crash-safe writes: a write goes to a temporary file in the same folder, is
// flushed to disk and then renamed over the target, so a crash never leaves half a file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace roadvex::platform {

// The file's bytes, or nothing when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Throws Failure with the path and the system's reason when the file cannot be written.
// The folder holding the file is flushed after the rename as well.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Removes "<name>.json.tmp-XXXXXX" files that a write killed before its rename left in `folder`;
// returns how many.
int removeLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace roadvex::platform
