/*
 * Checks the JSON reader's limits and its messages: how deep a text may nest, how syntax errors
 * are worded, and how values are clipped when quoted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/json_reader.hpp"

using namespace roadvex::platform;

namespace {
// A depth of 2 gives "[[]]", so each bracket pair counts as one level.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Returns an empty string when the text parses; an exception of another type would escape and fail
// the test.
std::string errorOf(const std::string& text) {
  try {
    parseJson(text, "Test file");
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(JsonReaderTest, NestingUpToTheLimitParsesAndOneMoreIsRefused) {
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth), "Test file"));
  // The object is itself a level, so one array fewer reaches the same limit.
  EXPECT_NO_THROW(parseOrderedJson("{\"a\":" + nested(kMaxJsonDepth - 1) + "}", "Test file"));
  EXPECT_EQ(errorOf(nested(kMaxJsonDepth + 1)), "Test file nests deeper than 64 levels");
  // Deep enough to overflow the stack of any recursive walk, and unterminated.
  EXPECT_EQ(errorOf("{\"level\":" + std::string(60000, '[')), "Test file nests deeper than 64 levels");
}

TEST(JsonReaderTest, SyntaxErrorsNameTheSourceAndQuoteOnlyAShortPiece) {
  const std::string longString = "\"" + std::string(100000, 'x');  // unterminated
  for (const std::string& text : {longString, std::string("{\"a\":1,}"), std::string(""),
                                  std::string("{\"a\":1} trailing")}) {
    auto message = errorOf(text);
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(message.rfind("Test file is not valid JSON: ", 0), 0u) << message;
    EXPECT_LT(message.size(), 200u);
  }
}

TEST(JsonReaderTest, ParsedValuesKeepTheirContentAndOrder) {
  auto ordered = parseOrderedJson(R"({"z":1,"a":[true,"t\u00e9"]})", "x");
  EXPECT_EQ(ordered.begin().key(), "z");
  EXPECT_EQ(ordered["a"][1].get<std::string>(), "t\xC3\xA9");
  EXPECT_EQ(parseJson("-3", "x").get<int>(), -3);
}

TEST(JsonReaderTest, DescriptionsNeverDumpContainersAndClipLongScalars) {
  EXPECT_EQ(describeJson(parseJson(nested(kMaxJsonDepth), "x")), "an array of 1");
  // Short containers are shown whole; the long ones above and below are described by their number
  // of direct members.
  EXPECT_EQ(describeJson(parseJson(R"({"a":1,"b":[true]})", "x")), R"({"a":1,"b":[true]})");
  EXPECT_EQ(describeJson(nlohmann::json::object({{"k", std::string(80, 'v')}})), "an object of 1");
  EXPECT_EQ(describeJson(nlohmann::json(2.5)), "2.5");
  EXPECT_EQ(describeJson(nlohmann::json("ab")), "\"ab\"");
  auto longText = describeJson(nlohmann::json(std::string(500, 'q')));
  // The limit counts the quoted text alone, and the three dots come on top.
  EXPECT_EQ(longText.size(), kMaxQuotedJson + 3);
  EXPECT_EQ(longText.substr(longText.size() - 3), "...");
}

TEST(JsonReaderTest, ClipNeverSplitsAUtf8Sequence) {
  EXPECT_EQ(clipText("abc", 3), "abc");
  // The limit is in bytes. Byte 3 would be half of the two-byte character, so the cut moves back
  // to 2; at 4 the character fits whole.
  EXPECT_EQ(clipText("ab\xC3\xA9z", 3), "ab...");
  EXPECT_EQ(clipText("ab\xC3\xA9z", 4), "ab\xC3\xA9...");
}
