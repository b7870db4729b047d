#pragma once
// The audio output: one OpenAL Soft device and context for the run. When no device opens (headless
// runs, machines without audio) everything keeps working on the null back end: sources keep their
// playback state from the clip length, and nothing is heard.
#include <cstdint>
#include <string>
#include <vector>

namespace roadvex::platform {

class AudioDevice {
 public:
  // Opens the default output device. Returns false (and stays on the null back end) when none opens.
  static bool open();
  // Deletes every buffer made on the device, then closes it.
  static void close();
  static bool isOpen();
  // The output device's name ("" on the null back end).
  static std::string deviceName();
  // Rises with every open, so objects made on an earlier device know to make theirs again.
  static int generation();

  // Buffers made through these are deleted at close.
  static unsigned makeBuffer(const std::int16_t* samples, std::size_t sampleCount, int channels, int sampleRate);
  static void deleteBuffer(unsigned buffer);
  // Format code of 16-bit frames with this many channels (1 or 2).
  static int format16(int channels);
};

}  // namespace roadvex::platform
