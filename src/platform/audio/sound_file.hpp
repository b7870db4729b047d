#pragma once
// Opening a sound file with libsndfile (internal to the audio library). A failed open leaves its
// reason only in the library's one global error, which another thread's open can overwrite before
// it is read: opens are taken one at a time, each with its own reason.
#include <sndfile.h>

#include <filesystem>
#include <string>

namespace roadvex::platform {

// The open file, or null with `why` saying what went wrong.
SNDFILE* openSoundFile(const std::filesystem::path& file, SF_INFO& info, std::string& why);

}  // namespace roadvex::platform
