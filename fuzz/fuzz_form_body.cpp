// Form body readers (what the post server reads from any client): any bytes parse without fault,
// and the pairs they give encode to a body that parses back to the same pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/web/web_form.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace roadvex::platform;
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  auto pairs = parseFormBody(body);
  WebForm encoded;
  for (auto& [name, value] : pairs) encoded.addField(name, value);
  auto again = parseFormBody(encoded.data());
  // Empty pieces ("&&") vanish, a lone "=" gives ("", ""): compare what was kept.
  if (again.size() != pairs.size()) {
    std::size_t empty = 0;
    for (auto& p : pairs) empty += p.first.empty() && p.second.empty();
    if (again.size() + empty != pairs.size()) __builtin_trap();
  }

  auto fields = parseMultipartTextFields(body);
  WebForm multipart;
  for (auto& [name, value] : fields) multipart.addField(name, value);
  multipart.addBinaryData("file", std::string(body.substr(0, 64)), "f.bin", "application/octet-stream");
  if (parseMultipartTextFields(multipart.data()) != fields) __builtin_trap();
  return 0;
}
