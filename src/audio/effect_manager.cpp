/*
 * Emits bursts from a fixed set of particle systems that are reused from play to play.
 * BuildPartyEffectSystems creates them as children, and SetupManager numbers those children in
 * order to get their PartyEffect keys. The play calls look a system up by key, move it into place
 * and then emit. When the manager or the system is missing, they do nothing.
 */
#include "audio/effect_manager.hpp"

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void EffectManager::SetupManager() {
  SingletonManager<EffectManager>::SetupManager();
  // Counts only children that have a particle system: if the first of three has none, the other
  // two get keys 0 and 1.
  int index = 0;
  for (int i = 0; i < transform().childCount(); ++i) {
    ParticleSystem* ps = transform().child(i)->object().getComponent<ParticleSystem>();
    if (!ps) continue;
    auto key = static_cast<PartyEffect>(index++);
    // Keys cannot repeat within one pass, so a clash means the map was already filled, as when
    // set-up runs twice on the same manager.
    if (!_particleSystems.emplace(key, Ref<ParticleSystem>(ps)).second)
      throw Failure("An item with the same key has already been added. Key: {0}", static_cast<int>(key));
  }
}

// Null covers three cases: no manager, no system under that key, or a system that no longer
// exists.
ParticleSystem* EffectManager::System(PartyEffect partyEffect) {
  EffectManager* m = Instance();
  if (!m) return nullptr;
  auto it = m->_particleSystems.find(partyEffect);
  return it == m->_particleSystems.end() ? nullptr : it->second.get();
}

void EffectManager::PlayPartyAtPos(PartyEffect partyEffect, const Vec3& pos, int emitCount, const Quat& rotation) {
  ParticleSystem* ps = System(partyEffect);
  if (!ps) return;
  // Placed before emitting, so that the new particles start from this position.
  ps->transform().setPositionAndRotation(pos, rotation);
  ps->emit(emitCount);
}

void EffectManager::PlayPartyAtMesh(PartyEffect partyEffect, const Transform& trn, int emitCount,
                                    std::shared_ptr<const MeshData> mesh) {
  ParticleSystem* ps = System(partyEffect);
  if (!ps) return;
  // These shape settings stay on the system after the call; they are not put back once the burst
  // is out.
  ps->shapeEnabled = true;
  ps->shape = EmissionShape::Mesh;
  ps->setShapeMesh(std::move(mesh));
  ps->transform().setPositionAndRotation(trn.position(), trn.rotation());
  ps->emit(emitCount);
}

namespace {
// Gives the defaults the systems share; the builder below replaces the sphere with a cone where a
// burst needs a direction.
ParticleSystem* addSystem(Transform& parent, const char* name) {
  SceneObject* o = parent.object().engine().createObject(name, &parent);
  auto* ps = o->addComponent<ParticleSystem>();
  ps->shape = EmissionShape::Sphere;
  ps->maxParticles = 400;
  return ps;
}
}  // namespace

// The order of creation sets the keys: Splash 0, Pick 1, Poof 2, Metal 3, EnemyHit 4. A system
// inserted earlier would shift the key of each one after it.
void BuildPartyEffectSystems(Transform& parent) {
  // Splash: water drops thrown up and falling back.
  ParticleSystem* splash = addSystem(parent, "Splash");
  splash->shape = EmissionShape::Cone;
  splash->coneAngle = 35;
  splash->startSpeed = {4, 8};
  splash->startSize = {0.2f, 0.4f};
  splash->startLifetime = {0.6f, 1.0f};
  splash->gravityModifier = 1.2f;
  splash->startColor = Color::hex(0x7FD3FF, 0.9f);
  // Alpha runs from 1 to 0, so the drops fade out instead of vanishing at the end of their life.
  splash->colorOverLifetime.keys = {{0, Color::white()}, {1, Color{1, 1, 1, 0}}};
  // Pick: bright shards of a knocked-over obstacle.
  ParticleSystem* pick = addSystem(parent, "Pick");
  pick->shape = EmissionShape::Cone;
  pick->coneAngle = 50;
  pick->startSpeed = {5, 9};
  pick->startSize = {0.25f, 0.45f};
  pick->startLifetime = {0.5f, 0.9f};
  pick->gravityModifier = 1.5f;
  pick->startColor = Color::hex(0xFF9F1C);
  pick->sizeOverLifetime.keys = {{0, 1}, {1, 0.2f}};
  // Poof: a thin grey cloud that swells and clears, leaving the wreck in view.
  ParticleSystem* poof = addSystem(parent, "Poof");
  poof->shapeRadius = 0.8f;
  poof->startSpeed = {1.5f, 3.5f};
  poof->startSize = {0.6f, 1.0f};
  poof->startLifetime = {0.6f, 1.0f};
  poof->drag = 1.5f;
  poof->startColor = Color::hex(0x9AA3AE, 0.55f);
  // The last key is three times the first, which makes the cloud swell.
  poof->sizeOverLifetime.keys = {{0, 0.6f}, {1, 1.8f}};
  // The warm tint gives way to white in the first fifth of the lifetime; the remainder fades to
  // transparent.
  poof->colorOverLifetime.keys = {{0, Color::hex(0xFFB070)}, {0.2f, Color::white()}, {1, Color{1, 1, 1, 0}}};
  // Metal: short white-hot sparks.
  ParticleSystem* metal = addSystem(parent, "Metal");
  metal->startSpeed = {8, 14};
  metal->startSize = {0.12f, 0.22f};
  metal->startLifetime = {0.25f, 0.5f};
  metal->gravityModifier = 2.0f;
  // Additive blending makes overlapping sparks brighter instead of covering each other.
  metal->blend = BlendMode::Additive;
  metal->startColor = Color::hex(0xFFE08A);
  metal->colorOverLifetime.keys = {{0, Color::white()}, {1, Color{1, 0.4f, 0.1f, 0}}};
  // EnemyHit: a hot red-orange burst.
  ParticleSystem* hit = addSystem(parent, "EnemyHit");
  hit->shapeRadius = 0.4f;
  hit->startSpeed = {6, 12};
  hit->startSize = {0.4f, 0.8f};
  hit->startLifetime = {0.3f, 0.6f};
  hit->drag = 2.0f;
  hit->blend = BlendMode::Additive;
  hit->startColor = Color::hex(0xFF5A36);
  // Shrinks while the colour fades, so the burst collapses quickly.
  hit->sizeOverLifetime.keys = {{0, 1}, {1, 0.3f}};
  hit->colorOverLifetime.keys = {{0, Color::white()}, {1, Color{1, 0.8f, 0.2f, 0}}};
}

}  // namespace Kelvaro::Roadvex
