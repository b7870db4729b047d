/*
 * Plays vibration on one SDL device: a game controller that can rumble, otherwise the first haptic
 * device. The device is opened on the first play or available call and kept in a shared state
 * until close, and without one play does nothing.
 */
#include "platform/input/rumble.hpp"

#include <SDL.h>

#include <algorithm>

namespace roadvex::platform {
namespace {
struct RumbleState {
  bool tried = false;
  SDL_GameController* controller = nullptr;
  SDL_Haptic* haptic = nullptr;
};
RumbleState& state() {
  static RumbleState s;
  return s;
}

void openDevice() {
  RumbleState& s = state();
  if (s.tried) return;
  // Only alongside the window: headless runs never start SDL.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // Set only once video is up, so calls made before the window exists do not use up the single
  // attempt. After this, a failed search is not repeated until close.
  s.tried = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0) return;
  // Stops at the first controller that opens; one that fails to open leaves the pointer null and
  // the search goes on.
  for (int i = 0; i < SDL_NumJoysticks() && !s.controller; ++i)
    if (SDL_IsGameController(i)) s.controller = SDL_GameControllerOpen(i);
  if (s.controller && SDL_GameControllerHasRumble(s.controller)) return;
  // A controller without rumble is of no use here, and play would prefer it over the haptic device
  // if it stayed set.
  if (s.controller) {
    SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
  }
  if (SDL_NumHaptics() > 0) {
    s.haptic = SDL_HapticOpen(0);
    if (s.haptic && SDL_HapticRumbleInit(s.haptic) != 0) {
      SDL_HapticClose(s.haptic);
      s.haptic = nullptr;
    }
  }
}
}  // namespace

void Rumble::play(float strength, int milliseconds) {
  openDevice();
  RumbleState& s = state();
  strength = std::clamp(strength, 0.0f, 1.0f);
  // Negative times become 0 first, since the unsigned cast would turn -1 into a huge duration.
  const auto duration = static_cast<Uint32>(std::max(milliseconds, 0));
  if (s.controller) {
    // Scales to the 16-bit range, 0.5 to 32767; both motors get the same level.
    const auto level = static_cast<Uint16>(strength * 0xFFFF);
    SDL_GameControllerRumble(s.controller, level, level, duration);
  } else if (s.haptic) {
    SDL_HapticRumblePlay(s.haptic, strength, duration);
  }
}

bool Rumble::available() {
  openDevice();
  return state().controller || state().haptic;
}

void Rumble::close() {
  RumbleState& s = state();
  if (s.controller) SDL_GameControllerClose(s.controller);
  if (s.haptic) SDL_HapticClose(s.haptic);
  // Drops the closed handles and clears tried, so a later play searches again.
  s = RumbleState{};
}

}  // namespace roadvex::platform
