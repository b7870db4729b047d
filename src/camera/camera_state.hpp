#pragma once
#include <cstdint>

namespace Kelvaro::Roadvex {

// What the chase camera is doing: following the player, staging a takedown, letting the wreck go.
enum class CameraState : std::int32_t { FollowPlayer = 0, FollowEnemy = 1, GameOver = 2 };

}  // namespace Kelvaro::Roadvex
