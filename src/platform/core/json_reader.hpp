#pragma once
// Reading JSON from outside bytes (saves, preferences, assets, road files, tool inputs). Nesting is
// limited so a crafted file cannot exhaust the stack of whatever walks the value later, and error
// texts quote at most a short piece of the input, never a whole value.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/failure.hpp"

namespace roadvex::platform {

// Deepest nesting of arrays and objects a reader accepts; the game's own files stay under 8.
inline constexpr int kMaxJsonDepth = 64;

// The longest piece of input or of a value an error text quotes.
inline constexpr std::size_t kMaxQuotedJson = 60;

class JsonError : public Failure {
 public:
  using Failure::Failure;
};

// Parses `text`; `what` names the source in error texts ("Save file /x/PlayerProgress.json").
// Throws JsonError "<what> is not valid JSON: <reason>" or "<what> nests deeper than <limit> levels".
nlohmann::json parseJson(std::string_view text, std::string_view what, int maxDepth = kMaxJsonDepth);
nlohmann::ordered_json parseOrderedJson(std::string_view text, std::string_view what,
                                        int maxDepth = kMaxJsonDepth);

// A short description of a value for error texts: the value as written when that is at most
// kMaxQuotedJson bytes, else a scalar cut to that length and an array or object by kind and size
// ("an array of 3", "an object of 2").
std::string describeJson(const nlohmann::json& value);
std::string describeJson(const nlohmann::ordered_json& value);

// Whether `value` is a number from `low` to `high`, so that converting it to an integer type whose
// range holds both is defined.
bool isNumberWithin(const nlohmann::json& value, double low, double high);

// `text` cut to at most `limit` bytes with "..." appended when it was longer.
std::string clipText(std::string_view text, std::size_t limit = kMaxQuotedJson);

}  // namespace roadvex::platform
