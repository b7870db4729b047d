#pragma once
// The skins a tester can pick on the admin screen (names only: the game has no skin models).
#include <array>
#include <string_view>

namespace Kelvaro::Roadvex {

inline constexpr std::array<std::string_view, 33> kSkinNames = {
    "Ball",       "Cat",      "Fox",        "GrumpyCat", "MrGreen",     "Panda",    "Pig",       "Penguin", "Sheep",
    "Fish",       "Tiger",    "Baseball",   "Basketball", "Beachball",  "Bowlingball", "Football", "Golfball", "Poolball",
    "Soccerball", "Tennisball", "Orange",   "Blueberry", "Lemon",       "Melon",    "Apple",     "Peach",   "Pear",
    "Strawberry", "Tomato",   "Pumpkin",    "MarbleBall", "SlimeBall",  "JellyBall"};

inline std::string_view SkinName(int skin) {
  return skin >= 0 && skin < static_cast<int>(kSkinNames.size()) ? kSkinNames[static_cast<std::size_t>(skin)] : "Unknown";
}

}  // namespace Kelvaro::Roadvex
