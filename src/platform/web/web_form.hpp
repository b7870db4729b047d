#pragma once
// A web form: text fields and binary parts in order of addition, encoded as an HTML form body.
// Without binary parts the body is application/x-www-form-urlencoded (UTF-8); with any binary part
// it is multipart/form-data.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace roadvex::platform {

class WebForm {
 public:
  void addField(std::string name, std::string value);
  void addBinaryData(std::string name, std::string bytes, std::string fileName, std::string mimeType);

  bool hasBinaryParts() const;
  bool empty() const { return parts_.empty(); }
  // The encoded body; the content type that goes with it (multipart names its boundary).
  std::string data() const;
  std::string contentType() const;

 private:
  struct Part {
    std::string name, value;
    bool binary = false;
    std::string fileName, mimeType;
  };
  void chooseBoundary() const;

  std::vector<Part> parts_;
  mutable std::string boundary_;
};

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+", every
// other byte "%XX".
std::string formUrlEncode(std::string_view text);
// The reverse: "+" is a space, "%XX" a byte; a "%" without two hex digits stays as it is.
std::string formUrlDecode(std::string_view text);
// Name-value pairs of an encoded body, in order ("a=1&b" gives ("a","1"), ("b","")).
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body);
// The text fields of a multipart/form-data body, in order; file parts are left out. The boundary is
// read from the body's first line, so a body whose content type was replaced still parses. Empty
// when the body is not multipart.
std::vector<std::pair<std::string, std::string>> parseMultipartTextFields(std::string_view body);

}  // namespace roadvex::platform
