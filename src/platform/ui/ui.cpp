/*
 * Builds widget trees, places them on the screen, works out the order graphics are drawn in and
 * fills a mesh from that order. In a frame, UiSystem steps input and tweens, lays out, dispatches
 * pointer events, and lays out once more in late update. Layout and draw order each remember the
 * state they were last worked out from, in a single slot, and do nothing more while it is
 * unchanged. The lists and caches are function statics without locks, so calls must come from one
 * thread.
 */
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>

#include "platform/core/device.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/rect_mask.hpp"
#include "platform/ui/tween.hpp"

namespace roadvex::platform {

namespace {

// Root canvases into a buffer shared by the frame's walks (none of them nests).
const std::vector<Canvas*>& rootCanvases(Engine& engine) {
  // The next call refills this buffer, so a caller must be done with the returned reference before
  // anything asks for the roots again.
  static std::vector<Canvas*> canvases;
  Canvas::live(engine, canvases);
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(), [](Canvas* c) { return !c->isRootCanvas(); }),
                 canvases.end());
  return canvases;
}

// Works from the top down: an object's own rectangle first, then its layout groups, which set up
// the children, then the children themselves. An inactive object cuts off its whole subtree, which
// keeps its old placement.
void place(Transform& t) {
  SceneObject& o = t.object();
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (UiRect* r = o.getComponent<UiRect>()) r->applyPlacement();
  for (LayoutGroup* g : o.getComponents<LayoutGroup>())
    if (g->enabled()) g->arrange();
  for (Transform* c : t.children()) place(*c);
}

// A graphic in drawing order: its layer's sort order, then the layer's place among the layers,
// then its own place in the walk.
struct Drawn {
  int sortOrder;
  // Both numbers come from counters that run across all the roots of one walk, so no two graphics
  // share a sequence.
  std::size_t layer, sequence;
  Graphic* graphic;
};

// The sort order and layer go down by value, while the layer counter is shared by reference. A
// nested canvas therefore changes only its own subtree, and its later siblings carry on in the
// parent's layer. With children A, N (a sorting canvas with the same sort order) and B in layer 0,
// N's graphics get layer 1 and are drawn above B, although B comes later in the hierarchy.
void collect(Transform& t, std::vector<Drawn>& out, int sortOrder, std::size_t& layers, std::size_t layer,
             bool isRoot) {
  SceneObject& o = t.object();
  if (!o.activeSelf() || o.isDestroyed()) return;
  // The caller has already given the root its sort order and layer; without this test a root with
  // overrideSorting set would take a second layer.
  if (!isRoot)
    if (Canvas* c = o.getComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
      sortOrder = c->sortOrder;
      layer = layers++;
    }
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->enabled()) out.push_back({sortOrder, layer, out.size(), g});
  for (Transform* c : t.children()) collect(*c, out, sortOrder, layers, layer, false);
}

// What the placement of widgets depends on beyond the hierarchy and the rectangles' setters: the
// screen, the root canvases' scaling fields, and the public fields that layout groups read (their
// own settings, their children's preferred sizes and positions).
class LayoutInputs {
 public:
  // Hashes the bits, not the value, so a NaN that stays the same does not force a layout on each
  // call.
  void add(float v) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
  void add(Vec2 v) { add(v.x), add(v.y); }
  void add(bool v) { add(static_cast<std::uint64_t>(v)); }
  void add(int v) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void add(const std::string& text) { add(static_cast<std::uint64_t>(std::hash<std::string>{}(text))); }
  // The multiplication after each xor makes the result depend on the order of the values, so they
  // must be added in the same order on each call.
  void add(std::uint64_t v) { hash_ = (hash_ ^ v) * 0x100000001b3ull; }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// A public field that placement reads but that is not added here can change without a new layout
// following, so a new setting of a group or canvas belongs in this list as well.
std::uint64_t layoutInputs(Engine& engine, const std::vector<Canvas*>& roots) {
  LayoutInputs in;
  in.add(Device::screenSize());
  for (const Canvas* c : roots) {
    in.add(c);
    in.add(static_cast<int>(c->scaleMode));
    in.add(c->referenceResolution);
    in.add(c->matchWidthOrHeight);
    in.add(static_cast<int>(c->screenMatch));
    in.add(c->constantScaleFactor);
  }
  for (LayoutGroup* g : engine.findComponents<LayoutGroup>()) {
    in.add(g);
    in.add(g->padding.left), in.add(g->padding.right), in.add(g->padding.top), in.add(g->padding.bottom);
    in.add(g->spacing);
    in.add(static_cast<int>(g->childAlignment));
    in.add(g->controlChildWidth), in.add(g->controlChildHeight);
    in.add(g->childForceExpandWidth), in.add(g->childForceExpandHeight);
    in.add(g->reverseArrangement);
    for (Transform* t : g->transform().children()) {
      const SceneObject& o = t->object();
      const Vec3 p = t->localPosition();
      in.add(Vec2{p.x, p.y});
      if (const LayoutElement* e = o.getComponent<LayoutElement>()) {
        in.add(e->ignoreLayout);
        in.add(Vec2{e->preferredWidth, e->preferredHeight});
      }
      if (const TextLabel* l = o.getComponent<TextLabel>()) {
        in.add(l->text);
        in.add(l->fontSize);
        in.add(l->richText);
      }
    }
  }
  return in.value();
}

// The inputs of the last layout of each engine.
struct LayoutState {
  // Null matches no engine, so the first call always lays out. Two engines used in turn replace
  // each other's state and lay out each time.
  const Engine* engine = nullptr;
  std::uint64_t hierarchy = 0, rects = 0, inputs = 0;
};

LayoutState& lastLayout() {
  static LayoutState state;
  return state;
}

void computeDrawOrder(Engine& engine, std::vector<Graphic*>& out) {
  static std::vector<Drawn> drawn;
  drawn.clear();
  std::size_t layers = 0;
  for (Canvas* c : rootCanvases(engine)) {
    // An inactive root takes no layer number; switching it on changes the hierarchy version, which
    // makes the order be worked out again.
    if (!c->object().activeInHierarchy()) continue;
    const std::size_t layer = layers++;
    collect(c->transform(), drawn, c->sortOrder, layers, layer, true);
  }
  // Every key is distinct, so this gives the order a stable sort by layer sort order would.
  std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
    // Two roots with sort order 0 get layers 0 and 1, so all of the first is drawn below the
    // second; giving the first sort order 1 puts it on top whatever its layer.
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    return a.layer != b.layer ? a.layer < b.layer : a.sequence < b.sequence;
  });
  out.clear();
  for (const Drawn& d : drawn) out.push_back(d.graphic);
}

// The canvas fields the draw order reads that are not behind setters.
struct CanvasSorting {
  const Canvas* canvas;
  int sortOrder;
  bool overrideSorting;
  bool operator==(const CanvasSorting&) const = default;
};

// Lists nested canvases as well as roots, since a nested one with overrideSorting also moves
// graphics in the order.
void canvasSorting(const Engine& engine, std::vector<CanvasSorting>& out) {
  static std::vector<Canvas*> live;
  Canvas::live(engine, live);
  out.clear();
  for (const Canvas* c : live) out.push_back({c, c->sortOrder, c->overrideSorting});
}

// The last draw order and what it was worked out from: the hierarchy (objects, their order and
// activity, their components and the components' enabled flags, all counted by
// SceneObject::hierarchyVersion) and the live canvases' sorting fields. Most frames change neither.
struct DrawOrderCache {
  const Engine* engine = nullptr;
  std::uint64_t hierarchy = 0;
  std::vector<CanvasSorting> canvases;
  // Raw pointers, good only for the hierarchy version stored beside them; drawOrder compares the
  // versions before it copies them out.
  std::vector<Graphic*> order;
};

DrawOrderCache& drawOrderCache() {
  static DrawOrderCache cache;
  return cache;
}

}  // namespace

Canvas* Ui::createCanvas(Engine& engine, const std::string& name, Vec2 reference, float match, int sortOrder) {
  SceneObject* o = engine.createObject(name);
  o->addComponent<UiRect>();
  Canvas* c = o->addComponent<Canvas>();
  c->referenceResolution = reference;
  c->matchWidthOrHeight = match;
  c->sortOrder = sortOrder;
  // Fits the canvas at once, after the fields the scaling reads are set, so its size is usable
  // before the first layout.
  c->applyScreen(Device::screenSize());
  return c;
}

UiRect* Ui::createWidget(const std::string& name, Transform& parent) {
  SceneObject* o = parent.object().engine().createObject(name, &parent);
  return o->addComponent<UiRect>();
}

Image* Ui::createImage(const std::string& name, Transform& parent, const std::string& sprite, Color color) {
  UiRect* r = createWidget(name, parent);
  Image* img = r->object().addComponent<Image>();
  img->setSprite(sprite);
  img->color = color;
  // A sprite with a border is drawn sliced; one without, or a sprite that was not found, leaves
  // the image type as it was.
  if (img->sprite && img->sprite->border != Vec4{}) img->type = ImageType::Sliced;
  return img;
}

TextLabel* Ui::createLabel(const std::string& name, Transform& parent, const std::string& text, float fontSize,
                           Color color) {
  UiRect* r = createWidget(name, parent);
  TextLabel* t = r->object().addComponent<TextLabel>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

Button* Ui::createButton(const std::string& name, Transform& parent, const std::string& label, Color color,
                         const std::string& sprite) {
  Image* img = createImage(name, parent, sprite, color);
  img->rectTransform()->setSizeDelta({560, 160});
  Button* b = img->object().addComponent<Button>();
  b->targetGraphic.reset(img);
  TextLabel* t = createLabel(name + "Label", img->transform(), label, 64);
  t->rectTransform()->stretchToParent();
  // The insets are set after the stretch and are measured from the parent's edges: on the 560 by
  // 160 button the label gets 512 by 136.
  t->rectTransform()->setOffsetMin({24, 12});
  t->rectTransform()->setOffsetMax({-24, -12});
  t->autoSize = true;
  t->minSize = 24;
  t->maxSize = 64;
  t->shadow = true;
  return b;
}

void Ui::updateLayout(Engine& engine) {
  const std::vector<Canvas*>& roots = rootCanvases(engine);
  // Taken before anything is placed. The two version counters cover the hierarchy and the
  // rectangle setters, and the hash covers the plain public fields.
  LayoutState now{&engine, SceneObject::hierarchyVersion(), UiRect::fieldsVersion(), layoutInputs(engine, roots)};
  LayoutState& last = lastLayout();
  if (now.engine == last.engine && now.hierarchy == last.hierarchy && now.rects == last.rects &&
      now.inputs == last.inputs)
    return;
  const Vec2 screen = Device::screenSize();
  for (Canvas* c : roots) {
    if (!c->object().activeInHierarchy()) continue;
    // The root must have its size before its widgets are placed, since they are laid out inside
    // it.
    c->applyScreen(screen);
    place(c->transform());
  }
  // Remembers the inputs as they were before: when this pass changed some (a layout group resizing
  // its children), the next call lays out again, until a pass changes nothing.
  last = now;
}

// Skips the comparison with the last layout and does not update it. Ancestors are not placed, so
// the parent's rectangle must already be current.
void Ui::rebuildLayout(UiRect& rect) { place(rect.transform()); }

std::vector<Graphic*> Ui::drawOrder(Engine& engine) {
  std::vector<Graphic*> out;
  drawOrder(engine, out);
  return out;
}

void Ui::drawOrder(Engine& engine, std::vector<Graphic*>& out) {
  DrawOrderCache& cache = drawOrderCache();
  static std::vector<CanvasSorting> sorting;
  canvasSorting(engine, sorting);
  if (cache.engine != &engine || cache.hierarchy != SceneObject::hierarchyVersion() || cache.canvases != sorting) {
    cache.engine = &engine;
    cache.hierarchy = SceneObject::hierarchyVersion();
    cache.canvases.assign(sorting.begin(), sorting.end());
    computeDrawOrder(engine, cache.order);
  }
  // A copy, so the caller's list stays as it is if the cache is rebuilt while the caller walks it.
  // Assigning reuses the buffer's capacity.
  out.assign(cache.order.begin(), cache.order.end());
}

void Ui::buildMesh(Engine& engine, UiMesh& mesh) {
  mesh.clear();
  static std::vector<Graphic*> order;
  drawOrder(engine, order);
  for (Graphic* g : order) {
    // Alpha and clip are looked up on each build and are not part of the cached order, so a fading
    // group or a moving mask does not cause a new sort.
    const float alpha = CanvasGroup::alphaFor(g->object());
    if (alpha <= 0) continue;
    const std::optional<Rect> clip = RectMask::clipFor(g->object());
    if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
    // The clip stays set in the mesh, so it is given for each graphic, including switching it off
    // after a clipped one.
    if (clip) mesh.setClip(true, clip->x, clip->y, clip->width, clip->height);
    else mesh.setClip(false);
    Engine::guard("interface drawing", [&] { g->populate(mesh, alpha); });
  }
}

std::optional<Vec2> Ui::findClickablePoint(Engine& engine, const std::string& name) {
  // The centres below are read from placed rectangles, so pending changes are laid out first.
  updateLayout(engine);
  std::optional<Vec2> fallback;
  for (Button* b : engine.findComponents<Button>()) {
    if (b->object().name() != name || !b->isInteractable()) continue;
    UiRect* r = b->object().getComponent<UiRect>();
    if (!r) continue;
    const Vec2 centre = r->worldCenter();
    const Vec2 window = Input::screenToWindow(centre);
    // The ray is cast in screen coordinates, while the result is in window pixels. If the first of
    // two buttons with this name is covered and the second is free, the second is returned; if
    // both are covered, the first is.
    if (EventSystem::handlerObject(EventSystem::raycast(engine, centre)) == &b->object()) return window;
    if (!fallback) fallback = window;
  }
  return fallback;
}

std::optional<Vec2> Ui::findClickablePoint(const std::string& name) {
  if (!Engine::exists()) return std::nullopt;
  return findClickablePoint(Engine::current(), name);
}

bool Ui::isPointerOverUi() { return Engine::exists() && EventSystem::isPointerOverUi(Engine::current()); }

void UiSystem::onFrameStart() {
  // The order matters: tweens move widgets before the layout, and pointer events are dispatched
  // last, against this frame's positions. The frame number keeps input and tweens from stepping
  // twice when another system also drives them.
  Input::advanceFrameOnce(Time::frameCount());
  Tweens::updateForFrame(Time::frameCount());
  Ui::updateLayout(engine_);
  EventSystem::process(engine_);
}

// Picks up what changed after the start of the frame; when nothing did, this costs only the
// comparison of inputs.
void UiSystem::onLateUpdate() { Ui::updateLayout(engine_); }

void UiSystem::onSceneLoaded(int) { EventSystem::reset(); }

}  // namespace roadvex::platform
