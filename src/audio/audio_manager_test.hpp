#pragma once
// Developer test bench (development builds): L starts or stops a looping effect, O plays one of
// the one-shot effects at random.
#include <memory>
#include <vector>

#include "audio/sound_effect.hpp"
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class AudioManagerTest : public roadvex::platform::Component {
 public:
  std::shared_ptr<LoopingSoundEffect> looping;
  std::vector<std::shared_ptr<OneShotSoundEffect>> oneShotEffects;
  bool playingLoop = false;

 protected:
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
