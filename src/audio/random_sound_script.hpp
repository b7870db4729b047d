#pragma once
// Plays one clip, chosen with the shared seeded random sequence, on its object's source when the
// object is created.
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class RandomSoundScript : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::AudioSource> audioSource;
  std::vector<std::shared_ptr<roadvex::platform::AudioClip>> clips;

 protected:
  void onCreate() override;
};

}  // namespace Kelvaro::Roadvex
