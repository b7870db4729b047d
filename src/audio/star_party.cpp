/*
 * Fires a burst of stars from one rectangle. Show plays the sound, then has particlePrefab build
 * the stars under this transform and starts each through StarParticle::Init with its index, the
 * canvas scale and the speed. onEnable can first move the object to where its world position
 * appears on the canvas.
 */
#include "audio/star_party.hpp"

#include "audio/star_particle.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui.hpp"
#include "ui/settings_screen.hpp"
#include "ui/ui_canvas_script.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
UiRect* canvasRect() {
  UICanvasScript* canvas = UICanvasScript::instance();
  return canvas ? canvas->canvasTransform.get() : nullptr;
}
}  // namespace

void StarParty::onEnable() {
  if (moveOnEnable) {
    UiRect* c = canvasRect();
    Camera* camera = Camera::main();
    UiRect* own = object().getComponent<UiRect>();
    if (c && camera && own) {
      Vec3 v = camera->worldToViewportPoint(transform().position());
      Vec2 cs = c->size();
      // Viewport coordinates run from 0 to 1, so subtracting the pivot and multiplying by the size
      // gives canvas units: 0.75 on a 540-wide canvas with pivot 0.5 becomes 135.
      own->setAnchoredPosition({(v.x - c->pivot().x) * cs.x, (v.y - c->pivot().y) * cs.y});
      Vec3 p = transform().localPosition();
      transform().setLocalPosition({p.x, p.y, -1});
    }
  }
  // Runs after the move, because the stars are built under this transform.
  if (playOnEnable) Show();
}

void StarParty::Show(float newSize) {
  transform().setLocalScale({newSize, newSize, newSize});
  // The size is kept, so later plain Show calls reuse it as a speed factor.
  size = newSize;
  Show();
}

void StarParty::Show() {
  if (!ZelGameManager::Instance()) return;
  SettingsScreen* settings = SettingsScreen::Instance();
  // Without a settings screen the burst stays silent.
  if (settings && settings->SoundOn())
    if (AudioSource* s = audioSource.get()) s->play();
  UiRect* rect = partyTRN.get();
  if (!rect || !particlePrefab) return;
  UiRect* c = canvasRect();
  const float s = c ? c->transform().lossyScale().x : 1.0f;
  for (int i = 0; i < amount; ++i) {
    SceneObject* copy = particlePrefab(transform());
    if (!copy) continue;
    copy->setActive(true);
    // Size 2 with maxSpeed 1 passes a speed of 2.
    if (auto* particle = copy->getComponent<StarParticle>()) particle->Init(*rect, i, amount, s, size * maxSpeed);
  }
}

SceneObject* StarParty::DefaultStar(Transform& parent) {
  UiRect* root = Ui::createWidget("StarParticle", parent);
  root->setSizeDelta({0, 0});
  Image* tail = Ui::createImage("Tail", root->transform(), "glow", Color::hex(0xFFF3B0, 0.55f));
  tail->raycastTarget = false;
  // Pivot at the star; the particle turns the tail's up axis against the motion, so it trails.
  tail->rectTransform()->setPivot({0.5f, 0.0f});
  tail->rectTransform()->setSizeDelta({26, 60});
  Image* star = Ui::createImage("Star", root->transform(), "star", Color::hex(0xFFD23F));
  star->raycastTarget = false;
  star->rectTransform()->setSizeDelta({46, 46});
  auto* particle = root->object().addComponent<StarParticle>();
  particle->rectTRN.reset(root);
  particle->star.reset(&star->object());
  particle->tail.reset(&tail->object());
  return &root->object();
}

}  // namespace Kelvaro::Roadvex
