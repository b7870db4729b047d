#pragma once
// One star of a burst: starts on the border of a rectangle, flies outward under gravity in
// unscaled time (it keeps flying while the game is paused), trails a tail along its motion, and
// shrinks away in game time before removing itself.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class StarParticle : public roadvex::platform::Component {
 public:
  roadvex::platform::Vec3 pos{};
  roadvex::platform::Vec3 move{};
  roadvex::platform::Vec3 tailScale{1, 1, 1};
  roadvex::platform::Ref<roadvex::platform::UiRect> rectTRN;
  roadvex::platform::Ref<roadvex::platform::SceneObject> star;
  roadvex::platform::Ref<roadvex::platform::SceneObject> tail;
  float gravity = 400.0f;
  float scale = 1.0f;
  float speed = 0.0f;
  bool onlyUp = false;

  void Init(const roadvex::platform::UiRect& rect, int index, int amount, float canvasScale, float maxSpeed);
  static float GetPos(float pos1, float pos2, float p1, float p2, float p);

  roadvex::platform::Routine Shrink();

 protected:
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
