/*
 * Posts a form without a checksum and hands the outcome, with the request and the form, to the
 * matching callback; an unset one is skipped, since calling an empty std::function throws.
 */
#include "analytics/zel_post_object_no_chksum.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::WebRequest;

std::unique_ptr<WebRequest> ZelPostObjectNoChksum::MakeRequest() { return WebRequest::post(url, form); }

void ZelPostObjectNoChksum::Succeeded(const nlohmann::json& answer, WebRequest& request) {
  if (SuccessAction) SuccessAction(answer, request, form);
}

void ZelPostObjectNoChksum::Failed(WebRequest& request) {
  if (FailAction) FailAction(request, form);
}

}  // namespace Kelvaro::Roadvex
