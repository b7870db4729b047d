/*
 * Copies the target's position each frame; without a live target the object stays put.
 */
#include "camera/follow_script.hpp"

#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

void FollowScript::onUpdate() {
  if (auto* t = target.get()) transform().setPosition(t->position());
}

}  // namespace Kelvaro::Roadvex
