// post-server: receives checksummed posts, checks them and stores the accepted ones in SQLite.
// post: sends one checksummed post from the command line.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "analytics/post_salt.hpp"
#include "analytics/zel_post_server.hpp"
#include "command.hpp"
#include "data/md5_tool.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/web/web_form.hpp"
#include "platform/web/web_request.hpp"

namespace roadvex::tools {
namespace {
using Kelvaro::Roadvex::MD5Tool;
using Kelvaro::Roadvex::PostSalt;
using Kelvaro::Roadvex::WWWFormWithChecksum;
using Kelvaro::Roadvex::ZelPostServer;
using nlohmann::json;

// Two commands share a checksum scheme: a server on the loopback address that recomputes the MD5
// of each posted form plus a salt and stores the matching posts, and a client that sends one form
// and prints the outcome as a JSON line. Both read --salt-file, and a post is accepted when the
// two sides end up with the same salt. The server blocks in its listen call while a second thread
// waits for a signal or the end of its lifetime and then stops it. The client instead runs engine
// frames itself until a callback fills in the result. Bad arguments end either command with code
// 2.
constexpr std::size_t kMaxBody = 64 * 1024;
// json's dump recurses once per nesting level, so a deeper answer could use up the stack.
constexpr int kMaxPrintedDepth = 64;

// A plain dump throws on invalid UTF-8, and posted fields can hold such bytes. The replace handler
// writes a replacement character instead, and the indent of -1 keeps the output on one line.
std::string dumpSafe(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::optional<std::filesystem::path> saltFileArg(const std::vector<std::string>& args) {
  if (const std::string* f = flagValue(args, "--salt-file")) return std::filesystem::path(*f);
  return std::nullopt;
}

// Equal length and equal bytes, in time that does not depend on where they differ.
bool sameDigest(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Equal bytes XOR to 0, and a set bit stays in diff: '3' against '1' leaves 2, whatever follows.
  // Leaving the loop at the first mismatch would tie the time to its position.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The text has a fixed width of 20 characters, so sorting it as text sorts it by time. std::gmtime
// may hand out a shared static buffer; the call in PostStore::add is made under the store's lock.
std::string utcNow() {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

// One SQLite connection shared by the server's request threads; the mutex lets one insert run at a
// time.
class PostStore {
 public:
  explicit PostStore(const std::string& file) : db_(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    db_.exec("CREATE TABLE IF NOT EXISTS posts (id INTEGER PRIMARY KEY AUTOINCREMENT, received TEXT NOT NULL, "
             "path TEXT NOT NULL, fields TEXT NOT NULL)");
  }
  void add(const std::string& path, const std::string& fields) {
    // Taken before utcNow is read, so row ids and receive times follow the same order as long as
    // the clock isn't set back.
    std::lock_guard lock(mutex_);
    // Path and fields come from the network and are bound to placeholders, so quotes in them
    // remain data and cannot change the statement.
    SQLite::Statement insert(db_, "INSERT INTO posts (received, path, fields) VALUES (?, ?, ?)");
    insert.bind(1, utcNow());
    insert.bind(2, path);
    insert.bind(3, fields);
    insert.exec();
  }

 private:
  std::mutex mutex_;
  SQLite::Database db_;
};

int runPostServer(const std::vector<std::string>& args) {
  const std::string* dbFile = flagValue(args, "--db");
  if (!dbFile) {
    std::cerr << "post-server: --db FILE is required\n";
    return 2;
  }
  const std::string* portText = flagValue(args, "--port");
  int port = 0;
  if (portText) {
    auto [end, ec] = std::from_chars(portText->data(), portText->data() + portText->size(), port);
    // from_chars stops at the first character it can't use, so "80x" is caught by the end check.
    // "70000" parses as an int and is caught by the range check.
    if (ec != std::errc() || end != portText->data() + portText->size() || port < 0 || port > 65535) {
      std::cerr << "post-server: --port expects 0 to 65535, got '" << *portText << "'\n";
      return 2;
    }
  }
  const std::string* secondsText = flagValue(args, "--seconds");
  double lifetime = 365.0 * 24 * 3600;
  if (secondsText) {
    char* end = nullptr;
    lifetime = std::strtod(secondsText->c_str(), &end);
    // Written as !(lifetime > 0) so that NaN is refused too. "inf" gets through here and is cut to
    // one year below, which keeps the later cast to time_t in range.
    if (end == secondsText->c_str() || *end != '\0' || !(lifetime > 0)) {
      std::cerr << "post-server: --seconds expects a positive number, got '" << *secondsText << "'\n";
      return 2;
    }
    lifetime = std::min(lifetime, 365.0 * 24 * 3600);
  }
  const std::string salt = PostSalt::Resolve(saltFileArg(args));
  PostStore store(*dbFile);

  // SIGINT and SIGTERM end the server through a waiting thread, not inside a signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before the server or the stopper starts a thread, because new threads inherit the
  // mask. A thread without it could receive the signal and end the process with the default
  // action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  httplib::Server server;
  server.set_payload_max_length(kMaxBody);
  // A slow or idle connection occupies a worker thread, so short timeouts free it for other
  // clients.
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(2);
  // Runs on httplib's worker threads, possibly several at once. It captures by reference: the salt
  // is just read, the store locks itself, and both live until listening has ended.
  server.Post(".*", [&](const httplib::Request& request, httplib::Response& response) {
    // Checksum: the decoded pairs in order, unescaped, followed by the salt.
    // A multipart body (a form with files) is told by its first line: the game's "Content-Type"
    // header does not say. Urlencoded bodies carry no raw line breaks.
    const bool multipart = request.body.rfind("--", 0) == 0 && request.body.find("\r\n") != std::string::npos;
    std::string params;
    json fields = json::array();
    for (auto& [name, value] : multipart ? platform::parseMultipartTextFields(request.body) : platform::parseFormBody(request.body)) {
      // Each pair adds at least '=', so params is empty just before the first pair. Fields a=1 and
      // b=2 with salt S are hashed as "a=1&b=2S".
      if (!params.empty()) params += '&';
      params += name + "=" + value;
      // Pairs are stored as two-element arrays, which keeps their order and repeated names; a JSON
      // object would lose both.
      fields.push_back({name, value});
    }
    const bool accepted = sameDigest(MD5Tool::md5(params + salt), request.get_header_value("Zelchksum"));
    // Stored before the answer is set: if the insert throws, the client isn't told error 0. Both
    // answers use HTTP status 200, so the error value is what tells them apart.
    if (accepted) store.add(request.path, dumpSafe(fields));
    response.set_content(accepted ? R"({"error":0})" : R"({"error":-1000})", "application/json");
    std::cerr << dumpSafe({{"path", request.path}, {"accepted", accepted}, {"fields", fields.size()}}) << std::endl;
  });

  // bind_to_any_port returns the chosen port while bind_to_port returns a bool, so the second is
  // mapped to the port or -1. Binding comes before the port is printed, so a reader of that line
  // can connect at once.
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "post-server: cannot listen on port " << port << "\n";
    return 1;
  }
  // Lets the stopper leave its wait for is_running() when listening has ended already; otherwise
  // the join could hang.
  std::atomic<bool> listenEnded = false;
  std::thread stopper([&] {
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(lifetime);
    // A lifetime of 1.5 becomes 1 second and 500000000 nanoseconds.
    wait.tv_nsec = static_cast<long>((lifetime - static_cast<double>(wait.tv_sec)) * 1e9);
    // Just an interrupted wait is repeated. A timeout fails with EAGAIN and leaves the loop like a
    // signal does, so both lead to stop().
    while (sigtimedwait(&stopSignals, nullptr, &wait) < 0 && errno == EINTR) {
    }
    // stop() only works on a running server: a signal right at start-up waits for it.
    while (!server.is_running() && !listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server.stop();
  });
  std::cout << json{{"listening", bound}}.dump() << std::endl;
  server.listen_after_bind();
  listenEnded = true;
  kill(getpid(), SIGTERM);  // wakes the stopper if the server ended by itself; blocked, so harmless
  // The thread uses locals of this function by reference, and destroying a joinable std::thread
  // would terminate the process.
  stopper.join();
  return 0;
}

// Builds the form from the command line, posts it and waits for the outcome. The result is 0 for
// the outcome "success", 1 for other outcomes and 2 for bad arguments.
int runPost(const std::vector<std::string>& args) {
  auto positional = positionalArgs(args, {"--salt-file", "--file"});
  if (positional.empty()) {
    std::cerr << "post: a URL is required\n";
    return 2;
  }
  PostSalt::Apply(saltFileArg(args));
  WWWFormWithChecksum form;
  for (std::size_t i = 1; i < positional.size(); ++i) {
    // Splits at the first '=', so "a=b=c" gives field a the value "b=c".
    auto eq = positional[i].find('=');
    if (eq == std::string::npos) {
      std::cerr << "post: expected field=value, got '" << positional[i] << "'\n";
      return 2;
    }
    form.AddField(positional[i].substr(0, eq), positional[i].substr(eq + 1));
  }
  // Walks the raw arguments because --file may be repeated. Files are added after the text fields,
  // wherever they stood on the command line.
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "--file") continue;
    const std::string& spec = args[i + 1];
    auto eq = spec.find('=');
    auto bytes = eq == std::string::npos ? std::nullopt : platform::readWholeFile(spec.substr(eq + 1));
    if (!bytes) {
      std::cerr << "post: --file expects NAME=PATH of a readable file, got '" << spec << "'\n";
      return 2;
    }
    const std::filesystem::path path = spec.substr(eq + 1);
    form.AddBindaryData(spec.substr(0, eq), std::move(*bytes), path.filename().string(), "application/octet-stream");
  }

  platform::Engine engine;
  json line;
  using Finished = platform::Delegate<void(const std::string&, const std::string&, const platform::WebRequest&)>;
  // line stays null until this callback runs, which is how the wait loop knows there is no outcome
  // yet.
  Finished finished = Finished::callable([&](const std::string&, const std::string& outcome, const platform::WebRequest& r) {
    line = {{"outcome", outcome}, {"status", r.responseCode()}};
    // An answer that is not JSON, or nested too deep to print safely, is shown as text.
    int depth = 0;
    json answer = json::parse(
        r.text(), [&depth](int d, json::parse_event_t, json&) { return (depth = std::max(depth, d)) >= 0; }, false);
    // With exceptions off, a parse error gives a discarded value. The parse callback returns true
    // each time, so it filters nothing and just records the greatest depth.
    line["answer"] = answer.is_discarded() || depth > kMaxPrintedDepth ? json(r.text()) : std::move(answer);
    if (!r.error().empty()) line["error"] = r.error();
  });
  ZelPostServer::OnPostFinished += finished;
  ZelPostServer::Post(positional[0], std::move(form));
  const auto& limits = platform::WebRequest::defaultLimits();
  // The 5 seconds on top of the request's own limits let its timeout be reported before this loop
  // gives up.
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration<double>(limits.connectTimeoutSeconds + limits.totalTimeoutSeconds + 5);
  while (line.is_null() && std::chrono::steady_clock::now() < end) {
    engine.runFrame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The delegate refers to locals of this function, so it is removed before they go away.
  ZelPostServer::OnPostFinished -= finished;
  if (line.is_null()) line = {{"outcome", "connection"}, {"error", "no outcome in time"}};
  std::cout << dumpSafe(line) << std::endl;
  return line["outcome"] == "success" ? 0 : 1;
}

ToolCommand postServer{"post-server", "--db FILE [--port P] [--salt-file F] [--seconds S]",
                       "receive checksummed posts on 127.0.0.1 (port 0: a free one, printed as {\"listening\":P}); "
                       "answer {\"error\":0} and store the post when its Zelchksum matches, else {\"error\":-1000}",
                       runPostServer};
ToolCommand post{"post", "URL [--salt-file F] [--file NAME=PATH ...] field=value ...",
                 "send one checksummed post (files as unsigned binary parts); print {\"outcome\":…,\"status\":…,\"answer\":…}", runPost};
}  // namespace
}  // namespace roadvex::tools
