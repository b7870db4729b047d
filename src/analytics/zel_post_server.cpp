/*
 * Starts checksummed posts by handing the form and callbacks to StartPost; the short Post does the
 * same with empty callbacks.
 */
#include "analytics/zel_post_server.hpp"


namespace Kelvaro::Roadvex {

// "a/b/score" gives "score"; text without a slash comes back whole.
std::string ZelPostServer::LastPiece(const std::string& url) {
  auto slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

void ZelPostServer::Post(const std::string& url, WWWFormWithChecksum form) { Post(url, std::move(form), {}, {}); }

void ZelPostServer::Post(const std::string& url, WWWFormWithChecksum form, ZelPostObject::SuccessCallback SuccessAction,
                         ZelPostObject::FailCallback FailAction) {
  StartPost<ZelPostObject>("Post " + LastPiece(url), url, std::move(form), std::move(SuccessAction), std::move(FailAction));
}

}  // namespace Kelvaro::Roadvex
