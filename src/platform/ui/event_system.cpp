/*
 * Hit-tests pointer events against the drawn widgets and sends them to handler components. For
 * each event, process finds or recalls a target object and passes the event on through send. A
 * press fixes its target until release, so moves and the release go to that object wherever the
 * pointer is. The press state and the hovered object are shared by the whole process, and reset
 * clears both.
 */
#include "platform/ui/event_system.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/core/scratch_list.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/rect_mask.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/ui.hpp"

namespace roadvex::platform {

float EventSystem::dragThreshold = 10;

namespace {

struct PressState {
  Ref<SceneObject> target;
  bool active = false;
  bool dragging = false;
  Vec2 pressPosition;
  Vec2 last;
};

PressState& press() {
  static PressState p;
  return p;
}

Ref<SceneObject>& hovered() {
  static Ref<SceneObject> h;
  return h;
}

// Disabled or inactive handlers do not count, so a hit can pass through their object to a parent
// that has a live one.
bool isHandler(Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled() && componentAs<PointerHandler>(&c); }

bool hasHandlers(const SceneObject& o) {
  for (auto& c : o.components())
    if (isHandler(*c)) return true;
  return false;
}

// The handlers are gathered before any is called (a handler may change the object's components).
template <class F>
void send(SceneObject* o, const char* where, F f) {
  if (!o) return;
  static std::vector<PointerHandler*> buffer;
  ScratchList<PointerHandler*> handlers(buffer);
  for (auto& c : o->components())
    if (isHandler(*c)) handlers.push_back(componentAs<PointerHandler>(c.get()));
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    PointerHandler* h = handlers[i];
    Engine::guard(where, [&] { f(*h); });
  }
}

// The top-most widget at a screen point that passes `accept`, walking the draw order top down.
template <class Accept>
Graphic* topmost(Engine& engine, Vec2 screen, Accept accept) {
  static std::vector<Graphic*> order;
  Ui::drawOrder(engine, order);
  // The draw order runs from bottom to top, so the reverse walk meets the top widget first. A
  // widget that fails one of the tests below lets the pointer through to those beneath it.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    UiRect* r = g->rectTransform();
    if (!r || !r->containsScreenPoint(screen)) continue;
    if (!CanvasGroup::blocksRaycastsFor(g->object())) continue;
    if (auto clip = RectMask::clipFor(g->object()); clip && !clip->contains(screen)) continue;
    if (accept(g)) return g;
  }
  return nullptr;
}

}  // namespace

std::vector<Graphic*> EventSystem::raycastAll(Engine& engine, Vec2 screen) {
  std::vector<Graphic*> hits;
  // Refusing each hit makes topmost go on to the end, which collects them all in top-first order.
  topmost(engine, screen, [&hits](Graphic* g) {
    hits.push_back(g);
    return false;
  });
  return hits;
}

Graphic* EventSystem::raycast(Engine& engine, Vec2 screen) {
  return topmost(engine, screen, [](Graphic*) { return true; });
}

SceneObject* EventSystem::handlerObject(Graphic* hit) {
  if (!hit) return nullptr;
  for (Transform* t = &hit->transform(); t; t = t->parent())
    if (hasHandlers(t->object())) return &t->object();
  return nullptr;
}

bool EventSystem::isPointerOverUi(Engine& engine, Vec2 screen) { return raycast(engine, screen) != nullptr; }
bool EventSystem::isPointerOverUi(Engine& engine) { return isPointerOverUi(engine, Input::pointerPosition()); }

SceneObject* EventSystem::pressedObject() { return press().active ? press().target.get() : nullptr; }

SceneObject* EventSystem::hoveredObject() { return hovered().get(); }

void EventSystem::reset() {
  press() = PressState{};
  hovered().reset();
}

void EventSystem::process(Engine& engine) {
  PressState& p = press();
  for (const PointerEvent& e : Input::pointerEventsThisFrame()) {
    PointerData data;
    data.position = e.position;
    // These values describe the state before this event; the cases below correct them where the
    // event itself changes it.
    data.pressPosition = p.pressPosition;
    data.delta = e.position - p.last;
    data.dragging = p.dragging;
    switch (e.kind) {
      case PointerEventKind::Down: {
        Graphic* hit = raycast(engine, e.position);
        SceneObject* target = handlerObject(hit);
        // A press anywhere but on the focused field's own object ends text entry, before the new
        // target hears of the press.
        if (TextInput* field = TextInput::focusedField(); field && (!target || &field->object() != target))
          field->deactivate();
        // The new press is stored before the handlers run, so pressedObject() already names the
        // target inside onPointerDown.
        p = PressState{};
        p.active = true;
        p.target.reset(target);
        p.pressPosition = p.last = e.position;
        data.pressPosition = e.position;
        data.delta = {};
        send(target, "pointer down", [&](PointerHandler& h) { h.onPointerDown(data); });
        break;
      }
      case PointerEventKind::Move: {
        if (!p.active) {
          p.last = e.position;
          break;
        }
        SceneObject* target = p.target.get();
        // The distance is measured from the press point, not from the last event. With a threshold
        // of 10, a press at (100, 100) becomes a drag at (106, 108), which is exactly 10 away.
        if (!p.dragging && Vec2::distance(e.position, p.pressPosition) >= dragThreshold) {
          p.dragging = true;
          data.dragging = true;
          send(target, "begin drag", [&](PointerHandler& h) { h.onBeginDrag(data); });
        }
        // The move that begins a drag also sends a first onDrag, right after onBeginDrag.
        if (p.dragging && e.position != p.last) send(target, "drag", [&](PointerHandler& h) { h.onDrag(data); });
        p.last = e.position;
        break;
      }
      case PointerEventKind::Up: {
        if (!p.active) break;
        SceneObject* target = p.target.get();
        // Handlers hear of the release first, then the end of a drag, then the click. The click
        // test casts again after those calls, so it sees the interface as they left it. A drag
        // that ends over its own target still clicks.
        send(target, "pointer up", [&](PointerHandler& h) { h.onPointerUp(data); });
        if (p.dragging) send(target, "end drag", [&](PointerHandler& h) { h.onEndDrag(data); });
        if (target && handlerObject(raycast(engine, e.position)) == target)
          send(target, "pointer click", [&](PointerHandler& h) { h.onPointerClick(data); });
        p = PressState{};
        p.last = e.position;
        break;
      }
    }
  }
  // Hover is worked out once, after all events, so it reflects what their handlers changed. It is
  // null when the pointer does not hover.
  hovered().reset(Input::pointerHovers() ? handlerObject(raycast(engine, Input::pointerPosition())) : nullptr);
}

}  // namespace roadvex::platform
