/*
 * Sends HTTP posts from one worker thread and hands the results back to the main thread. start and
 * cancel put requests into queues under the mutex and wake the worker, which moves them into
 * libcurl, drives the transfers and queues each outcome. deliverCompletions then takes those
 * outcomes and runs the callbacks on the caller's thread. Callbacks stay on the main side
 * throughout, and the easy handles stay on the worker's.
 */
#include "platform/web/web_client.hpp"

#include <curl/curl.h>

#include <algorithm>

namespace roadvex::platform {

// A transfer as the worker holds it.
struct WebClient::Active {
  // libcurl keeps raw pointers to this object, its body and its error buffer, so it must not move
  // while the transfer exists. The worker therefore holds it through a unique_ptr.
  std::uint64_t id = 0;
  Transfer transfer;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string response;
  // Tells an answer cut off for its size from other write errors, which carry the same curl code.
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Active() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

namespace {
constexpr long kMaxConnectionsPerHost = 6;

// At least 1, because libcurl reads 0 as "use the default" or "no limit". 0.25 s gives 250, and
// 0.0004 s gives 1 instead of 0.
long millis(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

// libcurl's write callback, called once per chunk. The limit is checked before appending, so the
// stored response never grows beyond it.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* active = static_cast<WebClient::Active*>(user);
  std::size_t bytes = size * count;
  if (active->response.size() + bytes > active->transfer.limits.maxResponseBytes) {
    active->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  active->response.append(data, bytes);
  return bytes;
}

// A completed exchange counts as success only for status 200 to 299. Redirects are not followed,
// so a 302 is a protocol error just like a 404. Answers that arrived but could not be used are
// kept apart from failures to connect.
WebRequestResult classify(CURLcode code, long status) {
  switch (code) {
    case CURLE_OK: return status >= 200 && status < 300 ? WebRequestResult::Success : WebRequestResult::ProtocolError;
    case CURLE_WRITE_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return WebRequestResult::DataProcessingError;
    default: return WebRequestResult::ConnectionError;
  }
}

// Returns null if libcurl cannot create a handle. The header list is stored in the Active, which
// frees it.
CURL* makeEasy(WebClient::Active& a) {
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  const WebClient::Transfer& t = a.transfer;
  for (auto& [name, value] : t.headers) a.headers = curl_slist_append(a.headers, (name + ": " + value).c_str());
  // No "Expect: 100-continue" round trip before larger bodies.
  a.headers = curl_slist_append(a.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
  // A URL with another scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which classify handles.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  // libcurl does not copy this data; it reads straight from the body held in the Active. The
  // explicit size lets the body contain zero bytes.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, a.headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(t.limits.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(t.limits.totalTimeoutSeconds));
  // Refuses an answer whose announced length is too large; collect catches those that announce
  // none.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limits.maxResponseBytes));
  // Keeps libcurl from using signals for timeouts, which does not work well with threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &a);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, a.errorText);
  // Lets run find the Active again from a finished easy handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &a);
  return easy;
}
}  // namespace

WebClient& WebClient::shared() {
  static WebClient client;
  return client;
}

WebClient::~WebClient() {
  // Without a worker no transfer was ever started, so there is no multi handle to clean up either.
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  // The worker uses the multi handle until it returns, so cleanup has to wait for the join.
  worker_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::uint64_t WebClient::start(Transfer transfer, Completion done) {
  if (!worker_.joinable()) {
    // Global setup and the multi handle come before the thread, which reads multi_ as soon as it
    // runs.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Like a browser, at most a few connections to one server; further transfers wait their turn
    // (a burst of connections overflows small listen queues and stalls on SYN retries).
    curl_multi_setopt(static_cast<CURLM*>(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    worker_ = std::thread([this] { run(); });
  }
  std::uint64_t id = nextId_++;
  completions_[id] = std::move(done);
  {
    std::lock_guard lock(mutex_);
    starting_.emplace_back(id, std::move(transfer));
  }
  wake();
  return id;
}

void WebClient::cancel(std::uint64_t id) {
  // Removing the callback is what guarantees it never runs, even if the outcome is already queued.
  // A second cancel, or one after delivery, stops here.
  if (completions_.erase(id) == 0) return;
  {
    std::lock_guard lock(mutex_);
    cancelling_.push_back(id);
  }
  wake();
}

void WebClient::deliverCompletions() {
  std::vector<std::pair<std::uint64_t, Outcome>> finished;
  {
    std::lock_guard lock(mutex_);
    // Swapping keeps the lock short and lets callbacks run without it, so they may call start or
    // cancel without deadlock.
    finished.swap(finished_);
  }
  for (auto& [id, outcome] : finished) {
    auto it = completions_.find(id);
    if (it == completions_.end()) continue;  // cancelled meanwhile
    // The entry is moved out and erased before the call, because the callback may itself change
    // completions_.
    Completion done = std::move(it->second);
    completions_.erase(it);
    done(std::move(outcome));
  }
}

void WebClient::wake() {
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void WebClient::run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::map<std::uint64_t, std::unique_ptr<Active>> active;
  for (;;) {
    std::vector<std::pair<std::uint64_t, Transfer>> starting;
    std::vector<std::uint64_t> cancelling;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      starting.swap(starting_);
      cancelling.swap(cancelling_);
    }
    std::vector<std::pair<std::uint64_t, Outcome>> finished;
    // New transfers are handled before cancellations. One started and cancelled within the same
    // round is then found and removed; in the other order it would run on.
    for (auto& [id, transfer] : starting) {
      auto a = std::make_unique<Active>();
      a->id = id;
      a->transfer = std::move(transfer);
      a->easy = makeEasy(*a);
      if (!a->easy || curl_multi_add_handle(multi, a->easy) != CURLM_OK) {
        finished.emplace_back(id, Outcome{WebRequestResult::ConnectionError, 0, {}, "the transfer could not be set up"});
        continue;
      }
      active[id] = std::move(a);
    }
    for (std::uint64_t id : cancelling) {
      auto it = active.find(id);
      // It has already finished or could not be set up.
      if (it == active.end()) continue;
      curl_multi_remove_handle(multi, it->second->easy);
      active.erase(it);
    }

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Active* a = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &a);
      Outcome outcome;
      curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
      // Copied now because removing the handle below invalidates msg.
      CURLcode code = msg->data.result;
      outcome.result = classify(code, outcome.responseCode);
      // The size limit is tested first, as it would otherwise show up as a plain write error.
      if (a->tooLarge) outcome.error = "the answer is larger than " + std::to_string(a->transfer.limits.maxResponseBytes) + " bytes";
      else if (code != CURLE_OK) outcome.error = a->errorText[0] ? a->errorText : curl_easy_strerror(code);
      else if (outcome.result != WebRequestResult::Success) outcome.error = "HTTP " + std::to_string(outcome.responseCode);
      outcome.text = std::move(a->response);
      curl_multi_remove_handle(multi, a->easy);
      finished.emplace_back(a->id, std::move(outcome));
      active.erase(a->id);
    }
    if (!finished.empty()) {
      std::lock_guard lock(mutex_);
      for (auto& f : finished) finished_.push_back(std::move(f));
    }
    // Sleeps until a socket or timer needs attention, wake is called, or a second passes. A wakeup
    // sent before this call still ends it at once, so requests queued meanwhile are not delayed.
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Handles must leave the multi handle before the Active destructors clean them up on return.
  for (auto& [id, a] : active) curl_multi_remove_handle(multi, a->easy);
}

}  // namespace roadvex::platform
