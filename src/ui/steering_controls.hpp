#pragma once
// The player's steering controls beside the drag: the Left/Right arrows and A/D, and the left stick
// of a game controller. Read by the player's car and by the in-game hint that waits for steering.
namespace Kelvaro::Roadvex::SteeringControls {

// Share of the stick's travel around the centre that reads as no deflection (worn sticks drift).
inline constexpr float kStickDeadZone = 0.2f;

// -1 while only a left key is held, +1 while only a right key is held, else 0.
int KeyDirection();
// The stick's sideways deflection beyond the dead zone, rescaled to [-1, 1] (0 inside it).
float StickDeflection();
// Whether any of these controls steers this frame.
bool Steering();

}  // namespace Kelvaro::Roadvex::SteeringControls
