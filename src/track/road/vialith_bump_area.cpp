#include "track/road/vialith_bump_area.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Quat;
using roadvex::platform::Transform;
using roadvex::platform::Vec3;

void VialithBumpArea::CreationStep() {
  Transform* mk = transform().find("Markers");
  if (!mk) {
    mk = &engine().createObject("Markers", &transform())->transform();
    mk->setLocalPosition({});
  }
  m_markers.reset(&mk->object());
  const int c = mk->childCount();
  if (c >= 3) return;
  for (int k = 3 - c; k >= 1; --k) {
    auto* corner = engine().createObject("Marker", mk);
    corner->transform().setLocalPosition(Quat::yaw(120.0f * static_cast<float>(k)) * Vec3{-10.0f, 0.0f, 0.0f});
  }
}

}  // namespace Kelvaro::Roadvex
