/*
 * Sends real HTTP requests to small local servers and checks how each outcome is classified:
 * success, protocol error, connection error or data error. Requests run in the background, so a
 * test sends, polls until the request is done and only then reads the result. Limits and the
 * client are shared by the whole process. Tests that lower a limit therefore restore it right
 * after sending, and the exact in-flight counts hold only if earlier tests leave no request
 * running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/web/web_client.hpp"
#include "platform/web/web_request.hpp"
#include "support/http_test_server.hpp"

using namespace roadvex::platform;
using roadvex::testing::HttpTestServer;
using roadvex::testing::SilentServer;

namespace {
using Clock = std::chrono::steady_clock;

// Polls as the main loop would, at most `limit` seconds.
bool finishes(WebRequest& request, double limit = 10) {
  // The steady clock is immune to changes of the system time. Running out of time returns false,
  // so a request that hangs fails the caller's ASSERT instead of blocking the run.
  auto end = Clock::now() + std::chrono::duration<double>(limit);
  while (Clock::now() < end) {
    if (request.isDone()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The request is already sent when it is returned. The caller must keep the pointer, since
// destroying the request aborts it.
std::unique_ptr<WebRequest> postTo(const std::string& url, const std::string& field = "v") {
  WebForm form;
  form.addField("field", field);
  auto request = WebRequest::post(url, form);
  request->send();
  return request;
}

void answer(const httplib::Request&, httplib::Response& response) { response.set_content("{\"ok\":1}", "application/json"); }
}  // namespace

TEST(WebRequest, PostsTheBodyAndHeadersAndReturnsTheAnswer) {
  HttpTestServer server(answer);
  WebForm form;
  form.addField("car", "red van");
  form.addField("level", "12");
  auto request = WebRequest::post(server.url("/scores/post"), form);
  // The form has already set a content type, and header names ignore case, so this replaces it.
  // The body stays URL-encoded; only the label changes.
  request->setRequestHeader("content-type", "application/json");
  request->setRequestHeader("Zelchksum", "abc");
  EXPECT_FALSE(request->isDone()) << "not sent yet";
  request->send();
  ASSERT_TRUE(finishes(*request));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "{\"ok\":1}");
  EXPECT_EQ(request->error(), "");

  // Read after the request is done, when the server has certainly recorded it.
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/scores/post");
  EXPECT_EQ(seen[0].body, "car=red+van&level=12");
  EXPECT_EQ(seen[0].headers.count("Content-Type"), 1u) << "setting a header again replaces it";
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
  EXPECT_EQ(seen[0].headers.find("Zelchksum")->second, "abc");
}

TEST(WebRequest, AnErrorStatusIsAProtocolErrorWithItsText) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("broken", "text/plain");
  });
  auto request = postTo(server.url());
  ASSERT_TRUE(finishes(*request));
  EXPECT_EQ(request->result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(request->responseCode(), 500);
  // The body of an error answer is kept, so callers can still read what the server said.
  EXPECT_EQ(request->text(), "broken");
  EXPECT_EQ(request->error(), "HTTP 500");
}

TEST(WebRequest, NoAnswerIsAConnectionError) {
  SilentServer silent;
  // The short timeout applies to the next request alone: postTo creates and sends it before the
  // limits are reset, and it keeps the limit it started with.
  WebRequest::defaultLimits().totalTimeoutSeconds = 0.5;
  auto silentRequest = postTo(silent.url());
  WebRequest::defaultLimits() = WebRequestLimits{};
  auto refused = postTo(roadvex::testing::refusedUrl());
  auto noScheme = postTo("ftp://127.0.0.1:1/x");

  for (WebRequest* r : {silentRequest.get(), refused.get()}) {
    ASSERT_TRUE(finishes(*r));
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError) << r->url();
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_FALSE(r->error().empty());
  }
  ASSERT_TRUE(finishes(*noScheme));
  // The kind of failure is left open here; what matters is that the request ends and does not
  // count as a success.
  EXPECT_NE(noScheme->result(), WebRequestResult::Success) << "only http and https are spoken";
}

TEST(WebRequest, AnAnswerAboveTheLimitIsADataError) {
  // Declared before the server, whose handlers refer to it, so it is destroyed after the server.
  const std::string big(300000, 'x');
  HttpTestServer server([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/chunked") {
      // The plain answer announces its 300000 bytes in advance, but a chunked one gives no total.
      // The limit must therefore also be applied to bytes as they arrive, here up to 1200000.
      response.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 4; ++i) sink.write(big.data(), big.size());
        sink.done();
        return true;
      });
    } else {
      response.set_content(big, "text/plain");
    }
  });
  WebRequest::defaultLimits().maxResponseBytes = 100000;
  auto sized = postTo(server.url("/sized"));
  auto chunked = postTo(server.url("/chunked"));
  WebRequest::defaultLimits() = WebRequestLimits{};
  for (WebRequest* r : {sized.get(), chunked.get()}) {
    ASSERT_TRUE(finishes(*r));
    EXPECT_EQ(r->result(), WebRequestResult::DataProcessingError) << r->url();
    // Whatever text is kept from an aborted answer stays within the limit.
    EXPECT_LE(r->text().size(), 100000u);
  }
}

TEST(WebRequest, FiftyRequestsInFlightAllComplete) {
  HttpTestServer server([](const httplib::Request& request, httplib::Response& response) {
    // The delay keeps requests overlapping. Echoing the body lets each answer be matched to its
    // own request, so mixed-up answers would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    response.set_content(request.body, "text/plain");
  });
  std::vector<std::unique_ptr<WebRequest>> requests;
  for (int i = 0; i < 50; ++i) requests.push_back(postTo(server.url(), std::to_string(i)));
  EXPECT_EQ(WebClient::shared().inFlight(), 50u);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(finishes(*requests[i]));
    EXPECT_EQ(requests[i]->result(), WebRequestResult::Success);
    EXPECT_EQ(requests[i]->text(), "field=" + std::to_string(i));
  }
  // Requests leave the count once they finish, although their objects are still alive in the
  // vector.
  EXPECT_EQ(WebClient::shared().inFlight(), 0u);
}

TEST(WebRequest, DisposingARequestInFlightAbortsIt) {
  SilentServer silent;
  auto request = postTo(silent.url());
  request->dispose();
  EXPECT_EQ(WebClient::shared().inFlight(), 0u);
  // Gives a late completion time to arrive. A disposed request must stay unfinished, but its
  // object can still be queried.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->result(), WebRequestResult::InProgress);
  { auto dropped = postTo(silent.url()); }
  EXPECT_EQ(WebClient::shared().inFlight(), 0u) << "destroying a request disposes it";
}

TEST(WebRequest, HeadersCannotCarryLineBreaks) {
  // Nothing is sent in this test; the checks happen when a header is set.
  WebRequest request("http://127.0.0.1:1/", "", "text/plain");
  // A line break in a value would start a second header line of its own. A colon would end the
  // name early, and an empty name cannot form a header.
  EXPECT_THROW(request.setRequestHeader("X", "a\r\nInjected: 1"), std::invalid_argument);
  EXPECT_THROW(request.setRequestHeader("X:Y", "a"), std::invalid_argument);
  EXPECT_THROW(request.setRequestHeader("", "a"), std::invalid_argument);
  request.setRequestHeader("X", "fine");
  EXPECT_EQ(request.headers().back().second, "fine");
}

TEST(WebRequest, AnAnswerThatIsNotHttpIsADataError) {
  // The second reply is built with its length because it contains a zero byte.
  for (const std::string& reply : {std::string("garbage\r\n\r\n"), std::string("\x16\x03\x01\x00\xff", 5)}) {
    roadvex::testing::RawReplyServer server(reply);
    auto request = postTo(server.url());
    ASSERT_TRUE(finishes(*request));
    EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError) << request->error();
  }
}

TEST(WebRequest, ASlowDripEndsAtTheTotalTimeout) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
      // A byte every 100 ms for 5 seconds never looks idle, so only a limit on the total time can
      // end it after 0.5 seconds. The wait in finishes is longer than the whole drip; without that
      // limit the request would succeed and the result check would fail.
      for (int i = 0; i < 50; ++i) {
        // A failed write ends the handler early, so the server does not keep dripping to a closed
        // connection.
        if (!sink.write("{", 1)) return false;  // the client has gone
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      sink.done();
      return true;
    });
  });
  WebRequest::defaultLimits().totalTimeoutSeconds = 0.5;
  auto request = postTo(server.url());
  WebRequest::defaultLimits() = WebRequestLimits{};
  ASSERT_TRUE(finishes(*request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError) << "a drip to its end would succeed: " << request->error();
}
