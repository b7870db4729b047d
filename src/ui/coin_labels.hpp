#pragma once
// Labels that follow the player's coin balance and the coins collected in the level.
#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/text_label.hpp"

namespace Kelvaro::Roadvex {

class CoinLabelScript : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::TextLabel> label;
  void UpdateLabel();

 protected:
  void onStart() override;
  void onDestroy() override;

 private:
  bool subscribed_ = false;
};

// Shows the coins collected in the level; the label bounces when the count is above `coins`.
class CollectedCoinLabelScript : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::TextLabel> label;
  std::int32_t coins = 0;
  void UpdateLabel();
  roadvex::platform::Routine Bounce();

 protected:
  void onStart() override;
  void onDestroy() override;

 private:
  bool subscribed_ = false;
  roadvex::platform::RoutineId bounce_ = 0;
};

}  // namespace Kelvaro::Roadvex
