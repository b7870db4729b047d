/*
 * Builds the body of a form post and reads such bodies back. A form with only text fields is
 * written as URL-encoded pairs; one binary part switches the whole form to multipart, where values
 * go in raw between boundary lines. contentType and data must agree on the boundary, so it is
 * chosen once, by whichever is called first, and kept until a part is added. The parsing functions
 * are independent of WebForm and work on any body of the matching kind.
 */
#include "platform/web/web_form.hpp"

#include <optional>
#include <random>

namespace roadvex::platform {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";

// The bytes that form encoding leaves alone. The ranges are spelled out so that the result does
// not depend on the locale.
bool keptAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

// Returns -1 for anything that is not a hex digit, which formUrlDecode uses to detect a broken
// escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted-string parameter of a part header; quotes and line breaks would end it early.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out + "\"";
}

// Reverses the three escapes written by quoted and nothing else: "%41" stays as it is.
std::string unquoted(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view rest = text.substr(i);
    if (rest.rfind("%22", 0) == 0) out += '"';
    else if (rest.rfind("%0D", 0) == 0) out += '\r';
    else if (rest.rfind("%0A", 0) == 0) out += '\n';
    else {
      out += text[i];
      continue;
    }
    // With the loop's own step this passes the three characters of the escape.
    i += 2;
  }
  return out;
}

// The value of `key="..."` in a part's header block, if present.
std::optional<std::string> headerParameter(std::string_view headers, std::string_view key) {
  // The leading "; " keeps a search for name from matching inside filename.
  std::string pattern = std::string("; ") + std::string(key) + "=\"";
  auto at = headers.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  auto begin = at + pattern.size();
  auto end = headers.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return unquoted(headers.substr(begin, end - begin));
}

// Drops line breaks, which would otherwise let a value start a new header line or end the header
// block.
std::string headerSafe(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}
}  // namespace

std::string formUrlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes above 127 give valid indexes into kHex. Text is handled byte by byte:
  // an e with acute accent in UTF-8, C3 A9, becomes "%C3%A9".
  for (unsigned char c : text) {
    if (keptAsIs(c)) out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Never fails: a percent sign without two hex digits after it is copied literally, so "100%" comes
// back unchanged.
std::string formUrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, the plus sign.
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Keeps order and duplicates. "a=1&&b&c=x=y" gives (a, 1), (b, empty) and (c, x=y): empty pieces
// are skipped, a missing equals sign means an empty value, and only the first one splits.
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    // Splitting comes before decoding, so an encoded "&" or "=" stays part of its name or value.
    std::string_view piece = body.substr(start, end - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) pairs.emplace_back(formUrlDecode(piece), "");
      else pairs.emplace_back(formUrlDecode(piece.substr(0, eq)), formUrlDecode(piece.substr(eq + 1)));
    }
    // After the last piece this is one past the size, which ends the loop.
    start = end + 1;
  }
  return pairs;
}

// Returns the text fields in order and leaves out file parts. On a truncated body it returns the
// fields completed so far.
std::vector<std::pair<std::string, std::string>> parseMultipartTextFields(std::string_view body) {
  std::vector<std::pair<std::string, std::string>> fields;
  auto firstLine = body.find("\r\n");
  // The body must open with a boundary line that has at least one character after the two dashes.
  if (body.rfind("--", 0) != 0 || firstLine == std::string_view::npos || firstLine <= 2) return fields;
  // The boundary is taken from the body itself. The line break before it belongs to the delimiter,
  // so it does not end up in the part's value.
  const std::string delimiter = "\r\n" + std::string(body.substr(0, firstLine));
  std::size_t at = firstLine + 2;
  for (;;) {
    auto next = body.find(delimiter, at);
    if (next == std::string_view::npos) return fields;  // no closing delimiter: a truncated body
    std::string_view part = body.substr(at, next - at);
    auto split = part.find("\r\n\r\n");
    if (split != std::string_view::npos) {
      std::string_view headers = part.substr(0, split);
      auto name = headerParameter(headers, "name");
      // A filename marks a file part. The 4 skips the blank line between headers and value.
      if (name && !headerParameter(headers, "filename")) fields.emplace_back(*name, std::string(part.substr(split + 4)));
    }
    at = next + delimiter.size();
    // Two dashes after the delimiter close the body.
    if (body.substr(at, 2) == "--") return fields;
    at += 2;  // the line break after the delimiter
  }
}

void WebForm::addField(std::string name, std::string value) {
  parts_.push_back({std::move(name), std::move(value), false, {}, {}});
  // The old boundary was checked only against the earlier parts, so a new one has to be chosen.
  boundary_.clear();
}

void WebForm::addBinaryData(std::string name, std::string bytes, std::string fileName, std::string mimeType) {
  parts_.push_back({std::move(name), std::move(bytes), true, std::move(fileName), std::move(mimeType)});
  boundary_.clear();
}

bool WebForm::hasBinaryParts() const {
  for (const Part& p : parts_)
    if (p.binary) return true;
  return false;
}

// A random boundary that occurs in no part, so no part can end the body early.
void WebForm::chooseBoundary() const {
  // Keeping the choice makes the header from contentType match the body from data.
  if (!boundary_.empty()) return;
  std::random_device device;
  std::mt19937_64 random(device());
  for (;;) {
    std::string candidate = "roadvex-";
    for (int i = 0; i < 32; ++i) candidate += kHex[random() & 15];
    bool clash = false;
    for (const Part& p : parts_)
      clash = clash || p.value.find(candidate) != std::string::npos || p.name.find(candidate) != std::string::npos;
    // A clash with any value or name simply leads to another random try.
    if (!clash) {
      boundary_ = candidate;
      return;
    }
  }
}

std::string WebForm::contentType() const {
  if (!hasBinaryParts()) return "application/x-www-form-urlencoded";
  chooseBoundary();
  return "multipart/form-data; boundary=" + boundary_;
}

std::string WebForm::data() const {
  std::string out;
  if (!hasBinaryParts()) {
    for (const Part& p : parts_) {
      // Even an empty name and value leave "=" in out, so the separator is not lost after such a
      // pair.
      if (!out.empty()) out += '&';
      out += formUrlEncode(p.name) + "=" + formUrlEncode(p.value);
    }
    return out;
  }
  chooseBoundary();
  for (const Part& p : parts_) {
    out += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
    if (p.binary) {
      out += "; filename=" + quoted(p.fileName.empty() ? "file.dat" : p.fileName);
      out += "\r\nContent-Type: " + headerSafe(p.mimeType.empty() ? "application/octet-stream" : p.mimeType);
    } else {
      out += "\r\nContent-Type: text/plain; charset=utf-8";
    }
    // The value goes in unescaped, which works only because the boundary does not occur in it.
    out += "\r\n\r\n" + p.value + "\r\n";
  }
  out += "--" + boundary_ + "--\r\n";
  return out;
}

}  // namespace roadvex::platform
