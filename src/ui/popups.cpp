/*
 * Builds the one popup canvas and carries each popup from creation to destruction. SetupManager
 * finds or makes the canvas, and MakeCopy and onCreate then place popups under it. Show starts the
 * fade routines; Hide starts one with Close as its final callback. The PopupCanvas template must
 * be registered before the first SetupManager, and Setup must have run before a popup is made.
 */
#include "ui/popups.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/ui.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void PopupCanvas::Setup() {
  engine().keepAcrossSceneLoads(&object());
  _instance.reset(this);
  Canvas.reset(object().getComponent<UiRect>());
}

void PopupCanvas::onDestroy() {
  // Only the registered canvas clears the reference, so destroying another one leaves the current
  // one reachable.
  if (_instance.get() == this) _instance.reset();
}

void PopupCanvas::RegisterTemplate() {
  Resources::registerTemplate(kResourcePath, [](Engine& engine, Transform* parent) -> SceneObject* {
    // The qualified name is needed because plain Canvas here would find the member
    // PopupCanvas::Canvas.
    roadvex::platform::Canvas* canvas = Ui::createCanvas(engine, "PopupCanvas", {1080, 1920}, 0, 10);
    if (parent) canvas->object().transform().setParent(parent, false);
    canvas->object().addComponent<PopupCanvas>();
    return &canvas->object();
  });
}

void PopupManager::SetupManager() {
  SingletonManager<PopupManager>::SetupManager();
  // A duplicate manager stops here, so it neither makes nor adopts a canvas.
  if (Instance() != this) return;
  // The canvas outlives scene loads; a later scene's manager takes the one already there.
  if (PopupCanvas* existing = PopupCanvas::Instance()) {
    popupCanvas.reset(existing);
    return;
  }
  // A root object, so that keeping it across scene loads does not keep the managers too.
  SceneObject* copy = Resources::instantiate(PopupCanvas::kResourcePath, nullptr);
  if (!copy) throw Failure("There is no template \"{0}\"", PopupCanvas::kResourcePath);
  PopupCanvas* canvas = copy->getComponent<PopupCanvas>();
  if (!canvas) throw Failure("Template \"{0}\" has no PopupCanvas", PopupCanvas::kResourcePath);
  popupCanvas.reset(canvas);
  // Fills the static instance and the Canvas rectangle; without it MakeCopy would throw.
  canvas->Setup();
}

void PopupBase::onCreate() {
  PopupCanvas* canvas = PopupCanvas::Instance();
  if (!canvas || !canvas->Canvas) {
    engine().destroy(&object());
    return;
  }
  // Copies from MakeCopy already have this parent, so only popups created elsewhere are moved.
  if (transform().parent() != &canvas->Canvas->transform()) transform().setParent(&canvas->Canvas->transform(), false);
}

SceneObject* PopupBase::MakeCopy() {
  PopupCanvas* canvas = PopupCanvas::Instance();
  if (!canvas || !canvas->Canvas) throw Failure("There's no PopupCanvas in the scene");
  SceneObject* copy = Resources::instantiate(templatePath, &canvas->Canvas->transform());
  if (!copy) throw Failure("There is no popup template \"{0}\"", templatePath);
  copy->setActive(true);
  return copy;
}

void PopupBase::Show() {
  if (SceneObject* c = container.get()) c->setActive(true);
  if (LayoutGroup* l = layout.get()) l->setEnabled(true);
  if (fade) startRoutine(BackdropFade(1, {}));
  if (canvasGroup) startRoutine(GroupFade(1, {}));
  active = true;
}

void PopupBase::Hide() {
  if (LayoutGroup* l = layout.get()) l->setEnabled(false);
  active = false;
  // The fade outlasts this call, so the callback holds a Ref and skips Close if the popup no
  // longer resolves.
  Ref<PopupBase> self(this);
  auto close = [self] {
    if (PopupBase* p = self.get()) p->Close();
  };
  // Only one fade gets the callback, the backdrop first, so a Hide leads to a single Close even
  // when both images are set.
  if (fade)
    startRoutine(BackdropFade(0, close));
  else if (canvasGroup)
    startRoutine(GroupFade(0, close));
  else
    Close();
}

void PopupBase::Close() {
  // Runs before the destroy request, so the handler can still use the popup.
  if (OnHide) OnHide();
  engine().destroy(&object());
  if (SceneObject* c = container.get()) c->setActive(false);
}

Routine PopupBase::BackdropFade(float target, std::function<void()> done) {
  float elapsed = 0;
  if (Image* f = fade.get()) f->color.a = 0;
  while (elapsed < duration) {
    const float u = elapsed / duration - 1;
    // Quintic ease-out: with target 1 and duration 0.5, elapsed 0.25 gives u = -0.5 and alpha
    // 0.96875.
    if (Image* f = fade.get()) f->color.a = 0 + (u * u * u * u * u + 1) * (target - 0);
    co_await WaitEndOfFrame{};
    // Capping at duration ends the loop exactly there. A duration of 0 skips the loop, so nothing
    // is divided by zero.
    elapsed = std::min(duration, elapsed + Time::deltaTime());
  }
  if (Image* f = fade.get()) f->color.a = target;
  active = true;
  if (done) done();
}

Routine PopupBase::GroupFade(float target, std::function<void()> done) {
  const float start = target >= 1 ? 0.0f : 1.0f;
  float elapsed = 0;
  while (elapsed < duration) {
    const float t = elapsed / duration;
    // Fading out uses a cubic ease-out and fading in is linear: halfway through, alpha is 0.125 on
    // the way out and 0.5 on the way in.
    const float fraction = target == 0 ? (t - 1) * (t - 1) * (t - 1) + 1 : std::clamp(t, 0.0f, 1.0f);
    if (CanvasGroup* g = canvasGroup.get()) g->alpha = start + fraction * (target - start);
    co_await WaitEndOfFrame{};
    elapsed = std::min(duration, elapsed + Time::deltaTime());
  }
  if (done) done();
  if (CanvasGroup* g = canvasGroup.get()) g->alpha = target;
  active = true;
}

}  // namespace Kelvaro::Roadvex
