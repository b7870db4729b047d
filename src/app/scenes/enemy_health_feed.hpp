#pragma once
// Feeds the enemy car's health to the in-game health bar: the bar shows each new enemy's health at
// once and takes a hit on every change of it. Lives on the bar, so it looks for the enemy only
// while the in-game screen shows.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "presentation/damage_script.hpp"

namespace Kelvaro::Roadvex {
class Car;
}

namespace roadvex::app {

class EnemyHealthFeed : public platform::Component {
 public:
  platform::Ref<Kelvaro::Roadvex::DamageScript> bar;

 protected:
  void onUpdate() override;

 private:
  platform::Ref<Kelvaro::Roadvex::Car> enemy_;
  float shown_ = 0;
  float searchWait_ = 0;
};

}  // namespace roadvex::app
