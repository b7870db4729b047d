#include "audio/random_sound_script.hpp"

#include <algorithm>

#include "game/zel_random.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void RandomSoundScript::onCreate() {
  audioSource.reset(object().getComponent<AudioSource>());
  AudioSource* source = audioSource.get();
  if (!source || clips.empty()) return;
  const int count = static_cast<int>(clips.size());
  // A draw of exactly 1 would index one past the end; it takes the last clip.
  const int index = std::min(ZelRandom::Range(0, count, false), count - 1);
  source->clip = clips[static_cast<std::size_t>(index)];
  source->play();
}

}  // namespace Kelvaro::Roadvex
