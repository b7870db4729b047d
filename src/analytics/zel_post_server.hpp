#pragma once
// Starts checksummed posts: each Post creates a scene object named "Post " + the last piece of the
// address, with a ZelPostObject that performs the post and calls back. Post returns at once.
#include <string>

#include "analytics/zel_post_object.hpp"
#include "analytics/www_form_with_checksum.hpp"
#include "platform/core/event.hpp"

namespace Kelvaro::Roadvex {

class ZelPostServer {
 public:
  // The checksum salt shared with the server, the development value until a run sets the real one
  // from its settings (PostSalt). Never log or show it.
  static constexpr const char* kDevelopmentSecret = "5f0c8e21a7d94b36c1e8f0a2d7b4c963";
  static inline std::string secret = kDevelopmentSecret;

  // Raised on the main thread when any post, of either flavour, has finished: the posting object's
  // name, the outcome ("success", "dropped", "connection", "protocol" or "data") and the request.
  static inline roadvex::platform::Event<const std::string&, const std::string&, const roadvex::platform::WebRequest&>
      OnPostFinished;

  static void Post(const std::string& url, WWWFormWithChecksum form);
  static void Post(const std::string& url, WWWFormWithChecksum form, ZelPostObject::SuccessCallback SuccessAction,
                   ZelPostObject::FailCallback FailAction);

  // The last "/"-separated piece of an address ("" when it ends in "/").
  static std::string LastPiece(const std::string& url);
};

}  // namespace Kelvaro::Roadvex
