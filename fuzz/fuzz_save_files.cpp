// Save-file reader: any bytes either read as a record or throw SaveDataError with a short text; a
// record written and read again is the same record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/save_helper.hpp"

namespace {
using namespace Kelvaro::Roadvex;

template <class T>
void readAndRoundTrip(const std::string& text) {
  T record;
  try {
    record = SaveHelper::fromJson<T>(text);
  } catch (const SaveDataError& e) {
    if (std::string(e.what()).size() > 400) __builtin_trap();  // messages quote only a short piece
    return;
  }
  const T again = SaveHelper::fromJson<T>(SaveHelper::toJson(record));  // our own output reads
  if (!(again == record)) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  readAndRoundTrip<SaveData::PlayerProgress>(text);
  readAndRoundTrip<SaveData::PlayerInfo>(text);
  return 0;
}
