#pragma once
// A short rumble on a game controller or haptic device, where the machine has one. Without a
// window (headless) or without such a device it does nothing, quietly.
namespace roadvex::platform {

class Rumble {
 public:
  // strength 0..1, for `milliseconds`. Opens the device on first use.
  static void play(float strength, int milliseconds);
  // True once a device that can rumble was found.
  static bool available();
  static void close();
};

}  // namespace roadvex::platform
