/*
 * Pins down the two texts a form builds from the same fields: the unescaped urlParams, which are
 * hashed with the secret appended, and the escaped body that is sent. The fixture sets the shared
 * static secret to a known value, so each expected checksum can be recomputed with MD5Tool, and
 * puts the development one back afterwards. The last test covers the address piece from which post
 * objects take their names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/www_form_with_checksum.hpp"
#include "analytics/zel_post_server.hpp"
#include "data/md5_tool.hpp"
#include "platform/web/web_form.hpp"

using namespace Kelvaro::Roadvex;

namespace {
class ChecksumFormTest : public ::testing::Test {
 protected:
  void SetUp() override { ZelPostServer::secret = "0123456789abcdef0123456789abcdef"; }
  void TearDown() override { ZelPostServer::secret = ZelPostServer::kDevelopmentSecret; }
};
}  // namespace

TEST_F(ChecksumFormTest, AnEmptyFormSignsTheSaltAlone) {
  WWWFormWithChecksum form;
  EXPECT_EQ(form.urlParams, "");
  EXPECT_EQ(form.action, "");
  EXPECT_EQ(form.GetDebugURL(), "?");
  EXPECT_EQ(form.GetFieldsAsParamString(), "{}");
  EXPECT_EQ(form.GetData(), "");
  auto headers = form.GetHeaders();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_EQ(headers[1].first, "Zelchksum");
  EXPECT_EQ(headers[1].second, MD5Tool::md5("0123456789abcdef0123456789abcdef"));
}

TEST_F(ChecksumFormTest, TheChecksumCoversUnescapedPairsInOrderWhileTheBodyIsEscaped) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> text;
    std::int32_t score;
    std::string params, body, json;
  };
  // A name added twice stays twice in the parameters and the body, but the JSON object keeps only
  // the last value, here "Al". Escaping works on UTF-8 bytes, so the two bytes of "ë" become
  // %C3%AB.
  const std::vector<Case> cases = {
      {{{"car", "red van"}}, 12, "car=red van&score=12", "car=red+van&score=12", R"({"car":"red van","score":12})"},
      {{{"q", "a&b=c"}}, -5, "q=a&b=c&score=-5", "q=a%26b%3Dc&score=-5", R"({"q":"a&b=c","score":-5})"},
      {{{"name", "Zoë"}, {"name", "Al"}}, 0, "name=Zoë&name=Al&score=0", "name=Zo%C3%AB&name=Al&score=0",
       R"({"name":"Al","score":0})"},
  };
  for (const Case& c : cases) {
    WWWFormWithChecksum form;
    for (auto& [name, value] : c.text) form.AddField(name, value);
    form.AddField("score", c.score);
    EXPECT_EQ(form.urlParams, c.params);
    EXPECT_EQ(form.GetDebugURL(), "?" + c.params);
    EXPECT_EQ(form.GetData(), c.body);
    EXPECT_EQ(form.GetFieldsAsParamString(), c.json);
    // For the first case the hashed text is "car=red van&score=12" followed by the secret, not the
    // body's "red+van".
    EXPECT_EQ(form.GetHeaders()[1].second, MD5Tool::md5(c.params + ZelPostServer::secret));
  }
}

TEST_F(ChecksumFormTest, FieldsReadBackByName) {
  WWWFormWithChecksum form;
  form.AddField("car", "red van");
  form.AddField("level", 12);
  form.AddField("digits", "42");
  EXPECT_EQ(form.GetFieldStringValue("car"), "red van");
  EXPECT_EQ(form.GetFieldIntValue("level"), 12);
  // Reading converts between the kinds: the number 12 reads as "12" and the text "42" as 42. A
  // missing name gives "", 0 or null instead of an error.
  EXPECT_EQ(form.GetFieldStringValue("level"), "12");
  EXPECT_EQ(form.GetFieldIntValue("digits"), 42);
  EXPECT_EQ(form.GetFieldValue("level"), 12);
  EXPECT_EQ(form.GetFieldStringValue("missing"), "");
  EXPECT_EQ(form.GetFieldIntValue("missing"), 0);
  EXPECT_TRUE(form.GetFieldValue("missing").is_null());
}

TEST_F(ChecksumFormTest, BinaryPartsAreSentButNotSigned) {
  WWWFormWithChecksum form;
  form.AddField("level", 3);
  // Taken before the binary part is added, to show that the part leaves the checksum unchanged.
  const std::string signedBefore = form.GetHeaders()[1].second;
  form.AddBindaryData("shot", "PNGDATA", "shot.png", "image/png");
  EXPECT_EQ(form.urlParams, "level=3");
  EXPECT_EQ(form.GetFieldsAsParamString(), R"({"level":3})");
  EXPECT_EQ(form.GetHeaders()[1].second, signedBefore);
  EXPECT_TRUE(form.wwwForm.hasBinaryParts());
  EXPECT_NE(form.GetData().find("PNGDATA"), std::string::npos);
}

TEST(ZelPostServer, TheObjectIsNamedAfterTheLastPieceOfTheAddress) {
  EXPECT_EQ(ZelPostServer::LastPiece("http://example.test/api/score"), "score");
  // An address ending in a slash has an empty last piece, so its post object is named "Post " with
  // a trailing blank.
  EXPECT_EQ(ZelPostServer::LastPiece("http://example.test/api/"), "");
  EXPECT_EQ(ZelPostServer::LastPiece("score"), "score");
}
