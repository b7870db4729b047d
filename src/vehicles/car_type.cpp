/*
 * Maps a car type to printable text, writing unknown values as decimal digits into a per-thread
 * buffer that the next such call overwrites.
 */
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

const char* CarTypeName(CarType type) {
  switch (type) {
    case CarType::Player: return "Player";
    case CarType::Enemy: return "Enemy";
    case CarType::NPC: return "NPC";
  }
  static thread_local char buffer[16];
  int v = static_cast<int>(type);
  int i = 15;
  buffer[i] = '\0';
  bool negative = v < 0;
  // Negating as unsigned also works for the lowest int.
  unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  do {
    buffer[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u && i > 1);
  if (negative) buffer[--i] = '-';
  return buffer + i;
}

}  // namespace Kelvaro::Roadvex
