#pragma once
// A component that also derives from ContactListener hears the contacts of its object: of the
// body on that object (all colliders the body collects) or of the object's own static collider.
#include "platform/physics/physics_types.hpp"

namespace roadvex::platform {

class ContactListener {
 public:
  virtual ~ContactListener() = default;
  // Two solid colliders started touching; `contact` describes the other side.
  virtual void onContactEnter(const Contact& /*contact*/) {}
  // Still touching after a further step.
  virtual void onContactStay(const Contact& /*contact*/) {}
  // No longer touching (not sent when one side is disabled or destroyed).
  virtual void onContactExit(const Contact& /*contact*/) {}
  // Once per entry of a collider into a trigger (both sides hear it; `other` is the other collider).
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
};

}  // namespace roadvex::platform
