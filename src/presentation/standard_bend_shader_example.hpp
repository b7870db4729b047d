#pragma once
// Makes an object's materials bend away from a hit and spring back with a bounce.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/contact_listener.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace Kelvaro::Roadvex {

class StandardBendShaderExample : public roadvex::platform::Component, public roadvex::platform::ContactListener {
 public:
  static constexpr float bendOutDuration = 0.15f;
  static constexpr float springBackDuration = 0.3f;

  roadvex::platform::Ref<roadvex::platform::MeshRenderer> thisRenderer;
  roadvex::platform::Ref<roadvex::platform::CapsuleCollider> thisCollider;
  roadvex::platform::Ref<roadvex::platform::Body> rbody;

  void onContactEnter(const roadvex::platform::Contact& contact) override;
  // The shake of a hit along s (the contact normal times the impact speed).
  void Shake(const roadvex::platform::Vec3& s);

 protected:
  void onStart() override;

 private:
  roadvex::platform::Routine ShakeRoutine(roadvex::platform::Vec3 s);
  void setBend(const roadvex::platform::Vec3& value);
  roadvex::platform::RoutineId shake_ = 0;
};

}  // namespace Kelvaro::Roadvex
