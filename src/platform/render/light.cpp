/*
 * Keeps enabled lights in the component registry and finds the sun among them. The search follows
 * the order of enabling, so re-enabling a light moves it to the back; callers must handle null
 * when no directional light is enabled.
 */
#include "platform/render/light.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {

Light::~Light() { ComponentRegistry<Light>::remove(this); }
void Light::onEnable() { ComponentRegistry<Light>::add(this); }
void Light::onDisable() { ComponentRegistry<Light>::remove(this); }
const std::vector<Light*>& Light::all() { return ComponentRegistry<Light>::all(); }

Vec3 Light::direction() const { return transform().forward().normalized(); }

Light* Light::mainDirectional() {
  for (Light* l : all())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

}  // namespace roadvex::platform
