#pragma once
// Steps every audio source once per frame, on the device when one is open and on the null back end
// otherwise. Constructed with openDevice, it opens the output device and logs which back end plays.
#include "platform/core/engine.hpp"

namespace roadvex::platform {

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(bool openDevice);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool deviceOpen() const { return opened_; }
  void onFrameEnd() override;

 private:
  bool opened_ = false;
};

}  // namespace roadvex::platform
