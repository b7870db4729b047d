#pragma once
// A minimal consumer of the track: pushes the physics body on its object along the midline.
// Not one of the game's cars.
#include <cstdint>
#include <memory>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "track/track_info.hpp"

namespace roadvex::platform {
class Body;
}

namespace Kelvaro::Roadvex {

class VialithController;

class DummyTestCarController : public roadvex::platform::Component {
 public:
  std::int32_t currentMidlineIndex = 0;
  bool foundRoad = false;
  roadvex::platform::Ref<VialithController> vialithController;
  std::shared_ptr<TrackInfo> trackInfo;
  float roadStraightness = 0;
  Vec3 roadForward{};
  roadvex::platform::Ref<roadvex::platform::Body> rbody;

 protected:
  void onStart() override;
  void onFixedStep() override;
};

}  // namespace Kelvaro::Roadvex
