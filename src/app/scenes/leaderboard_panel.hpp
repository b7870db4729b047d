#pragma once
// The leaderboard boards of the interface: the climb panel of the level-completed screen and the
// example screen (the "l" key). Also registers the board's row template.
#include "platform/core/transform.hpp"

namespace roadvex::app {

// `screenRoot` is the completed screen's object (always active), `container` its container.
void buildLeaderboardPanel(platform::Transform& screenRoot, platform::Transform& container);
// The example screen, over every screen.
void buildLeaderboardExampleScreen(platform::Transform& parent);

}  // namespace roadvex::app
