#include "platform/audio/audio_system.hpp"

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {

AudioSystem::AudioSystem(bool openDevice) {
  if (openDevice) opened_ = AudioDevice::open();
  if (opened_)
    Log::info("audio: playing on " + AudioDevice::deviceName());
  else
    Log::info(openDevice ? "audio: no audio device; sounds run silently on the null back end"
                         : "audio: headless; sounds run silently on the null back end");
}

AudioSystem::~AudioSystem() {
  if (!opened_) return;
  for (AudioSource* s : AudioSource::all()) s->stop();
  AudioDevice::close();
}

void AudioSystem::onFrameEnd() {
  float dt = Time::unscaledDeltaTime();
  // Sources may be created by a callback of another; walk a copy.
  auto sources = AudioSource::all();
  for (AudioSource* s : sources) s->advance(dt);
}

}  // namespace roadvex::platform
