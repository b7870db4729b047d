#pragma once
// A light source. The renderer uses the first enabled directional light as the sun (with its
// shadows on the High quality level) and up to four point or spot lights.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/component_registry.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component, public RegistrySlot {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0.75f;
  // Point and spot lights: reach in world units and the spot's full cone angle in degrees.
  float range = 10.0f;
  float spotAngle = 30.0f;

  // The light shines along its object's forward axis.
  Vec3 direction() const;

  static Light* mainDirectional();
  static const std::vector<Light*>& all();

  ~Light() override;

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace roadvex::platform
