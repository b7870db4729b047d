/*
 * Opens a file for reading under one lock that also covers fetching the error text when the open
 * fails.
 */
#include "platform/audio/sound_file.hpp"

#include <mutex>

namespace roadvex::platform {

SNDFILE* openSoundFile(const std::filesystem::path& file, SF_INFO& info, std::string& why) {
  static std::mutex opening;
  std::lock_guard lock(opening);
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) why = sf_strerror(nullptr);
  return f;
}

}  // namespace roadvex::platform
