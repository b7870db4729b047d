#pragma once
// Flag images by resource path "Flags/" + country code, read from Debian's famfamfam flag set
// (16 × 11 PNGs named by lower-case ISO code) and kept in the sprite library.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/sprites.hpp"

namespace Kelvaro::Roadvex {

class FlagSprites {
 public:
  // The sprite named "Flags/" + code; null when there is no such flag or the code is not a plain
  // name of letters (so it can never reach outside the flag folder).
  static std::shared_ptr<const roadvex::platform::Sprite> Get(const std::string& countryCode);
  static void SetFolder(const std::filesystem::path& folder);
};

}  // namespace Kelvaro::Roadvex
