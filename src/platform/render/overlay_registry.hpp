#pragma once
// The registered overlay passes in registration order (renderer side of overlay.hpp).
#include <vector>

#include "platform/render/overlay.hpp"

namespace roadvex::platform {
std::vector<OverlayPass*>& overlayPasses();
}
