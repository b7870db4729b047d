#pragma once
// Finding a scene object by its path from a root, "Root/Child/Grandchild". Inactive objects are
// found too, so that a switched-off object can be switched on again by the code that owns it.
#include <string>

#include "platform/core/engine.hpp"

namespace Kelvaro::Roadvex {

roadvex::platform::SceneObject* FindScenePath(roadvex::platform::Engine& engine, const std::string& path);

}  // namespace Kelvaro::Roadvex
