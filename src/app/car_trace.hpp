#pragma once
// Writes the cars' events to the --trace output: the enemy's health on every change, every car
// destroyed (with its type) and every traffic car respawned. Finds new cars at the start of each frame
// and listens on their event buses.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {
class Car;
}

namespace roadvex::app {

class CarTrace : public platform::EngineSystem {
 public:
  explicit CarTrace(platform::Engine& engine) : engine_(engine) {}
  void onFrameStart() override;

 private:
  void watch(Kelvaro::Roadvex::Car& car);

  platform::Engine& engine_;
  std::vector<platform::Ref<Kelvaro::Roadvex::Car>> watched_;
};

}  // namespace roadvex::app
