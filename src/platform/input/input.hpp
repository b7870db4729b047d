#pragma once
// Player input: one primary pointer (mouse or first touch), the keyboard and game controllers.
//
// The application (or a test script) feeds raw events in WINDOW pixels with the origin at the top
// left; the game reads SCREEN pixels with the origin at the bottom left, converted with the screen
// size of the Device. Fed events are queued and take effect when the frame advances, so that
// "went down this frame" and "went up this frame" hold for exactly one frame each.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

enum class PointerEventKind { Down, Move, Up };

// One pointer event as applied in this frame, in screen pixels (origin bottom-left).
struct PointerEvent {
  PointerEventKind kind;
  Vec2 position;
};

class Input {
 public:
  // ---- primary pointer, screen pixels with the origin at the bottom left
  static bool pointerDown();   // pressed during this frame
  static bool pointerHeld();   // pressed at the end of this frame's events
  static bool pointerUp();     // released during this frame
  static Vec2 pointerPosition();
  // A mouse pointer that has reported a position: it can hover over widgets (a finger cannot).
  static bool pointerHovers();
  // Movement of the pointer over this frame.
  static Vec2 pointerDelta();
  // The pointer events of this frame in the order they happened (a tap can be down and up).
  static const std::vector<PointerEvent>& pointerEventsThisFrame();

  // ---- keyboard; names are case-insensitive ("t", "Escape", "Return", "Left Shift")
  static bool keyDown(std::string_view name);
  static bool keyHeld(std::string_view name);
  static bool keyUp(std::string_view name);
  // Text typed this frame (UTF-8), for text fields.
  static const std::string& textThisFrame();

  // ---- game controllers, all connected ones together; names are case-insensitive.
  // Axes ("LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight") in [-1, 1], +x to
  // the right and +y down; 0 when no controller reports the axis.
  static float axis(std::string_view name);
  // Buttons ("A", "B", "X", "Y", "Start", "Back", "DpLeft", ...).
  static bool buttonDown(std::string_view name);
  static bool buttonHeld(std::string_view name);
  static bool buttonUp(std::string_view name);

  // ---- feeding, window pixels with the origin at the top left
  static void feedPointerDown(float x, float y);
  static void feedPointerMove(float x, float y);
  static void feedPointerUp(float x, float y);
  // Release where the pointer last was.
  static void feedPointerUp();
  // Touches: the first finger down becomes the primary pointer until it lifts; other fingers are
  // ignored. Window pixels, origin top-left.
  static void feedTouchDown(long finger, float x, float y);
  static void feedTouchMove(long finger, float x, float y);
  static void feedTouchUp(long finger, float x, float y);
  static void feedKeyDown(std::string_view name);
  static void feedKeyUp(std::string_view name);
  static void feedText(std::string_view utf8);
  // Controller values are clamped to [-1, 1].
  static void feedAxis(std::string_view name, float value);
  static void feedButtonDown(std::string_view name);
  static void feedButtonUp(std::string_view name);

  // Applies the queued events: clears last frame's edges first. Call once per frame.
  static void advanceFrame();
  // advanceFrame unless it already ran for this frame number (lets several systems ask safely).
  static void advanceFrameOnce(long frameNumber);
  // Forgets every state and queued event.
  static void reset();

  static Vec2 windowToScreen(Vec2 windowPixel);
  static Vec2 screenToWindow(Vec2 screenPixel);
};

// Advances the input at the start of every frame.
class InputSystem : public EngineSystem {
 public:
  void onFrameStart() override;
};

}  // namespace roadvex::platform
