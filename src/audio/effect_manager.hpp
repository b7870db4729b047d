#pragma once
// The level's particle effects: one particle system per kind, the manager object's children in
// order (Splash, Pick, Poof, Metal, EnemyHit), created once and moved to each emission.
#include <map>
#include <memory>

#include "game/singleton_manager.hpp"
#include "platform/core/math.hpp"
#include "platform/core/mesh_data.hpp"
#include "platform/render/particle_system.hpp"

namespace roadvex::platform {
class Transform;
}

namespace Kelvaro::Roadvex {

enum class PartyEffect { Splash = 0, Pick = 1, Poof = 2, Metal = 3, EnemyHit = 4 };

class EffectManager : public SingletonManager<EffectManager> {
 public:
  std::map<PartyEffect, roadvex::platform::Ref<roadvex::platform::ParticleSystem>> _particleSystems;

  // Enters every direct child with a particle system, numbered in child order. A second set-up
  // of the same manager fails on the keys already entered.
  void SetupManager() override;

  static void PlayPartyAtPos(PartyEffect partyEffect, const roadvex::platform::Vec3& pos, int emitCount, const roadvex::platform::Quat& rotation);
  static void PlayPartyAtMesh(PartyEffect partyEffect, const roadvex::platform::Transform& trn, int emitCount,
                              std::shared_ptr<const roadvex::platform::MeshData> mesh);

 private:
  static roadvex::platform::ParticleSystem* System(PartyEffect partyEffect);
};

// The particle system of each kind, as the level scene builds them (children of `parent`, in
// PartyEffect order).
void BuildPartyEffectSystems(roadvex::platform::Transform& parent);

}  // namespace Kelvaro::Roadvex
