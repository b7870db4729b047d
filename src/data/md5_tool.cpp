/*
 * Hashes bytes through OpenSSL's EVP digest calls and spells the 16 result bytes as hexadecimal
 * text, throwing Failure when a step fails.
 */
#include "data/md5_tool.hpp"

#include <openssl/evp.h>

#include <memory>

#include "platform/core/failure.hpp"

namespace Kelvaro::Roadvex {

std::string MD5Tool::md5(std::string_view strToEncrypt) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), strToEncrypt.data(), strToEncrypt.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 16)
    throw roadvex::platform::Failure("MD5 digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (unsigned i = 0; i < 16; ++i) {
    // The high four bits come first: byte 0x3f at index 1 puts '3' in out[2] and 'f' in out[3].
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  return out;
}

}  // namespace Kelvaro::Roadvex
