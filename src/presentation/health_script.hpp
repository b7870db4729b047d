#pragma once
// The row of hearts that shows the player's lives (a float: a heart can be partly filled).
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "presentation/heart_script.hpp"

namespace Kelvaro::Roadvex {

class HealthScript : public roadvex::platform::Component {
 public:
  std::vector<roadvex::platform::Ref<HeartScript>> hearts;
  float lives = 0;

  void ChangeLives();

 protected:
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
};

}  // namespace Kelvaro::Roadvex
