/*
 * Keeps the one output device, its context and the buffers made on it in a single static state,
 * which the methods share. A non-null device means open, so a failed open puts both pointers back
 * to null. Buffers are recorded as they are made, so that close can delete those still left.
 */
#include "platform/audio/audio_device.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace roadvex::platform {
namespace {
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Rises at both open and close: 1 after the first open, 2 after the close, 3 when opened again.
  int generation = 0;
  std::vector<unsigned> buffers;
};
DeviceState& state() {
  static DeviceState s;
  return s;
}
}  // namespace

bool AudioDevice::open() {
  DeviceState& s = state();
  if (s.device) return true;
  s.device = alcOpenDevice(nullptr);
  if (!s.device) return false;
  s.context = alcCreateContext(s.device, nullptr);
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    if (s.context) alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.device = nullptr;
    s.context = nullptr;
    return false;
  }
  ++s.generation;
  return true;
}

void AudioDevice::close() {
  DeviceState& s = state();
  if (!s.device) return;
  // Needs the context still current, so the buffers go before it is released and destroyed.
  if (!s.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(s.buffers.size()), s.buffers.data());
  s.buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
  s.device = nullptr;
  s.context = nullptr;
  ++s.generation;
}

bool AudioDevice::isOpen() { return state().device != nullptr; }

std::string AudioDevice::deviceName() {
  DeviceState& s = state();
  if (!s.device) return "";
  const ALCchar* name = alcGetString(s.device, ALC_ALL_DEVICES_SPECIFIER);
  if (!name) name = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
  return name ? name : "";
}

int AudioDevice::generation() { return state().generation; }

int AudioDevice::format16(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

unsigned AudioDevice::makeBuffer(const std::int16_t* samples, std::size_t sampleCount, int channels, int sampleRate) {
  if (!isOpen()) return 0;
  ALuint b = 0;
  alGenBuffers(1, &b);
  // The size is in bytes: 100 samples are 200.
  alBufferData(b, format16(channels), samples, static_cast<ALsizei>(sampleCount * sizeof(std::int16_t)), sampleRate);
  state().buffers.push_back(b);
  return b;
}

void AudioDevice::deleteBuffer(unsigned buffer) {
  auto& v = state().buffers;
  auto it = std::find(v.begin(), v.end(), buffer);
  // Numbers not in the list, such as those already deleted, are ignored.
  if (it == v.end()) return;
  v.erase(it);
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
}

}  // namespace roadvex::platform
