#pragma once
// A looping mover with a physics body: kinematic while it loops, it drops out of its loop under
// physics when something outside its collision layers hits it (all tweens of the game stop then).
#include <cstdint>

#include "platform/core/engine_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/contact_listener.hpp"
#include "presentation/looping_movement.hpp"

namespace Kelvaro::Roadvex {

class LoopingVehicle : public LoopingMovement, public roadvex::platform::ContactListener {
 public:
  roadvex::platform::Ref<roadvex::platform::Body> body;
  std::uint32_t collisionLayers = 0;  // a bit per physics layer

  void onContactEnter(const roadvex::platform::Contact& contact) override;

 protected:
  void onEnable() override;
};

}  // namespace Kelvaro::Roadvex
