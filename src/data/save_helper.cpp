/*
 * Maps each save file to its path and does the untyped half of loading and saving: the templates
 * in the header turn records into text or JSON, and the functions here move that text to and from
 * disk. Bad content is reported as SaveDataError, a file that cannot be read as a plain Failure.
 */
#include "data/save_helper.hpp"

#include "platform/core/atomic_file.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/json_reader.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;

std::string SaveHelper::FileName(FileNames fileName) {
  switch (fileName) {
    case FileNames::PlayerProgress: return "PlayerProgress";
    case FileNames::PlayerInfo: return "PlayerInfo";
  }
  throw Failure("Unknown save file {0}", static_cast<std::int32_t>(fileName));
}

std::filesystem::path SaveHelper::FilePath(FileNames fileName) {
  return roadvex::platform::DataFolder::path() / (FileName(fileName) + ".json");
}

void SaveHelper::writeText(const std::filesystem::path& path, const std::string& text) {
  roadvex::platform::writeFileAtomically(path, text);
}

nlohmann::json SaveHelper::parseFile(const std::filesystem::path& path) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("Cannot read save file {0}", path.string());
  return parseText(*text, path.string());
}

nlohmann::json SaveHelper::parseText(const std::string& text, const std::string& where) {
  nlohmann::json j;
  try {
    j = roadvex::platform::parseJson(text, "Save file " + where);
  } catch (const roadvex::platform::JsonError& e) {
    // Rethrown as SaveDataError so that callers catch one type for bad syntax and for bad members
    // alike.
    throw SaveDataError(e.what());
  }
  if (!j.is_object()) throw SaveDataError("Save file {0} does not hold a JSON object", where);
  return j;
}

}  // namespace Kelvaro::Roadvex
