#pragma once
// Starts plain posts: each Post creates a scene object named "Post" with a ZelPostObjectNoChksum.
#include <string>

#include "analytics/zel_post_object_no_chksum.hpp"

namespace Kelvaro::Roadvex {

class ZelPostServerNoChksum {
 public:
  static void Post(const std::string& url, roadvex::platform::WebForm form);
  static void Post(const std::string& url, roadvex::platform::WebForm form,
                   ZelPostObjectNoChksum::SuccessCallback SuccessAction, ZelPostObjectNoChksum::FailCallback FailAction);
};

}  // namespace Kelvaro::Roadvex
