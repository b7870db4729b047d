#pragma once
#include <cstdint>

namespace Kelvaro::Roadvex {

enum class CarType : std::int32_t { Player = 0, Enemy = 1, NPC = 2 };

// "Player", "Enemy", "NPC"; the number itself for a value outside the enumeration.
const char* CarTypeName(CarType type);

}  // namespace Kelvaro::Roadvex
