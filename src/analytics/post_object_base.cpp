/*
 * Runs one web post from sending to its outcome. The routine waits for the request and hands over
 * to Complete, which reports the outcome, calls the subclass hooks and releases the request; a
 * quit can reach Complete first. The request pointer and the finished flag are shared by both
 * paths and keep a post from completing twice.
 */
#include "analytics/post_object_base.hpp"

#include <chrono>
#include <thread>

#include "analytics/zel_post_server.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using roadvex::platform::WebRequest;
using roadvex::platform::WebRequestResult;

nlohmann::json ParsePostAnswer(const std::string& text, const std::string& who) {
  const char* space = " \t\r\n\f\v";
  std::size_t begin = text.find_first_not_of(space);
  std::size_t end = text.find_last_not_of(space);
  std::string_view trimmed = begin == std::string::npos ? std::string_view() : std::string_view(text).substr(begin, end - begin + 1);
  try {
    return nlohmann::json::parse(trimmed);
  } catch (const nlohmann::json::parse_error& e) {
    // The answer itself stays out of the message: it may be large or binary.
    throw roadvex::platform::Failure("{0}: the answer is not JSON (byte {1} of {2})", who, e.byte, trimmed.size());
  }
}

void PostObjectBase::onStart() { startRoutine(PostRoutine()); }

void PostObjectBase::Report(const std::string& outcome) {
  finished_ = true;
  ZelPostServer::OnPostFinished.raise(object().name(), outcome, *request_);
}

roadvex::platform::Routine PostObjectBase::PostRoutine() {
  request_ = MakeRequest();
  request_->send();
  // The null test ends the wait when onDestroy or a completed quit has already released the
  // request.
  co_await roadvex::platform::WaitUntil{[this] { return !request_ || request_->isDone(); }};
  if (request_ && !finished_) Complete();
}

void PostObjectBase::onApplicationQuit() {
  if (!request_ || finished_) return;
  // One grace period for every post of a quit: the posts in flight wait side by side.
  using Clock = std::chrono::steady_clock;
  // Shared by all instances: if the first post sets the end to t = 102 s, one starting its wait at
  // 101.5 s gets only the remaining half second. A post still unfinished then gets no report or
  // callback here.
  static Clock::time_point end;
  const auto grace = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kQuitGraceSeconds));
  if (Clock::now() > end + grace) end = Clock::now() + grace;
  while (!request_->isDone() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (request_->isDone()) Complete();
}

void PostObjectBase::Complete() {
  // However this ends (callbacks, a failure), the request is released.
  struct Release {
    std::unique_ptr<WebRequest>& request;
    ~Release() { request.reset(); }
  } release{request_};

  if (request_->result() != WebRequestResult::Success) {
    Report(roadvex::platform::webRequestResultName(request_->result()));
    Failed(*request_);
    return;
  }
  nlohmann::json answer;
  try {
    answer = ParsePostAnswer(request_->text(), object().name());
  } catch (...) {
    // An unreadable answer reaches neither Succeeded nor Failed: it is reported, the exception
    // goes on to the caller, and the object is kept.
    Report("data");
    throw;
  }
  const bool accepted = Accepts(answer);
  Report(accepted ? "success" : "dropped");
  if (accepted) Succeeded(answer, *request_);
  // Reached for dropped answers as well as accepted ones, but not if Succeeded throws.
  engine().destroy(&object());
}

}  // namespace Kelvaro::Roadvex
