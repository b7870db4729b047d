#pragma once
// Local HTTP servers for web tests, all on 127.0.0.1 at a free port.
#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace roadvex::testing {

// cpp-httplib on its own thread; every POST goes to `handler`.
class HttpTestServer {
 public:
  struct Seen {
    std::string path, body;
    httplib::Headers headers;
  };
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpTestServer(Handler handler);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/post") const;
  std::vector<Seen> requests() const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Accepts connections (the kernel completes them) and never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string url() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

// Answers every connection with `reply` as raw bytes, then closes it.
class RawReplyServer {
 public:
  explicit RawReplyServer(std::string reply);
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;
  std::string url() const;

 private:
  std::string reply_;
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// An address on which nothing listens: connecting is refused.
std::string refusedUrl();

}  // namespace roadvex::testing
