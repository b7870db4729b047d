#pragma once
// Builds a level scene's sound and effects: the audio manager with its template source and the
// effect manager with its particle systems (under the game manager's managers root), the music,
// the game's sounds and contact feedback, and the star burst of the level-completed screen.
namespace roadvex::platform {
class Engine;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class StarParty;

// Call after the interface is built. A missing sound asset or clip throws Failure.
void BuildSceneAudio(roadvex::platform::Engine& engine);

// A star burst under `parent` around `partyRect`'s border, with the star-burst sound; it fires
// whenever its object is enabled when `playOnEnable` is set. The leaderboard makes one with
// playOnEnable off and calls Show() on each climb.
StarParty* AddStarParty(roadvex::platform::Transform& parent, roadvex::platform::Transform& partyRect, bool playOnEnable);

// Gives every leaderboard of the scene a real star burst around the player's row at the end of a
// climb (after whatever its starParty call did before).
void WireLeaderboardBursts(roadvex::platform::Engine& engine);

}  // namespace Kelvaro::Roadvex
