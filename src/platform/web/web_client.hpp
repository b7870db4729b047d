#pragma once
// The web layer underneath WebRequest: one libcurl multi handle serving every transfer in flight on
// one worker thread. The thread starts with the first transfer, so a run that posts nothing opens
// no socket. Finished transfers wait in a queue until the main thread collects them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/web/web_request.hpp"

namespace roadvex::platform {

class WebClient {
 public:
  struct Transfer {
    std::string url, body;
    std::vector<std::pair<std::string, std::string>> headers;
    WebRequestLimits limits;
  };
  struct Outcome {
    WebRequestResult result = WebRequestResult::ConnectionError;
    long responseCode = 0;
    std::string text, error;
  };
  using Completion = std::function<void(Outcome)>;

  // The worker's state of one transfer.
  struct Active;

  static WebClient& shared();
  ~WebClient();

  // Main thread. Returns the transfer's id; `done` runs inside deliverCompletions.
  std::uint64_t start(Transfer transfer, Completion done);
  // Main thread: aborts a transfer; its completion never runs.
  void cancel(std::uint64_t id);
  // Main thread: runs the completions of every transfer that has finished.
  void deliverCompletions();

  bool running() const { return worker_.joinable(); }
  std::size_t inFlight() const { return completions_.size(); }

 private:
  WebClient() = default;
  void run();
  void wake();

  std::map<std::uint64_t, Completion> completions_;  // main thread only
  std::uint64_t nextId_ = 1;

  std::mutex mutex_;  // guards what follows, shared with the worker
  std::vector<std::pair<std::uint64_t, Transfer>> starting_;
  std::vector<std::uint64_t> cancelling_;
  std::vector<std::pair<std::uint64_t, Outcome>> finished_;
  bool stopping_ = false;
  void* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace roadvex::platform
