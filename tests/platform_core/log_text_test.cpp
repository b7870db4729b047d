/*
 * Checks that text handed to log listeners is valid UTF-8 and that the converter replaces each bad
 * sequence with one replacement character, leaving valid text and embedded NULs alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.hpp"
#include "platform/core/text_format.hpp"

using namespace roadvex::platform;

TEST(LogTextTest, ListenersReceiveValidUtf8) {
  std::string received;
  int id = Log::addListener([&](LogLevel, const std::string& text) { received = text; });
  Log::setEchoToStderr(false);
  // A lone \xE9 opens a three-byte UTF-8 sequence, but "t" and "/" cannot continue it, so each
  // \xE9 is replaced alone and the letter after it survives.
  Log::error("path /tmp/\xE9t\xE9/x");
  Log::setEchoToStderr(true);
  Log::removeListener(id);
  EXPECT_EQ(received, "path /tmp/\xEF\xBF\xBDt\xEF\xBF\xBD/x");
}

TEST(LogTextTest, ValidUtf8IsKeptAndEachBadSequenceReplaced) {
  struct Case { std::string in, out; };
  for (const Case& c : std::initializer_list<Case>{
           {"plain", "plain"},
           {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
           {"\xC3", "\xEF\xBF\xBD"},                    // truncated sequence
           {"a\xC0\xAF" "b", "a\xEF\xBF\xBD" "b"},  // an overlong encoding is one bad sequence
           {std::string("nul\0x", 5), std::string("nul\0x", 5)}}) {
    EXPECT_EQ(toValidUtf8(c.in), c.out) << c.in;
  }
}
