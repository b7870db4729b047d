/*
 * At creation, obtains the outline's parent object from EnsureAreaMarkers and keeps a reference to
 * it.
 */
#include "track/road/vialith_bump_area.hpp"

#include "platform/core/scene_object.hpp"
#include "track/road/area_markers.hpp"

namespace Kelvaro::Roadvex {

void VialithBumpArea::CreationStep() {
  m_markers.reset(EnsureAreaMarkers(engine(), transform()));
}

}  // namespace Kelvaro::Roadvex
