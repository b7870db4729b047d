#pragma once
// Applies the admin screen's overrides to the world: the theme's sand colour on the ground, its
// two background colours on the sky, its fog and light colours, a cold variant, and the player
// and enemy car colours. Without overrides the world keeps the look it was built with.
#include "game/zel_game_manager.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "vehicles/car_type.hpp"

namespace roadvex::app {

class WorldOverrides : public platform::Component {
 public:
  platform::Ref<platform::MeshRenderer> ground;
  platform::Ref<platform::Light> sun;

  void Apply();
  void CarSetUp(Kelvaro::Roadvex::CarSteeringHandler* handler, Kelvaro::Roadvex::CarType type);

 protected:
  void onStart() override;
  void onEnable() override;
  void onDisable() override;

 private:
  struct PaintedCar {
    platform::Ref<platform::SceneObject> model;
    platform::Color original;
  };
  void paint(PaintedCar& car, bool overridden, const platform::Color& color);

  bool captured_ = false;
  platform::Color groundColor_, skyColor_, skyHorizon_, fogColor_, sunColor_;
  PaintedCar player_, enemy_;
};

}  // namespace roadvex::app
