/*
 * Turns two key presses into calls on the audio manager's static play and stop functions.
 */
#include "audio/audio_manager_test.hpp"

#include "audio/audio_manager.hpp"
#include "platform/core/engine_random.hpp"
#include "platform/input/input.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void AudioManagerTest::onUpdate() {
  // L is tested first, so pressing both keys in one frame only switches the loop.
  if (Input::keyDown("l")) {
    if (playingLoop)
      AudioManager::StopLoopingSoundEffect(looping.get());
    else
      AudioManager::PlaySoundEffect(looping.get(), nullptr);
    // Tracks the key presses, not whether a source is really sounding.
    playingLoop = !playingLoop;
  } else if (Input::keyDown("o") && !oneShotEffects.empty()) {
    int i = EngineRandom::range(0, static_cast<int>(oneShotEffects.size()));
    AudioManager::PlaySoundEffect(oneShotEffects[static_cast<std::size_t>(i)].get(), nullptr);
  }
}

}  // namespace Kelvaro::Roadvex
