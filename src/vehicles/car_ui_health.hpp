#pragma once
// The enemy's floating health bar: faces the camera and scales its fill with the health left.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace roadvex::platform {
class Camera;
class SceneObject;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class CarUIHealth : public roadvex::platform::Component {
 public:
  // Set on the component.
  roadvex::platform::Ref<roadvex::platform::SceneObject> healthBarContainer;
  roadvex::platform::Ref<roadvex::platform::SceneObject> healthBarRect;

  void InitializeHealthBar(float maxHealth);
  void UpdateHealth(float amount);

  float MaxHealth() const { return _maxHealth; }
  float CurrentHealth() const { return _currentHealth; }

 protected:
  void onCreate() override;
  void onUpdate() override;

 private:
  float _maxHealth = 0.0f;
  float _currentHealth = 0.0f;
  roadvex::platform::Ref<roadvex::platform::Camera> _camera;
};

}  // namespace Kelvaro::Roadvex
