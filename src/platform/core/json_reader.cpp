#include "platform/core/json_reader.hpp"

namespace roadvex::platform {
namespace {

// Thrown from the parser callback to stop at the first container past the limit.
struct TooDeep {};

template <class Json>
Json parseLimited(std::string_view text, std::string_view what, int maxDepth) {
  typename Json::parser_callback_t limit = [maxDepth](int depth, nlohmann::json::parse_event_t event, Json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, limit);
  } catch (const TooDeep&) {
    throw JsonError("{0} nests deeper than {1} levels", what, maxDepth);
  } catch (const nlohmann::json::exception& e) {
    // The library's text quotes the last token read, which may be most of the file.
    throw JsonError("{0} is not valid JSON: {1}", what, clipText(e.what(), 2 * kMaxQuotedJson));
  }
}

template <class Json>
std::string dumped(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class Json>
std::string describe(const Json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: {
      // Nesting is limited on reading, so the dump is safe; only a short one is quoted.
      std::string text = dumped(value);
      if (text.size() <= kMaxQuotedJson) return text;
      return (value.is_array() ? "an array of " : "an object of ") + std::to_string(value.size());
    }
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    default:
      return clipText(dumped(value));
  }
}

}  // namespace

nlohmann::json parseJson(std::string_view text, std::string_view what, int maxDepth) {
  return parseLimited<nlohmann::json>(text, what, maxDepth);
}

nlohmann::ordered_json parseOrderedJson(std::string_view text, std::string_view what, int maxDepth) {
  return parseLimited<nlohmann::ordered_json>(text, what, maxDepth);
}

std::string describeJson(const nlohmann::json& value) { return describe(value); }
std::string describeJson(const nlohmann::ordered_json& value) { return describe(value); }

bool isNumberWithin(const nlohmann::json& value, double low, double high) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  return d >= low && d <= high;
}

std::string clipText(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Do not split a UTF-8 sequence: back up over continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace roadvex::platform
