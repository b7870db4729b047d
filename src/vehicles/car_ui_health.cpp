/*
 * Keeps a running health count, shows it as the x scale of a fill object and turns the bar with
 * the main camera on every update.
 */
#include "vehicles/car_ui_health.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/render/camera.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

void CarUIHealth::onCreate() { _camera.reset(roadvex::platform::Camera::main()); }

void CarUIHealth::onUpdate() {
  roadvex::platform::Camera* cam = _camera.get();
  roadvex::platform::SceneObject* container = healthBarContainer.get();
  if (!cam || !container) return;
  roadvex::platform::Transform& t = container->transform();
  const roadvex::platform::Transform& c = cam->transform();
  // Aiming along the camera's own forward, not at its position, keeps the bar parallel to the
  // screen wherever it stands.
  t.lookAt(t.position() + c.forward(), c.up());
}

void CarUIHealth::InitializeHealthBar(float maxHealth) { _maxHealth = _currentHealth = maxHealth; }

// A positive amount heals, others take health: from 100 of 100, -30 scales the fill to 0.7 and a
// following +50 stops at 100.
void CarUIHealth::UpdateHealth(float amount) {
  roadvex::platform::SceneObject* fill = healthBarRect.get();
  if (amount > 0.0f) {
    _currentHealth = std::min(_maxHealth, _currentHealth + amount);
  } else {
    _currentHealth += amount;
    if (_currentHealth <= 0.0f) {
      _currentHealth = 0.0f;
      if (fill) fill->setActive(false);
    }
  }
  if (_currentHealth == 0.0f) {
    if (auto* container = healthBarContainer.get()) container->setActive(false);
    return;
  }
  if (fill && _maxHealth != 0.0f) {
    const Vec3 s = fill->transform().localScale();
    fill->transform().setLocalScale(Vec3{_currentHealth / _maxHealth, s.y, s.z});
  }
}

}  // namespace Kelvaro::Roadvex
