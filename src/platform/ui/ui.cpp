#include "platform/ui/ui.hpp"

#include <algorithm>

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

std::vector<Canvas*> rootCanvases(Engine& engine) {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::live(engine))
    if (c->isRootCanvas()) out.push_back(c);
  return out;
}

void place(Transform& t) {
  SceneObject& o = t.object();
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (UiRect* r = o.getComponent<UiRect>()) r->applyPlacement();
  for (LayoutGroup* g : o.getComponents<LayoutGroup>())
    if (g->enabled()) g->arrange();
  for (Transform* c : t.children()) place(*c);
}

struct Layer {
  int sortOrder;
  std::size_t sequence;
  std::vector<Graphic*> graphics;
};

void collect(Transform& t, std::vector<Layer>& layers, std::size_t current, bool isRoot) {
  SceneObject& o = t.object();
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (!isRoot)
    if (Canvas* c = o.getComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
      layers.push_back({c->sortOrder, layers.size(), {}});
      current = layers.size() - 1;
    }
  for (Graphic* g : o.getComponents<Graphic>())
    if (g->enabled()) layers[current].graphics.push_back(g);
  for (Transform* c : t.children()) collect(*c, layers, current, false);
}

}  // namespace

Canvas* Ui::createCanvas(Engine& engine, const std::string& name, Vec2 reference, float match, int sortOrder) {
  SceneObject* o = engine.createObject(name);
  o->addComponent<UiRect>();
  Canvas* c = o->addComponent<Canvas>();
  c->referenceResolution = reference;
  c->matchWidthOrHeight = match;
  c->sortOrder = sortOrder;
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
  t->rectTransform()->setOffsetMin({24, 12});
  t->rectTransform()->setOffsetMax({-24, -12});
  t->autoSize = true;
  t->minSize = 24;
  t->maxSize = 64;
  t->shadow = true;
  return b;
}

void Ui::updateLayout(Engine& engine) {
  const Vec2 screen = Device::screenSize();
  for (Canvas* c : rootCanvases(engine)) {
    if (!c->object().activeInHierarchy()) continue;
    c->applyScreen(screen);
    place(c->transform());
  }
}

void Ui::rebuildLayout(UiRect& rect) { place(rect.transform()); }

std::vector<Graphic*> Ui::drawOrder(Engine& engine) {
  std::vector<Layer> layers;
  for (Canvas* c : rootCanvases(engine)) {
    if (!c->object().activeInHierarchy()) continue;
    layers.push_back({c->sortOrder, layers.size(), {}});
    collect(c->transform(), layers, layers.size() - 1, true);
  }
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.sortOrder < b.sortOrder; });
  std::vector<Graphic*> out;
  for (Layer& l : layers) out.insert(out.end(), l.graphics.begin(), l.graphics.end());
  return out;
}

void Ui::buildMesh(Engine& engine, UiMesh& mesh) {
  mesh.clear();
  for (Graphic* g : drawOrder(engine)) {
    const float alpha = CanvasGroup::alphaFor(g->object());
    if (alpha <= 0) continue;
    const std::optional<Rect> clip = RectMask::clipFor(g->object());
    if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
    if (clip) mesh.setClip(true, clip->x, clip->y, clip->width, clip->height);
    else mesh.setClip(false);
    Engine::guard("interface drawing", [&] { g->populate(mesh, alpha); });
  }
}

std::optional<Vec2> Ui::findClickablePoint(Engine& engine, const std::string& name) {
  updateLayout(engine);
  std::optional<Vec2> fallback;
  for (Button* b : engine.findComponents<Button>()) {
    if (b->object().name() != name || !b->isInteractable()) continue;
    UiRect* r = b->object().getComponent<UiRect>();
    if (!r) continue;
    const Vec2 centre = r->worldCenter();
    const Vec2 window = Input::screenToWindow(centre);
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
  Input::advanceFrameOnce(Time::frameCount());
  Tweens::updateForFrame(Time::frameCount());
  Ui::updateLayout(engine_);
  EventSystem::process(engine_);
}

void UiSystem::onLateUpdate() { Ui::updateLayout(engine_); }

void UiSystem::onSceneLoaded(int) { EventSystem::reset(); }

}  // namespace roadvex::platform
