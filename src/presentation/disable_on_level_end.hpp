#pragma once
// Switches its object off when the level timer stops.
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class DisableOnLevelEnd : public roadvex::platform::Component {
 public:
  void DisableObject();

 protected:
  void onCreate() override;
  void onDestroy() override;
};

}  // namespace Kelvaro::Roadvex
