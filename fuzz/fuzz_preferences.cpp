// Preferences reader: any text loads (an unreadable one as an empty store, bad entries dropped);
// every getter returns without fault, and the text the store would write loads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json_reader.hpp"
#include "platform/core/preferences.hpp"

namespace {
using roadvex::platform::Preferences;

struct Values {
  std::vector<std::int32_t> ints;
  std::vector<float> floats;
  std::vector<std::string> strings;
  std::vector<bool> present;
  bool operator==(const Values&) const = default;
};

Values read(const std::vector<std::string>& keys) {
  Values v;
  for (const auto& k : keys) {
    v.ints.push_back(Preferences::getInt(k, -7));
    v.floats.push_back(Preferences::getFloat(k, -7.5f));
    v.strings.push_back(Preferences::getString(k, "none"));
    v.present.push_back(Preferences::hasKey(k));
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The keys to ask for: the text's own (when it parses) and a fixed few.
  std::vector<std::string> keys{"score", "successRatio", "username", ""};
  try {
    auto j = roadvex::platform::parseJson(text, "input");
    if (j.is_object())
      for (auto& [k, _] : j.items()) keys.push_back(k);
  } catch (const roadvex::platform::JsonError&) {
  }
  Preferences::loadText(text);
  const Values before = read(keys);
  Preferences::loadText(Preferences::text());
  if (read(keys) != before) __builtin_trap();
  return 0;
}
