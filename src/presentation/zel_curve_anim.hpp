/*
 * Splits an animation into a component, which owns the clock and the colour targets, and plain
 * track records, which hold the curves. A record's type decides which of its fields are used, and
 * the other fields are ignored. All tracks share the component's one duration.
 */
#pragma once
// A list of curve tracks played over a fixed duration, once or looping: local position, scale and
// Euler angles per axis, colour, emission, alpha, an object toggle and particle bursts.
#include <vector>

#include "platform/core/animation_curve.hpp"
#include "platform/core/color_gradient.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/ui/image.hpp"

namespace Kelvaro::Roadvex {

// Selects the branch taken in applyTrack. That switch has no default, so a new value does nothing
// until it gets a case there.
enum class ZelCurveAnimType { localPos = 0, localScale = 1, localEuler = 2, color = 3, emission = 4, alpha = 5, activeState = 6, particles = 7 };

class ZelCurveAnim;

struct ZelCurveAnimData {
  // The component that this record's Play starts; while it is unset, Play does nothing.
  roadvex::platform::Ref<ZelCurveAnim> instance;
  bool enabled = true;
  ZelCurveAnimType type = ZelCurveAnimType::localPos;
  // An axis whose curve has fewer than two keys keeps its current value; the scale and Euler
  // curves follow the same rule.
  roadvex::platform::KeyedCurve posCurveX, posCurveY, posCurveZ;
  roadvex::platform::KeyedCurve scaleCurveX, scaleCurveY, scaleCurveZ;
  roadvex::platform::KeyedCurve eulerCurveX, eulerCurveY, eulerCurveZ;
  roadvex::platform::ColorGradient colorGradient, emissionGradient;
  roadvex::platform::KeyedCurve alphaCurve, toggleCurve;
  roadvex::platform::Ref<roadvex::platform::SceneObject> toggleObject;
  roadvex::platform::KeyedCurve particleEmitCurve;
  roadvex::platform::Ref<roadvex::platform::ParticleSystem> particleSystem;

  void Play();
};

class ZelCurveAnim : public roadvex::platform::Component {
 public:
  float duration = 1;
  bool looping = false;
  bool autoPlay = false;
  // A non-owning pointer to the transform whose object supplies the image and mesh renderer for
  // colours. Null selects the component's own transform. Position, scale and rotation tracks do
  // not use it.
  roadvex::platform::Transform* colorRenderer = nullptr;
  std::vector<ZelCurveAnimData> curveAnims;
  bool isPlaying = false;
  // Looked up anew by each Play, so a changed colorRenderer takes effect only then.
  roadvex::platform::Ref<roadvex::platform::Image> image;
  roadvex::platform::Ref<roadvex::platform::MeshRenderer> renderer;
  float elapsedTime = 0;

  void Play();
  void Reset();
  void UpdateAnim(float percent);
  void SetColor(const roadvex::platform::Color& c);
  void SetEmission(const roadvex::platform::Color& c);
  roadvex::platform::Color GetColor() const;

 protected:
  void onEnable() override;
  void onUpdate() override;

 private:
  void applyTrack(ZelCurveAnimData& track, float t);
};

}  // namespace Kelvaro::Roadvex
