/*
 * Runs small loopback servers for client tests: one answers POSTs through a handler and records
 * them, one leaves connections unanswered and one sends fixed bytes. Each takes a free port and
 * builds its address from it. The two answering servers work on a background thread, so their
 * destructors first end that thread's loop and then join it.
 */
#include "support/http_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace roadvex::testing {
namespace {
// A socket bound to a free loopback port; returns the port.
int bindLoopback(int fd) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind failed");
  // Port 0 lets the kernel choose, so the chosen number has to be read back.
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

std::string loopbackUrl(int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
}  // namespace

HttpTestServer::HttpTestServer(Handler handler) {
  server_.Post(".*", [this, handler](const httplib::Request& request, httplib::Response& response) {
    {
      // This runs on a server thread while requests() may copy the list on the test's. The lock
      // ends before the handler, so a slow handler does not hold up requests().
      std::lock_guard lock(mutex_);
      seen_.push_back({request.path, request.body, request.headers});
    }
    handler(request, response);
  });
  // One request a connection: a kept-alive connection would hold a server thread after the test.
  server_.set_keep_alive_max_count(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer() {
  // Ends listen_after_bind; without it the join would wait forever.
  server_.stop();
  thread_.join();
}

std::string HttpTestServer::url(const std::string& path) const { return loopbackUrl(port_, path); }

std::vector<HttpTestServer::Seen> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

SilentServer::SilentServer() {
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
  port_ = bindLoopback(socket_);
  listen(socket_, 64);
}

SilentServer::~SilentServer() { close(socket_); }

std::string SilentServer::url() const { return loopbackUrl(port_, "/post"); }

RawReplyServer::RawReplyServer(std::string reply) : reply_(std::move(reply)) {
  socket_ = socket(AF_INET, SOCK_STREAM, 0);
  port_ = bindLoopback(socket_);
  listen(socket_, 16);
  thread_ = std::thread([this] {
    for (;;) {
      int client = accept(socket_, nullptr, nullptr);
      if (client < 0) return;  // the listening socket was shut down
      char request[4096];
      recv(client, request, sizeof request, 0);
      // With MSG_NOSIGNAL a client that has already gone makes send fail instead of raising
      // SIGPIPE, which would end the test process.
      send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      close(client);
    }
  });
}

RawReplyServer::~RawReplyServer() {
  // Wakes the blocked accept with an error so that the thread returns; the socket is closed after
  // the join, when no thread uses its number.
  shutdown(socket_, SHUT_RDWR);
  thread_.join();
  close(socket_);
}

std::string RawReplyServer::url() const { return loopbackUrl(port_, "/post"); }

std::string refusedUrl() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = bindLoopback(fd);
  close(fd);
  return loopbackUrl(port, "/post");
}

}  // namespace roadvex::testing
