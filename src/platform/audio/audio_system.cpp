/*
 * Opens the output device when asked and, at the end of each frame, steps the registered sources
 * by unscaled time, so playback keeps its pace whatever the game's time scale; the destructor
 * stops them before closing the device.
 */
#include "platform/audio/audio_system.hpp"

#include "platform/audio/audio_device.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scratch_list.hpp"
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
  // Sources stop while the device is still open; without a device there is nothing to shut down.
  for (AudioSource* s : AudioSource::all()) s->stop();
  AudioDevice::close();
}

void AudioSystem::onFrameEnd() {
  float dt = Time::unscaledDeltaTime();
  // Sources may be created by a callback of another; walk a copy.
  static std::vector<AudioSource*> buffer;
  ScratchList<AudioSource*> sources(buffer);
  for (AudioSource* s : AudioSource::all()) sources.push_back(s);
  for (std::size_t i = 0; i < sources.size(); ++i) sources[i]->advance(dt);
}

}  // namespace roadvex::platform
