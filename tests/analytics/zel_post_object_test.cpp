/*
 * Sends real posts to local HTTP servers and steps the engine by hand until they end. Each post
 * lives as an engine object whose work advances with the frames; when it ends, OnPostFinished
 * passes on its name and an outcome, which the fixture collects in outcomes. Tests wait for that
 * event, then run one more frame before counting the objects left. The event, the log listeners,
 * the request limits and the WebClient are shared by the process, so the fixture undoes its
 * changes to them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/zel_post_server.hpp"
#include "analytics/zel_post_server_no_chksum.hpp"
#include "data/md5_tool.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/web/web_client.hpp"
#include "support/http_test_server.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Engine;
using roadvex::platform::Log;
using roadvex::platform::LogLevel;
using roadvex::platform::WebRequest;
using roadvex::platform::WebRequestResult;
using roadvex::testing::HttpTestServer;

namespace {
using Clock = std::chrono::steady_clock;

// What the callbacks of one post saw. The callbacks hold a reference to it, so it has to outlive
// the post. failResult starts as InProgress, which differs from the results the tests expect, so a
// fail callback that never ran shows up.
struct Calls {
  int success = 0, fail = 0;
  nlohmann::json answer;
  WebRequestResult failResult = WebRequestResult::InProgress;
  long failStatus = 0;
};

class PostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setEchoToStderr(false);
    logListener_ = Log::addListener([this](LogLevel, const std::string& text) { log.push_back(text); });
    ZelPostServer::OnPostFinished += finished_;
  }
  // The delegate and the log listener capture this fixture, so both must be removed before it is
  // gone. The limits are reset because one test shortens the timeout.
  void TearDown() override {
    ZelPostServer::OnPostFinished -= finished_;
    Log::removeListener(logListener_);
    Log::setEchoToStderr(true);
    WebRequest::defaultLimits() = {};
  }

  // Frames as the game runs them, until `done` or `seconds` of real time.
  bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    // The deadline counts real time because the servers answer in real time, while each frame
    // advances the game by a fixed 1/60 s. On a timeout the result is false, and the callers'
    // ASSERT ends the test.
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      engine.runFrame(1.0f / 60.0f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool runUntilFinished(std::size_t posts = 1) {
    return runUntil([&] { return outcomes.size() >= posts; });
  }

  void post(const std::string& url, Calls& calls, WWWFormWithChecksum form = {}) {
    ZelPostServer::Post(
        url, std::move(form),
        [&calls](const nlohmann::json& answer, WebRequest& request, WWWFormWithChecksum&) {
          ++calls.success;
          calls.answer = answer;
          EXPECT_EQ(request.result(), WebRequestResult::Success);
        },
        [&calls](WebRequest& request, WWWFormWithChecksum&) {
          ++calls.fail;
          calls.failResult = request.result();
          calls.failStatus = request.responseCode();
        });
  }
  std::size_t postObjects() const {
    std::size_t n = 0;
    for (auto* o : engine.rootObjects())
      if (!o->isDestroyed() && o->name().rfind("Post", 0) == 0) ++n;
    return n;
  }

  Engine engine;
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> outcomes;

 private:
  using Finished = roadvex::platform::Delegate<void(const std::string&, const std::string&, const WebRequest&)>;
  Finished finished_ = Finished::callable([this](const std::string& name, const std::string& outcome, const WebRequest&) {
    outcomes.emplace_back(name, outcome);
  });
  int logListener_ = 0;
};

// Status and body are copied into the handler, since it runs after this function has returned.
HttpTestServer::Handler answering(int status, std::string body) {
  return [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, "application/json");
  };
}
}  // namespace

TEST_F(PostTest, APostCarriesTheFormBodyAndItsChecksum) {
  HttpTestServer server(answering(200, R"({"error":0,"rank":3})"));
  WWWFormWithChecksum form;
  form.AddField("car", "red van");
  form.AddField("level", 12);
  Calls calls;
  post(server.url("/api/score"), calls, std::move(form));
  engine.runFrame(1.0f / 60.0f);
  ASSERT_NE(engine.findObject("Post score"), nullptr);
  ASSERT_TRUE(runUntilFinished());
  engine.runFrame(1.0f / 60.0f);

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "car=red+van&level=12");
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
  // The header covers the unescaped "car=red van&level=12", although the body carries "red+van".
  EXPECT_EQ(seen[0].headers.find("Zelchksum")->second, MD5Tool::md5("car=red van&level=12" + ZelPostServer::secret));
  EXPECT_EQ(calls.success, 1);
  EXPECT_EQ(calls.fail, 0);
  EXPECT_EQ(calls.answer["rank"], 3);
  EXPECT_EQ(postObjects(), 0u) << "a successful post removes its object";
  EXPECT_EQ(outcomes, (decltype(outcomes){{"Post score", "success"}}));
}

TEST_F(PostTest, SuccessfulAnswersArePassedOnOrDroppedAsTheySay) {
  struct Case {
    std::string body;
    int successCalls;
    std::string outcome;
  };
  // Only the error value -1000, as a number or as text, drops an object; another code such as 7,
  // or no error field, still counts as success. JSON that is not an object is dropped too. The
  // 300,000 nested arrays are valid JSON, so they must end as "dropped" without using up the
  // stack.
  const std::vector<Case> cases = {
      {R"({"error":0})", 1, "success"},       {R"({"rank":1})", 1, "success"},
      {" \n{\"error\":7}\t\n", 1, "success"},  {R"({"error":-1000})", 0, "dropped"},
      {R"({"error":"-1000"})", 0, "dropped"}, {R"([1,2])", 0, "dropped"},
      {R"("text")", 0, "dropped"},
      {std::string(300000, '[') + std::string(300000, ']'), 0, "dropped"},
  };
  for (const Case& c : cases) {
    HttpTestServer server(answering(200, c.body));
    Calls calls;
    outcomes.clear();
    post(server.url("/"), calls);
    // Shortened so that a failure message does not print the 600,000 characters of the nested
    // case.
    const std::string shown = c.body.substr(0, 40);
    ASSERT_TRUE(runUntilFinished()) << shown;
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(calls.success, c.successCalls) << shown;
    EXPECT_EQ(calls.fail, 0) << shown;
    EXPECT_EQ(outcomes[0], (std::pair<std::string, std::string>{"Post ", c.outcome})) << shown;
    EXPECT_EQ(postObjects(), 0u) << shown;
  }
}

TEST_F(PostTest, AnAnswerThatIsNotJsonEndsTheRoutineWithAnErrorAndKeepsTheObject) {
  // Each of these comes with status 200, so the request itself succeeds and only reading the
  // answer fails. Neither callback runs then; the outcome "data" and one log line are what tells
  // of it.
  for (const std::string body : {"<html>oops</html>", "", "   ", "{\"error\":", "\xff\xfe{}"}) {
    HttpTestServer server(answering(200, body));
    Calls calls;
    outcomes.clear();
    log.clear();
    post(server.url("/score"), calls);
    ASSERT_TRUE(runUntilFinished()) << body;
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(calls.success + calls.fail, 0) << body;
    EXPECT_EQ(outcomes[0].second, "data") << body;
    ASSERT_EQ(log.size(), 1u) << body;
    EXPECT_NE(log[0].find("Post score: the answer is not JSON"), std::string::npos) << log[0];
    ASSERT_EQ(postObjects(), 1u) << body;
    // The object stays after such an answer, so it is removed here; otherwise the next round would
    // count two.
    engine.destroy(engine.findObject("Post score"));
    engine.runFrame(1.0f / 60.0f);
  }
}

TEST_F(PostTest, FailuresCallFailActionAndKeepTheObject) {
  HttpTestServer server(answering(500, R"({"error":0})"));
  roadvex::testing::SilentServer silent;
  // The silent server never answers, so this limit is what ends its post, well inside the ten
  // seconds that runUntil allows. It is set before the posts are made.
  WebRequest::defaultLimits().totalTimeoutSeconds = 0.5;
  Calls serverError, refused, noAnswer;
  post(server.url("/a"), serverError);
  post(roadvex::testing::refusedUrl(), refused);
  post(silent.url(), noAnswer);
  // The three posts may end in any order, so the wait goes by their number.
  ASSERT_TRUE(runUntilFinished(3));
  engine.runFrame(1.0f / 60.0f);

  EXPECT_EQ(serverError.fail, 1);
  // A status of 500 is a failure even though the body is a valid answer with error 0. A refused
  // connection and a timeout both come back as ConnectionError.
  EXPECT_EQ(serverError.failResult, WebRequestResult::ProtocolError);
  EXPECT_EQ(serverError.failStatus, 500);
  EXPECT_EQ(refused.failResult, WebRequestResult::ConnectionError);
  EXPECT_EQ(noAnswer.failResult, WebRequestResult::ConnectionError);
  for (Calls* c : {&serverError, &refused, &noAnswer}) {
    EXPECT_EQ(c->fail, 1);
    EXPECT_EQ(c->success, 0);
  }
  EXPECT_EQ(postObjects(), 3u) << "failed posts stay, finished";
  for (auto* post : engine.findComponents<ZelPostObject>()) EXPECT_TRUE(post->Finished());
  EXPECT_EQ(roadvex::platform::WebClient::shared().inFlight(), 0u);
  EXPECT_TRUE(log.empty()) << "failures reach only the callback";
}

TEST_F(PostTest, DestroyingAPostInFlightAbortsItsRequest) {
  roadvex::testing::SilentServer silent;
  Calls calls;
  post(silent.url(), calls);
  // One frame is enough to start the request, which the count of requests in flight then confirms.
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(roadvex::platform::WebClient::shared().inFlight(), 1u);
  engine.destroy(engine.findObject("Post post"));
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(roadvex::platform::WebClient::shared().inFlight(), 0u);
  // Destroying the object ends the post silently: neither success nor fail is called.
  EXPECT_EQ(calls.success + calls.fail, 0);
}

TEST_F(PostTest, FiftyPostsInFlightAllComplete) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    // The delay keeps the early posts open while the later ones start, so that all 50 are in
    // flight together after one frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    response.set_content(R"({"error":0})", "application/json");
  });
  // Sized up front because each post keeps a reference to its element; growing the vector later
  // would leave those references dangling.
  std::vector<Calls> calls(50);
  for (int i = 0; i < 50; ++i) {
    WWWFormWithChecksum form;
    form.AddField("n", i);
    post(server.url("/p" + std::to_string(i)), calls[i], std::move(form));
  }
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(roadvex::platform::WebClient::shared().inFlight(), 50u);
  ASSERT_TRUE(runUntilFinished(50)) << outcomes.size() << " finished, " << server.requests().size() << " reached the server";
  engine.runFrame(1.0f / 60.0f);
  for (const Calls& c : calls) EXPECT_EQ(c.success, 1);
  // Exactly 50 requests also means that no post was sent twice.
  EXPECT_EQ(server.requests().size(), 50u);
  EXPECT_EQ(postObjects(), 0u);
}

TEST_F(PostTest, APlainPostHasNoChecksumAndPassesEveryAnswerOn) {
  HttpTestServer server(answering(200, R"({"error":-1000})"));
  roadvex::platform::WebForm form;
  form.addField("a b", "c&d");
  int successes = 0;
  // Here an error of -1000 reaches the success callback, where the checksummed post drops it. The
  // object is called just "Post", whatever the address, and the body goes out as an ordinary
  // URL-encoded form.
  ZelPostServerNoChksum::Post(server.url("/x/y"), form,
                              [&](const nlohmann::json& answer, WebRequest&, roadvex::platform::WebForm&) {
                                ++successes;
                                EXPECT_EQ(answer["error"], -1000);
                              },
                              {});
  engine.runFrame(1.0f / 60.0f);
  EXPECT_NE(engine.findObject("Post"), nullptr);
  ASSERT_TRUE(runUntilFinished());
  engine.runFrame(1.0f / 60.0f);
  EXPECT_EQ(successes, 1);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "a+b=c%26d");
  EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].headers.count("Zelchksum"), 0u);
  EXPECT_EQ(postObjects(), 0u);
}

TEST_F(PostTest, APostInFlightAtQuitStillFinishes) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    response.set_content(R"({"error":0})", "application/json");
  });
  Calls calls;
  post(server.url("/last"), calls);
  engine.runFrame(1.0f / 60.0f);
  // The server holds its answer for 100 ms, so the post is still open at this point. No frames are
  // run afterwards: shutdown itself has to see the post through, callback and event included,
  // before it returns.
  engine.shutdown();
  EXPECT_EQ(calls.success, 1);
  EXPECT_EQ(outcomes, (decltype(outcomes){{"Post last", "success"}}));
}
