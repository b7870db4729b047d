#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/trace.hpp"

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
  EXPECT_EQ(line["text"], "bad \xEF\xBF\xBD\xEF\xBF\xBD line");
}
