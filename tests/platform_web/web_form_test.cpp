/*
 * Checks form bodies in both directions: what the encoder and WebForm write is compared with exact
 * text, then fed to the parsers to see that the same pairs come back. Fields keep the order in
 * which they were added, and repeated names are kept. A form is URL-encoded until a binary part is
 * added; from then on the whole body is multipart.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/web/web_form.hpp"

using namespace roadvex::platform;
using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(WebFormEncoding, EscapesEverythingButLettersDigitsAndFourMarks) {
  // Each pair is checked both ways. The last text is built with an explicit length, because its
  // zero byte would otherwise end the string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"red van", "red+van"},        {"a&b=c", "a%26b%3Dc"},   {"Zürich", "Z%C3%BCrich"},
      {"*-._~", "*-._%7E"},          {"100%+", "100%25%2B"},   {"", ""},
      {std::string("\0\n", 2), "%00%0A"},
  };
  for (auto& [text, encoded] : cases) {
    EXPECT_EQ(formUrlEncode(text), encoded) << text;
    EXPECT_EQ(formUrlDecode(encoded), text) << encoded;
  }
}

TEST(WebFormEncoding, DecodingKeepsBrokenEscapesAsTheyStand) {
  EXPECT_EQ(formUrlDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(formUrlDecode("a%2"), "a%2");
  // The first percent sign has no two hex digits after it and stays; decoding resumes at the very
  // next character, where %41 gives A.
  EXPECT_EQ(formUrlDecode("%%41"), "%A");
}

TEST(WebFormEncoding, BodyParsesIntoPairsInOrder) {
  EXPECT_EQ(parseFormBody("car=red+van&level=12&car=x"), (Pairs{{"car", "red van"}, {"level", "12"}, {"car", "x"}}));
  // An empty piece between two ampersands is skipped, but a missing value or a missing name still
  // makes a pair. Splitting comes before decoding, so the escaped & and = stay inside the value.
  EXPECT_EQ(parseFormBody("a&&=v&b=%26%3D"), (Pairs{{"a", ""}, {"", "v"}, {"b", "&="}}));
  EXPECT_TRUE(parseFormBody("").empty());
}

TEST(WebForm, TextFieldsEncodeAsAUrlEncodedBodyInOrder) {
  WebForm form;
  form.addField("name", "A & B");
  form.addField("score", "-5");
  form.addField("name", "again");
  EXPECT_EQ(form.contentType(), "application/x-www-form-urlencoded");
  EXPECT_EQ(form.data(), "name=A+%26+B&score=-5&name=again");
  EXPECT_EQ(parseFormBody(form.data()), (Pairs{{"name", "A & B"}, {"score", "-5"}, {"name", "again"}}));
  EXPECT_EQ(WebForm().data(), "");
}

TEST(WebForm, ABinaryPartMakesTheBodyMultipart) {
  WebForm form;
  form.addField("level", "3");
  // The length of 8 keeps the zero byte and the x behind it.
  const std::string bytes("\x89PNG\r\n\0x", 8);
  form.addBinaryData("shot", bytes, "a\"b.png", "image/png");
  const std::string type = form.contentType();
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string boundary = type.substr(type.find('=') + 1);
  const std::string body = form.data();
  EXPECT_EQ(body.rfind("--" + boundary + "\r\n", 0), 0u);
  EXPECT_NE(body.find("name=\"level\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n3\r\n"), std::string::npos);
  EXPECT_NE(body.find("name=\"shot\"; filename=\"a%22b.png\"\r\nContent-Type: image/png\r\n\r\n" + bytes + "\r\n"),
            std::string::npos);
  // Six is the length of the two leading dashes, the two trailing dashes and the line break around
  // the boundary.
  EXPECT_EQ(body.substr(body.size() - boundary.size() - 6), "--" + boundary + "--\r\n");
  EXPECT_EQ(form.data(), body) << "the boundary stays the same between calls";
}

TEST(WebForm, TheTextFieldsOfAMultipartBodyReadBackInOrder) {
  WebForm form;
  form.addField("level", "3");
  // The content imitates the start of a boundary line, which must not split the part.
  form.addBinaryData("shot", std::string("\r\n--x\0", 6), "shot.png", "image/png");
  form.addField("na\"me", "a\r\nb");
  const std::string body = form.data();
  EXPECT_EQ(parseMultipartTextFields(body), (Pairs{{"level", "3"}, {"na\"me", "a\r\nb"}}));
  EXPECT_EQ(parseMultipartTextFields(body.substr(0, body.size() / 2)), (Pairs{{"level", "3"}}))
      << "a truncated body yields the parts that arrived whole";
  EXPECT_TRUE(parseMultipartTextFields("level=3&x=1").empty());
  EXPECT_TRUE(parseMultipartTextFields("--").empty());
  EXPECT_TRUE(parseMultipartTextFields("--b\r\nno header end\r\n--b--").empty());
}
