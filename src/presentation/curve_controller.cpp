/*
 * Copies the bend settings into shader globals once per frame, under names that onStart() fills in
 * before the first late update.
 */
#include "presentation/curve_controller.hpp"

#include "platform/render/shader_globals.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void CurveController::onStart() {
  bendAmountId_ = "_BendAmount";
  bendOriginId_ = "_BendOrigin";
  bendFalloffId_ = "_BendFalloff";
  powerId_ = "_Power";
  centerId_ = "_Center";
}

void CurveController::onLateUpdate() {
  bendAmount = {x, y, z};
  ShaderGlobals::setVector(bendAmountId_, Vec4{x, y, z, 0});
  ShaderGlobals::setVector(bendOriginId_, transform().position());
  // Without a centre object the bend is centred on this object, the same point as its origin.
  ShaderGlobals::setVector(centerId_, center ? center->position() : transform().position());
  ShaderGlobals::setFloat(bendFalloffId_, falloff);
  ShaderGlobals::setFloat(powerId_, power);
}

}  // namespace Kelvaro::Roadvex
