#pragma once
// Pointer dispatch for the interface: hit tests top-most first (canvas sort order, then hierarchy
// order, later siblings on top), honouring raycast targets and canvas groups; presses, drags,
// releases and clicks (a press and a release on the same object) go to the PointerHandler
// components of the first object, from the hit widget upwards, that has any.
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/graphic.hpp"

namespace roadvex::platform {

class EventSystem {
 public:
  // Pixels the pointer must travel while pressed before a drag begins.
  static float dragThreshold;

  // Handles this frame's pointer events (Input::pointerEventsThisFrame).
  static void process(Engine& engine);
  // The top-most widget catching the pointer at a screen point, or nullptr.
  static Graphic* raycast(Engine& engine, Vec2 screen);
  // Every widget catching the pointer there, top-most first.
  static std::vector<Graphic*> raycastAll(Engine& engine, Vec2 screen);
  // The object whose handlers a hit on this widget reaches, or nullptr.
  static SceneObject* handlerObject(Graphic* hit);
  static bool isPointerOverUi(Engine& engine);
  static bool isPointerOverUi(Engine& engine, Vec2 screen);
  // The object with handlers under a hovering mouse pointer (updated by process), or nullptr.
  static SceneObject* hoveredObject();
  // The object the current press went to, if a press is going on.
  static SceneObject* pressedObject();
  // Forgets a press in progress (scene changes, tests).
  static void reset();
};

}  // namespace roadvex::platform
