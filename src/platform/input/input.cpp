#include "platform/input/input.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/core/device.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {
namespace {

enum class QueuedKind { PointerDown, PointerMove, PointerUp, PointerUpHere, KeyDown, KeyUp, Text };

struct Queued {
  QueuedKind kind;
  Vec2 window;
  std::string text;
  bool touch = false;
};

struct State {
  std::vector<Queued> queue;
  bool down = false, held = false, up = false;
  Vec2 position{};
  Vec2 delta{};
  std::vector<PointerEvent> events;
  std::set<std::string> keysHeld, keysDown, keysUp;
  std::string text;
  long lastFrame = -1;
  long primaryFinger = -1;
  bool known = false, touch = false;
};

State& state() {
  static State s;
  return s;
}

std::string normalise(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

Vec2 Input::windowToScreen(Vec2 p) { return {p.x, Device::screenSize().y - p.y}; }
Vec2 Input::screenToWindow(Vec2 p) { return {p.x, Device::screenSize().y - p.y}; }

bool Input::pointerDown() { return state().down; }
bool Input::pointerHeld() { return state().held; }
bool Input::pointerUp() { return state().up; }
Vec2 Input::pointerPosition() { return state().position; }
bool Input::pointerHovers() { return state().known && !state().touch; }
Vec2 Input::pointerDelta() { return state().delta; }
const std::vector<PointerEvent>& Input::pointerEventsThisFrame() { return state().events; }

bool Input::keyDown(std::string_view name) { return state().keysDown.count(normalise(name)) > 0; }
bool Input::keyHeld(std::string_view name) { return state().keysHeld.count(normalise(name)) > 0; }
bool Input::keyUp(std::string_view name) { return state().keysUp.count(normalise(name)) > 0; }
const std::string& Input::textThisFrame() { return state().text; }

void Input::feedPointerDown(float x, float y) { state().queue.push_back({QueuedKind::PointerDown, {x, y}, {}}); }
void Input::feedPointerMove(float x, float y) { state().queue.push_back({QueuedKind::PointerMove, {x, y}, {}}); }
void Input::feedPointerUp(float x, float y) { state().queue.push_back({QueuedKind::PointerUp, {x, y}, {}}); }
void Input::feedPointerUp() { state().queue.push_back({QueuedKind::PointerUpHere, {}, {}}); }
void Input::feedTouchDown(long finger, float x, float y) {
  if (state().primaryFinger != -1) return;
  state().primaryFinger = finger;
  state().queue.push_back({QueuedKind::PointerDown, {x, y}, {}, true});
}
void Input::feedTouchMove(long finger, float x, float y) {
  if (finger == state().primaryFinger) state().queue.push_back({QueuedKind::PointerMove, {x, y}, {}, true});
}
void Input::feedTouchUp(long finger, float x, float y) {
  if (finger != state().primaryFinger) return;
  state().primaryFinger = -1;
  state().queue.push_back({QueuedKind::PointerUp, {x, y}, {}, true});
}
void Input::feedKeyDown(std::string_view name) { state().queue.push_back({QueuedKind::KeyDown, {}, normalise(name)}); }
void Input::feedKeyUp(std::string_view name) { state().queue.push_back({QueuedKind::KeyUp, {}, normalise(name)}); }
void Input::feedText(std::string_view utf8) { state().queue.push_back({QueuedKind::Text, {}, std::string(utf8)}); }

void Input::advanceFrame() {
  State& s = state();
  s.down = s.up = false;
  s.events.clear();
  s.keysDown.clear();
  s.keysUp.clear();
  s.text.clear();
  const Vec2 before = s.position;
  std::vector<Queued> queue;
  queue.swap(s.queue);
  for (const Queued& q : queue) {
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
        if (s.held) {
          s.up = true;
          s.held = false;
          s.events.push_back({PointerEventKind::Up, s.position});
        }
        break;
      case QueuedKind::KeyDown:
        if (s.keysHeld.insert(q.text).second) s.keysDown.insert(q.text);
        break;
      case QueuedKind::KeyUp:
        if (s.keysHeld.erase(q.text) > 0) s.keysUp.insert(q.text);
        break;
      case QueuedKind::Text:
        s.text += q.text;
        break;
    }
  }
  s.delta = s.position - before;
}

void Input::advanceFrameOnce(long frameNumber) {
  if (state().lastFrame == frameNumber) return;
  state().lastFrame = frameNumber;
  advanceFrame();
}

void Input::reset() { state() = State{}; }

void InputSystem::onFrameStart() { Input::advanceFrameOnce(Time::frameCount()); }

}  // namespace roadvex::platform
