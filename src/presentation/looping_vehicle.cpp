/*
 * Keeps the body kinematic while the inherited tweens move it, then hands it to physics on a
 * contact outside the layer mask.
 */
#include "presentation/looping_vehicle.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/ui/tween.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void LoopingVehicle::onEnable() {
  if (!body) body.reset(object().getComponent<Body>());
  if (Body* b = body.get()) b->setIsKinematic(true);
}

void LoopingVehicle::onContactEnter(const Contact& contact) {
  const int layer = contact.otherObject ? contact.otherObject->layer() : 0;
  // Layers in the mask are ignored: with a mask of 5, layers 0 and 2 return here and layer 1 ends
  // the loop. The range check keeps the shift valid.
  if (layer >= 0 && layer < 32 && (collisionLayers & (1u << layer)) != 0) return;
  Tweens::stopAll();
  if (Body* b = body.get()) b->setIsKinematic(false);
}

}  // namespace Kelvaro::Roadvex
