/*
 * Starts plain posts under one fixed object name. The short Post passes empty callbacks to the
 * full one, which moves the form and callbacks on to StartPost.
 */
#include "analytics/zel_post_server_no_chksum.hpp"


namespace Kelvaro::Roadvex {

void ZelPostServerNoChksum::Post(const std::string& url, roadvex::platform::WebForm form) {
  Post(url, std::move(form), {}, {});
}

void ZelPostServerNoChksum::Post(const std::string& url, roadvex::platform::WebForm form,
                                 ZelPostObjectNoChksum::SuccessCallback SuccessAction,
                                 ZelPostObjectNoChksum::FailCallback FailAction) {
  StartPost<ZelPostObjectNoChksum>("Post", url, std::move(form), std::move(SuccessAction), std::move(FailAction));
}

}  // namespace Kelvaro::Roadvex
