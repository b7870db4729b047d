#pragma once
// MD5 (RFC 1321) of a text's UTF-8 bytes as 32 lowercase hexadecimal digits.
#include <string>
#include <string_view>

namespace Kelvaro::Roadvex {

class MD5Tool {
 public:
  static std::string md5(std::string_view strToEncrypt);
};

}  // namespace Kelvaro::Roadvex
