/*
 * Carries one POST from construction to its outcome. send() hands the URL, body, headers and
 * limits to the shared WebClient and keeps the returned transfer id; a nonzero id marks a transfer
 * in flight. The completion callback fills in the result fields and clears the id. isDone() drives
 * that delivery, so a caller has to keep polling it, and headers and limits have to be set before
 * send().
 */
#include "platform/web/web_request.hpp"

#include <stdexcept>
#include <strings.h>

#include "platform/web/web_client.hpp"

namespace roadvex::platform {

const char* webRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "in progress";
    case WebRequestResult::Success: return "success";
    case WebRequestResult::ConnectionError: return "connection";
    case WebRequestResult::ProtocolError: return "protocol";
    case WebRequestResult::DataProcessingError: return "data";
  }
  return "unknown";
}

WebRequestLimits& WebRequest::defaultLimits() {
  static WebRequestLimits limits;
  return limits;
}

std::unique_ptr<WebRequest> WebRequest::post(std::string url, const WebForm& form) {
  return std::make_unique<WebRequest>(std::move(url), form.data(), form.contentType());
}

WebRequest::WebRequest(std::string url, std::string body, std::string contentType)
    : limits(defaultLimits()), url_(std::move(url)), body_(std::move(body)) {
  setRequestHeader("Content-Type", contentType);
}

WebRequest::~WebRequest() { dispose(); }

void WebRequest::setRequestHeader(const std::string& name, const std::string& value) {
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("a request header may not contain a line break, and its name no colon");
  for (auto& [n, v] : headers_) {
    // The constructor has already stored "Content-Type", so setting "content-type" replaces that
    // value under the first spelling instead of adding a second header.
    if (strcasecmp(n.c_str(), name.c_str()) == 0) {
      v = value;
      return;
    }
  }
  headers_.emplace_back(name, value);
}

void WebRequest::send() {
  if (sent_) return;
  sent_ = true;
  // The callback writes through this, so the object has to outlive the transfer; the destructor
  // therefore cancels one still in flight.
  transfer_ = WebClient::shared().start({url_, body_, headers_, limits}, [this](WebClient::Outcome outcome) {
    transfer_ = 0;
    done_ = true;
    result_ = outcome.result;
    responseCode_ = outcome.responseCode;
    text_ = std::move(outcome.text);
    error_ = std::move(outcome.error);
  });
}

bool WebRequest::isDone() {
  if (!done_ && transfer_) WebClient::shared().deliverCompletions();
  return done_;
}

void WebRequest::dispose() {
  // sent_ stays set, so a request disposed in flight can't be sent again.
  if (!transfer_) return;
  WebClient::shared().cancel(transfer_);
  transfer_ = 0;
}

}  // namespace roadvex::platform
