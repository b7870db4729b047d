#pragma once
// Moves its object onto a target's position every frame.
#include "camera/node_ref.hpp"
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class FollowScript : public roadvex::platform::Component {
 public:
  // Set on the component.
  NodeRef target;

 protected:
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
