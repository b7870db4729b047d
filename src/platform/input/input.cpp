/*
 * Turns raw pointer, touch, key, text and controller events into a state that stays fixed for a
 * frame. The feed functions only append to a queue; advanceFrame clears the previous frame's edges
 * and replays the queue in order, and the query functions read the result. All of them share one
 * static State. InputSystem drives this at frame start, so an event fed later in a frame shows up
 * in the next one.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/core/device.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {
namespace {

enum class QueuedKind {
  PointerDown, PointerMove, PointerUp, PointerUpHere, KeyDown, KeyUp, Text, Axis, ButtonDown, ButtonUp
};

// One fed event. Positions stay in window pixels until the event is applied, so the conversion
// uses the screen size of that moment.
struct Queued {
  QueuedKind kind;
  Vec2 window;
  std::string text;  // key, button or axis name; typed text
  bool touch = false;
  float value = 0;   // axis value
};

// Named switches (keys, controller buttons): which are held, and which went down or up this frame.
struct Switches {
  std::set<std::string> held, down, up;
  void press(const std::string& name) {
    // Only a real change makes an edge: key repeat while held does not set down again. A press and
    // release within one frame leaves the name in both down and up, but not in held.
    if (held.insert(name).second) down.insert(name);
  }
  void release(const std::string& name) {
    if (held.erase(name) > 0) up.insert(name);
  }
  void clearEdges() {
    down.clear();
    up.clear();
  }
};

struct State {
  std::vector<Queued> queue;
  bool down = false, held = false, up = false;
  Vec2 position{};
  Vec2 delta{};
  std::vector<PointerEvent> events;
  Switches keys, buttons;
  std::map<std::string, float, std::less<>> axes;
  std::string text;
  // -1 stands for no frame applied yet.
  long lastFrame = -1;
  // The finger acting as the pointer, -1 for none. It changes when touches are fed, not when the
  // queue is applied.
  long primaryFinger = -1;
  // known: a pointer event with a position has been applied. touch: the latest such event came
  // from a finger.
  bool known = false, touch = false;
};

State& state() {
  static State s;
  return s;
}

// Names are lowered both when fed and when queried, which is what makes "Escape" and "escape" the
// same key.
std::string normalise(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// Flips y, so the same formula works in both directions: at a screen height of 1080, y = 100
// becomes 980 and 980 becomes 100.
Vec2 Input::windowToScreen(Vec2 p) { return {p.x, Device::screenSize().y - p.y}; }
Vec2 Input::screenToWindow(Vec2 p) { return {p.x, Device::screenSize().y - p.y}; }

bool Input::pointerDown() { return state().down; }
bool Input::pointerHeld() { return state().held; }
bool Input::pointerUp() { return state().up; }
Vec2 Input::pointerPosition() { return state().position; }
bool Input::pointerHovers() { return state().known && !state().touch; }
Vec2 Input::pointerDelta() { return state().delta; }
// Refers to the shared list, which the next advanceFrame clears and refills; copy it to keep
// events longer.
const std::vector<PointerEvent>& Input::pointerEventsThisFrame() { return state().events; }

bool Input::keyDown(std::string_view name) { return state().keys.down.count(normalise(name)) > 0; }
bool Input::keyHeld(std::string_view name) { return state().keys.held.count(normalise(name)) > 0; }
bool Input::keyUp(std::string_view name) { return state().keys.up.count(normalise(name)) > 0; }

float Input::axis(std::string_view name) {
  auto it = state().axes.find(normalise(name));
  return it == state().axes.end() ? 0.0f : it->second;
}
bool Input::buttonDown(std::string_view name) { return state().buttons.down.count(normalise(name)) > 0; }
bool Input::buttonHeld(std::string_view name) { return state().buttons.held.count(normalise(name)) > 0; }
bool Input::buttonUp(std::string_view name) { return state().buttons.up.count(normalise(name)) > 0; }
const std::string& Input::textThisFrame() { return state().text; }

void Input::feedPointerDown(float x, float y) { state().queue.push_back({QueuedKind::PointerDown, {x, y}, {}}); }
void Input::feedPointerMove(float x, float y) { state().queue.push_back({QueuedKind::PointerMove, {x, y}, {}}); }
void Input::feedPointerUp(float x, float y) { state().queue.push_back({QueuedKind::PointerUp, {x, y}, {}}); }
void Input::feedPointerUp() { state().queue.push_back({QueuedKind::PointerUpHere, {}, {}}); }
void Input::feedTouchDown(long finger, float x, float y) {
  // Other fingers are dropped here, before the queue, so the replay sees a single pointer. A
  // finger already down does not take over when the primary one lifts; the next new touch does.
  if (state().primaryFinger != -1) return;
  state().primaryFinger = finger;
  state().queue.push_back({QueuedKind::PointerDown, {x, y}, {}, true});
}
void Input::feedTouchMove(long finger, float x, float y) {
  if (finger == state().primaryFinger) state().queue.push_back({QueuedKind::PointerMove, {x, y}, {}, true});
}
void Input::feedTouchUp(long finger, float x, float y) {
  if (finger != state().primaryFinger) return;
  // Freed at once, so a new finger fed before the next frame can already become the pointer.
  state().primaryFinger = -1;
  state().queue.push_back({QueuedKind::PointerUp, {x, y}, {}, true});
}
void Input::feedKeyDown(std::string_view name) { state().queue.push_back({QueuedKind::KeyDown, {}, normalise(name)}); }
void Input::feedKeyUp(std::string_view name) { state().queue.push_back({QueuedKind::KeyUp, {}, normalise(name)}); }
void Input::feedText(std::string_view utf8) { state().queue.push_back({QueuedKind::Text, {}, std::string(utf8)}); }
void Input::feedAxis(std::string_view name, float value) {
  const float v = value != value ? 0.0f : std::clamp(value, -1.0f, 1.0f);  // NaN reads as centred
  state().queue.push_back({QueuedKind::Axis, {}, normalise(name), false, v});
}
void Input::feedButtonDown(std::string_view name) {
  state().queue.push_back({QueuedKind::ButtonDown, {}, normalise(name)});
}
void Input::feedButtonUp(std::string_view name) { state().queue.push_back({QueuedKind::ButtonUp, {}, normalise(name)}); }

void Input::advanceFrame() {
  State& s = state();
  s.down = s.up = false;
  s.events.clear();
  s.keys.clearEdges();
  s.buttons.clearEdges();
  s.text.clear();
  // Taken before the replay, so delta is the net movement: going from x = 10 to 30 and back to 25
  // in one frame gives 15.
  const Vec2 before = s.position;
  // Takes the queue over and hands the previous frame's (emptied) storage back to it.
  static std::vector<Queued> queue;
  queue.clear();
  queue.swap(s.queue);
  for (const Queued& q : queue) {
    // PointerUpHere is left out: it carries no position and says nothing about the kind of
    // pointer.
    if (q.kind == QueuedKind::PointerDown || q.kind == QueuedKind::PointerMove || q.kind == QueuedKind::PointerUp) {
      s.known = true;
      s.touch = q.touch;
    }
    switch (q.kind) {
      case QueuedKind::PointerDown:
        s.position = windowToScreen(q.window);
        // A second press without a release (a lost event) still counts as one press.
        if (!s.held) s.down = true;
        s.held = true;
        s.events.push_back({PointerEventKind::Down, s.position});
        break;
      case QueuedKind::PointerMove:
        s.position = windowToScreen(q.window);
        s.events.push_back({PointerEventKind::Move, s.position});
        break;
      case QueuedKind::PointerUp:
      case QueuedKind::PointerUpHere:
        if (q.kind == QueuedKind::PointerUp) s.position = windowToScreen(q.window);
        // A release without a press still moves the pointer but makes no edge or event. Clearing
        // held here lets a later press in the same frame count as a new one.
        if (s.held) {
          s.up = true;
          s.held = false;
          s.events.push_back({PointerEventKind::Up, s.position});
        }
        break;
      case QueuedKind::KeyDown: s.keys.press(q.text); break;
      case QueuedKind::KeyUp: s.keys.release(q.text); break;
      case QueuedKind::ButtonDown: s.buttons.press(q.text); break;
      case QueuedKind::ButtonUp: s.buttons.release(q.text); break;
      // Axes are not cleared between frames: a value holds until another is fed for the same name.
      case QueuedKind::Axis: s.axes[q.text] = q.value; break;
      case QueuedKind::Text:
        s.text += q.text;
        break;
    }
  }
  s.delta = s.position - before;
}

void Input::advanceFrameOnce(long frameNumber) {
  // Compares for equality only, so a frame number lower than the last one still advances.
  if (state().lastFrame == frameNumber) return;
  state().lastFrame = frameNumber;
  advanceFrame();
}

// This also forgets the primary finger and the last frame number: later moves of a finger still
// down are ignored, and the same frame can be advanced again.
void Input::reset() { state() = State{}; }

void InputSystem::onFrameStart() { Input::advanceFrameOnce(Time::frameCount()); }

}  // namespace roadvex::platform
