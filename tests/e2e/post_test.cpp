// Checksummed posts end to end: the real post-server tool on a free local port, the post tool and
// the headless game posting its level results.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.hpp"
#include "support/http_test_server.hpp"
#include "support/temp_dir.hpp"
#include "support/tool_runner.hpp"

using namespace roadvex::testing;
using nlohmann::json;

// POSIX leaves this declaration to the program. It hands the test's own environment on to the
// server.
extern char** environ;

namespace {
// Used both to sign and as the text searched for in output and saved files.
const std::string kSalt = "9d1e4b7a2c6f0e3d8b5a1c4f7e2d9b60";

// `roadvex-tools post-server` as a child process, ended when this goes away.
class PostServer {
 public:
  // Returns only after the server has printed its first line, so a test can post as soon as the
  // object exists. Port 0 asks the system for a free port, and the number really taken is read
  // from that line.
  PostServer(const TempDir& dir, const std::string& salt) : db_(dir / "posts.db") {
    dir.write("server-salt", salt + "\n");
    std::vector<std::string> argv{toolPath().string(), "post-server", "--port", "0", "--salt-file",
                                  (dir / "server-salt").string(), "--db", db_.string(), "--seconds", "300"};
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, so argv must stay unchanged until the spawn.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and its copy of the read end
    // is closed. Its standard error goes to a file instead, so log text cannot get in front of the
    // line that is parsed below.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end before reading. Otherwise a server that exits
    // without a word would leave fgets waiting forever instead of seeing the end of the stream.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    // Waits for one line, which has to fit in 255 characters to be parsed whole.
    if (!std::fgets(line, sizeof line, lines)) throw std::runtime_error("the post server printed nothing");
    std::fclose(lines);
    port_ = json::parse(line).at("listening").get<int>();
  }
  ~PostServer() {
    // Ends the server and then waits for it, so no process is left over. The tests declare the
    // folder before the server, so the folder is removed only after the server has gone.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::string url(const std::string& path = "/results") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The accepted posts' fields as name → value, in order of arrival.
  std::vector<std::map<std::string, std::string>> rows() const {
    std::vector<std::map<std::string, std::string>> out;
    // The server is still running while its database is read, so it is opened without the right to
    // write.
    SQLite::Database db(db_.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT fields FROM posts ORDER BY id");
    while (query.executeStep()) {
      std::map<std::string, std::string> fields;
      // Each row holds a JSON array of name and value pairs. If a name came twice, the map would
      // keep the later value.
      for (auto& pair : json::parse(query.getColumn(0).getString())) fields[pair[0]] = pair[1];
      out.push_back(fields);
    }
    return out;
  }

 private:
  std::filesystem::path db_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// Reads only the first line of output. Text that is not JSON gives a discarded value instead of an
// exception, and is_object() is false for it.
json postLine(const GameRun& run) {
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  return json::parse(line, nullptr, false);
}

GameRun postTool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{toolPath().string(), "post"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(argv);
}
}  // namespace

TEST(PostEndToEnd, TheServerAcceptsAPostSignedWithItsSaltOnly) {
  TempDir dir;
  PostServer server(dir, kSalt);
  // This copy of the salt has no line end while the server's file has one, so the success below
  // also shows that the line end does not count as part of the salt.
  dir.write("salt", kSalt);
  dir.write("other-salt", "00000000000000000000000000000000");

  // The space, the ampersand and the minus sign have to survive encoding and signing; the stored
  // row is compared with these exact values further down.
  GameRun good = postTool({server.url("/score"), "--salt-file", (dir / "salt").string(), "car=red van & co", "level=12",
                           "score=-5"});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  json line = postLine(good);
  EXPECT_EQ(line["outcome"], "success") << good.out;
  EXPECT_EQ(line["status"], 200);
  EXPECT_EQ(line["answer"], json({{"error", 0}}));

  GameRun forged = postTool({server.url("/score"), "--salt-file", (dir / "other-salt").string(), "level=99"});
  EXPECT_EQ(forged.exitCode, 1);
  line = postLine(forged);
  EXPECT_EQ(line["outcome"], "dropped") << forged.out;
  EXPECT_EQ(line["answer"], json({{"error", -1000}}));

  // The length is given because the text contains a zero byte: 1 + 3 + 2 + 2 + 1 = 9 bytes. Built
  // from the bare literal, the string would stop at that zero and hold 8.
  dir.write("shot.png", std::string("\x89PNG\r\n--\0", 9));
  GameRun withFile = postTool({server.url("/shot"), "--salt-file", (dir / "salt").string(), "--file",
                               "shot=" + (dir / "shot.png").string(), "level=7"});
  EXPECT_EQ(postLine(withFile)["outcome"], "success") << withFile.out << withFile.err;

  // Nothing is expected to listen on port 1, so this outcome stands for no answer at all, unlike
  // "dropped", where the server did reply.
  GameRun refused = postTool({"http://127.0.0.1:1/score", "a=b"});
  EXPECT_EQ(postLine(refused)["outcome"], "connection") << refused.out;

  auto rows = server.rows();
  // Four posts were made, but the one with the other salt and the one without a connection leave
  // no row. That puts the first post at index 0 and the one with the file at index 1.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["car"], "red van & co");
  EXPECT_EQ(rows[0]["level"], "12");
  EXPECT_EQ(rows[0]["score"], "-5");
  EXPECT_EQ(rows[1], (std::map<std::string, std::string>{{"level", "7"}})) << "the file is sent, not signed or stored";
  for (const GameRun* r : {&good, &forged})
    EXPECT_EQ((r->out + r->err).find(kSalt), std::string::npos) << "the salt is never printed";
}

// What a broken or hostile server answers reaches the post tool's line as text, never a crash.
TEST(PostEndToEnd, ThePostToolReportsHostileAnswersPlainly) {
  // The brackets balance, so this is well-formed JSON, but nested 200,000 deep. The tool is
  // expected to report it as text.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  struct Case {
    int status;
    std::string body, outcome;
    // True when the answer must appear in the line as a string, false when it must appear as
    // parsed JSON.
    bool answerIsText;
  };
  // The first three share status 200, so there the body alone decides the outcome; the last one
  // differs by its status.
  const std::vector<Case> cases = {
      {200, deep, "data", true},
      {200, "\xff\xfe not json", "data", true},
      {200, R"({"error":0,"note":"fine"})", "success", false},
      {503, "busy", "protocol", true},
  };
  for (const Case& c : cases) {
    // The handler refers to c and runs while the tool is posting, so the server lives inside the
    // loop body and ends before c moves on.
    HttpTestServer server([&](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      // The type claims JSON even for bodies that are not, so the tool has to judge by the
      // content.
      response.set_content(c.body, "application/json");
    });
    GameRun run = postTool({server.url("/score"), "level=1"});
    json line = postLine(run);
    // Checked before the fields are read, because indexing a discarded value by name would throw.
    ASSERT_TRUE(line.is_object()) << run.out << run.err;
    EXPECT_EQ(line["outcome"], c.outcome) << run.out;
    EXPECT_EQ(line["answer"].is_string(), c.answerIsText) << c.status;
    EXPECT_EQ(run.exitCode, c.outcome == "success" ? 0 : 1);
  }
}

// Three levels with a server set: three accepted results, and the salt in no log, trace or saved file.
TEST(PostEndToEnd, AutoplayPostsEveryLevelResult) {
  // Two folders are needed: the server keeps its salt file in dir, and the search at the end goes
  // through every file in data and must not meet it.
  TempDir dir, data;
  PostServer server(dir, kSalt);
  // Here the salt is passed in the environment, so it is not part of the command line.
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "3", "--trace", "--data-dir", data.path().string(),
                         "--seconds", "400", "--post-url", server.url()},
                        {"ROADVEX_POST_SALT=" + kSalt});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.events("error").empty()) << run.out;

  auto ends = run.events("level_end");
  auto posts = run.events("post");
  ASSERT_EQ(ends.size(), 3u);
  ASSERT_EQ(posts.size(), 3u) << run.out;
  for (auto& p : posts) {
    EXPECT_EQ(p["name"], "Post results");
    EXPECT_EQ(p["outcome"], "success");
  }
  auto rows = server.rows();
  ASSERT_EQ(rows.size(), 3u);
  // Levels end one after another and rows come in order of arrival, so the same index means the
  // same level in both lists.
  for (std::size_t i = 0; i < 3; ++i) {
    const bool completed = ends[i]["completed"];
    EXPECT_EQ(rows[i]["completed"], completed ? "1" : "0");
    if (completed) {
      const int secondsLeft = ends[i]["seconds_left"];
      EXPECT_EQ(rows[i]["seconds_left"], std::to_string(secondsLeft));
      // A completed level pays 400 coins and 10 more for each second left: with 20 seconds left,
      // 400 + 200 = 600. A failed one pays a flat 100.
      EXPECT_EQ(rows[i]["coins"], std::to_string(400 + 10 * secondsLeft));
    } else {
      EXPECT_EQ(rows[i]["coins"], "100");
    }
    // Only the presence of these two fields is checked; their values are left open.
    EXPECT_EQ(rows[i].count("level"), 1u);
    EXPECT_EQ(rows[i].count("name"), 1u);
  }
  EXPECT_EQ(run.out.find(kSalt), std::string::npos);
  EXPECT_EQ(run.err.find(kSalt), std::string::npos);
  // Counted so that the search cannot pass merely because the folder was empty.
  int files = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(kSalt), std::string::npos) << entry.path();
  }
  EXPECT_GT(files, 0) << "the run saved its data";
}

// A server (here from the preference "postUrl") that rejects the game's salt: the posts are dropped
// quietly, with no callback and so no warning, and the trace says so.
TEST(PostEndToEnd, AGameWithTheWrongSaltIsRejectedQuietly) {
  TempDir dir, data;
  PostServer server(dir, kSalt);
  dir.write("game-salt", "ffffffffffffffffffffffffffffffff\n");
  // The braces build an object that holds the address under "string", the same typed form in which
  // the switches are stored under "int".
  data.write("preferences.json", json{{"postUrl", {{"string", server.url()}}}}.dump());
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "1", "--trace", "--data-dir", data.path().string(),
                         "--seconds", "200", "--post-salt-file", (dir / "game-salt").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto posts = run.events("post");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["outcome"], "dropped");
  // This is the phrase that the test of a server that is down counts as its warning.
  EXPECT_EQ(run.err.find("was not posted"), std::string::npos) << run.err;
  EXPECT_TRUE(server.rows().empty());
  EXPECT_EQ((run.out + run.err).find("ffffffffffffffffffffffffffffffff"), std::string::npos);
}

// A server that is down: the level still ends normally; one warning per failed post in the log.
TEST(PostEndToEnd, AServerThatIsDownCostsOneWarning) {
  TempDir data;
  GameRun run = runGame({"--headless", "--autoplay", "--levels", "1", "--trace", "--data-dir", data.path().string(),
                         "--seconds", "200", "--post-url", "http://127.0.0.1:1/results"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto posts = run.events("post");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0]["outcome"], "connection");
  std::size_t warnings = 0;
  // Each search starts one character past the last hit; starting at the hit itself would find it
  // again without end.
  for (std::size_t at = run.err.find("was not posted"); at != std::string::npos; at = run.err.find("was not posted", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << run.err;
}

// strace records every socket the game creates: none without --post-url, some with it.
TEST(PostEndToEnd, WithoutAServerNoSocketIsOpened) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/setup installs it)";
  TempDir dir, data, data2;
  // Plays one level under strace, following child processes and threads, and returns the number of
  // internet sockets. The text searched for also matches AF_INET6, while local sockets such as
  // AF_UNIX are not counted. Each call gets its own log and data folder, so the second run does
  // not start from the first one's save.
  auto socketsOpened = [&](const std::vector<std::string>& extra, const std::string& log, const TempDir& folder) {
    // The leak checker cannot run under ptrace; a sanitizer build of the game skips it here.
    std::vector<std::string> argv{"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "/usr/bin/strace", "-f", "-e",
                                  "trace=socket", "-o", (dir / log).string(),
                                  gameBinary().string(), "--headless", "--autoplay", "--levels", "1",
                                  "--data-dir", folder.path().string(), "--seconds", "200"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    GameRun run = runProgram(argv);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(dir / log);
    std::string line;
    int inet = 0;
    while (std::getline(in, line))
      if (line.find("socket(AF_INET") != std::string::npos) ++inet;
    return inet;
  };
  // A zero alone could also come from a log that records nothing, so the second run has to show a
  // count above zero by the same method.
  EXPECT_EQ(socketsOpened({}, "plain.strace", data), 0);
  EXPECT_GT(socketsOpened({"--post-url", "http://127.0.0.1:1/results"}, "posting.strace", data2), 0)
      << "the trace of sockets can see a post";
}

TEST(PostEndToEnd, ABadSaltFileOrAddressStopsTheGameBeforeItStarts) {
  TempDir data;
  // The file "absent" is not created, so reading it must fail, although the address is well
  // formed.
  GameRun run = runGame({"--headless", "--data-dir", data.path().string(), "--seconds", "1", "--post-url",
                         "http://127.0.0.1:1/results", "--post-salt-file", (data / "absent").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot read the post salt file"), std::string::npos) << run.err;
  EXPECT_TRUE(run.events("state").empty()) << "nothing was played";

  // No salt file is named this time, which leaves the address as the only reason to stop.
  GameRun file = runGame({"--headless", "--data-dir", data.path().string(), "--seconds", "1", "--post-url",
                          "file:///etc/passwd"});
  EXPECT_EQ(file.exitCode, 1);
  EXPECT_NE(file.err.find("must start with http:// or https://"), std::string::npos) << file.err;
}
