#include "camera/steering_link.hpp"

#include "vehicles/car_steering_handler.hpp"

namespace Kelvaro::Roadvex {

// The game's steering handlers are read directly (their Body and GetCurrentRoadForward are
// header-only), so the camera works without any wiring; tests put their own readers in place.
void SteeringLink::InstallDefault() { Install<CarSteeringHandler>(); }

}  // namespace Kelvaro::Roadvex
