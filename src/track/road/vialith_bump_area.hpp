#pragma once
// An area outlined by the children of its "Markers" child, inside which surface tools add bumps
// to the road.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace roadvex::platform {
class SceneObject;
}

namespace Kelvaro::Roadvex {

class VialithBumpArea : public roadvex::platform::Component {
 public:
  static constexpr const char* version = "1.2.174";

  float transition = 1;
  float amplitudeMin = 0;
  float amplitudeMax = 0.15f;
  float frequency = 2;

  roadvex::platform::SceneObject* markers() const { return m_markers.get(); }
  // Finds or makes "Markers" and fills the outline up to three corners.
  void CreationStep();

 protected:
  void onCreate() override { CreationStep(); }

 private:
  roadvex::platform::Ref<roadvex::platform::SceneObject> m_markers;
};

}  // namespace Kelvaro::Roadvex
