#pragma once
// One HTTP POST, performed off the main thread by the WebClient and finished on the main thread.
//
//   auto request = WebRequest::post(url, form);
//   request->setRequestHeader("X-Check", digest);
//   request->send();
//   co_await WaitUntil{[&] { return request->isDone(); }};
//   if (request->result() == WebRequestResult::Success) use(request->text());
//
// isDone() hands finished transfers back to the main thread: the result, status and text of a
// request change only inside it. Destroying or disposing a request in flight aborts its transfer.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/web_form.hpp"

namespace roadvex::platform {

enum class WebRequestResult {
  InProgress,           // not sent or not finished
  Success,              // the server answered with a 2xx status
  ConnectionError,      // no answer: refused, unreachable, timed out, broken off
  ProtocolError,        // the server answered with another status
  DataProcessingError,  // the answer could not be taken in: too large, badly encoded, not HTTP
};
const char* webRequestResultName(WebRequestResult result);

struct WebRequestLimits {
  double connectTimeoutSeconds = 10.0;
  double totalTimeoutSeconds = 30.0;    // from sending to the last byte of the answer
  std::size_t maxResponseBytes = 1u << 20;
};

class WebRequest {
 public:
  // Limits given to new requests; main thread.
  static WebRequestLimits& defaultLimits();

  // A POST of the form's encoded body with the form's content type.
  static std::unique_ptr<WebRequest> post(std::string url, const WebForm& form);
  WebRequest(std::string url, std::string body, std::string contentType);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Replaces a header of the same name (names compare without case). Throws std::invalid_argument
  // for a name or value with a line break or a name with a colon.
  void setRequestHeader(const std::string& name, const std::string& value);
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  const std::string& url() const { return url_; }
  const std::string& body() const { return body_; }
  WebRequestLimits limits;

  // Starts the transfer (once).
  void send();
  bool isDone();
  WebRequestResult result() const { return result_; }
  long responseCode() const { return responseCode_; }
  const std::string& text() const { return text_; }
  // What went wrong, for a failed request.
  const std::string& error() const { return error_; }
  // Aborts a transfer in flight; a request never sent or finished stays as it is.
  void dispose();

 private:
  std::string url_, body_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::uint64_t transfer_ = 0;
  bool sent_ = false, done_ = false;
  WebRequestResult result_ = WebRequestResult::InProgress;
  long responseCode_ = 0;
  std::string text_, error_;
};

}  // namespace roadvex::platform
