#pragma once
// A burst of stars on the interface: `amount` stars start around the border of `partyTRN` and fly
// outward. The leaderboard fires one when the player's rank changes (Show or Show(size)); with
// playOnEnable a burst fires whenever the object is enabled.
#include <functional>

#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class StarParticle;

class StarParty : public roadvex::platform::Component {
 public:
  // Builds one star under `parent`; the built object carries a StarParticle.
  using ParticleTemplate = std::function<roadvex::platform::SceneObject*(roadvex::platform::Transform& parent)>;

  int amount = 20;
  float maxSpeed = 1.0f;
  ParticleTemplate particlePrefab = DefaultStar;
  roadvex::platform::Ref<roadvex::platform::UiRect> partyTRN;
  float size = 1.0f;
  bool playOnEnable = false;
  bool moveOnEnable = false;
  roadvex::platform::Ref<roadvex::platform::AudioSource> audioSource;

  void Show();
  void Show(float newSize);

  // A gold star with a pale tail stretching behind it.
  static roadvex::platform::SceneObject* DefaultStar(roadvex::platform::Transform& parent);

 protected:
  void onEnable() override;
};

}  // namespace Kelvaro::Roadvex
