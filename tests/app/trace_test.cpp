/*
 * Holds the two writers of trace lines to the same output: Trace::emit, which goes through JSON,
 * and TraceLine, which writes the text in place. Both print to standard output, which the tests
 * capture. Tracing is a switch for the whole process, so each test turns it on and then off again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/trace.hpp"
#include "app/trace_line.hpp"
#include "platform/core/allocation_counter.hpp"

using roadvex::app::Trace;

TEST(TraceTest, InvalidUtf8InAFieldIsReplacedNotThrown) {
  Trace::enable(true);
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(Trace::emit("error", {{"text", std::string("bad \xFF\xC3 line")}}));
  std::string out = testing::internal::GetCapturedStdout();
  Trace::enable(false);
  ASSERT_FALSE(out.empty());
  auto line = nlohmann::json::parse(out);
  EXPECT_EQ(line["event"], "error");
  // Each bad byte becomes its own replacement character, EF BF BD in UTF-8. C3 would open a
  // two-byte character, but a blank follows it.
  EXPECT_EQ(line["text"], "bad \xEF\xBF\xBD\xEF\xBF\xBD line");
}

namespace {
std::string captured(const std::function<void()>& write) {
  testing::internal::CaptureStdout();
  write();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

// The in-place lines are byte for byte what the JSON path writes: numbers in the JSON writer's
// shortest form (2.5300000000000002, -0.0, 1.0, a float's double value), texts escaped alike.
TEST(TraceLineTest, WritesTheSameBytesAsTheJsonPath) {
  Trace::enable(true);
  const float health = 73.3f;
  const std::string quoted = "a \"b\"\\ \t\n\x01 c";
  // The literal is split because a hex escape takes in every hex digit that follows, so the "e"
  // would become part of \x9F.
  const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e \xFF";
  const double offsets[] = {2.53, std::round(253.0) / 100.0, -0.0, 1.0, 0.001, 1e-7, 123456789012345680.0, -4.5};
  for (double offset : offsets) {
    const std::string viaJson = captured([&] {
      Trace::emit("car", {{"type", "Player"}, {"index", 28}, {"offset", offset}, {"on_road", true}, {"speed", health}});
    });
    const std::string inPlace = captured([&] {
      // The type comes first in the emit call and last here, yet the bytes must match: the JSON
      // path orders fields by key, so they are added here in key order.
      roadvex::app::TraceLine("car")
          .field("index", 28)
          .field("offset", offset)
          .field("on_road", true)
          .field("speed", health)
          .field("type", "Player")
          .emit();
    });
    EXPECT_EQ(inPlace, viaJson) << offset;
  }
  for (const std::string& text : {quoted, utf8, std::string()}) {
    const std::string viaJson = captured([&] { Trace::emit("sound", {{"count", std::size_t{7}}, {"name", text}}); });
    // "count" sorts before "event", so the event name cannot simply open every line.
    const std::string inPlace =
        captured([&] { roadvex::app::TraceLine("sound").field("count", std::size_t{7}).field("name", text).emit(); });
    EXPECT_EQ(inPlace, viaJson) << text;
  }
  Trace::enable(false);
  EXPECT_EQ(captured([] { roadvex::app::TraceLine("sound").field("name", "x").emit(); }), "");
}

// Once the buffer has grown, a traced line allocates nothing.
TEST(TraceLineTest, SteadyLinesDoNotAllocate) {
  Trace::enable(true);
  auto line = [] { roadvex::app::TraceLine("car").field("index", 12).field("offset", 0.25).field("type", "Enemy").emit(); };
  // This first line grows the buffer, outside the counted stretch.
  captured(line);
  testing::internal::CaptureStdout();
  const std::uint64_t before = roadvex::platform::AllocationCounter::count();
  for (int i = 0; i < 20; ++i) line();
  // Read before the captured text is fetched, because building that string allocates.
  const std::uint64_t after = roadvex::platform::AllocationCounter::count();
  const std::string out = testing::internal::GetCapturedStdout();
  Trace::enable(false);
  EXPECT_EQ(after, before);
  // Shows that the 20 lines were really written, as a writer that did nothing would not allocate
  // either.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20);
}
