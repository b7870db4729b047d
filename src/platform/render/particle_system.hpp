#pragma once
// A CPU particle system simulated in world space and drawn as camera-facing quads. Particles are
// emitted at the object's transform (by emit(count), or continuously while playing with a rate),
// age, fall under gravity, and change size and colour over their life.
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/component_registry.hpp"
#include "platform/core/mesh_data.hpp"
#include "platform/render/material.hpp"
#include "platform/render/quad_geometry.hpp"

namespace roadvex::platform {

// A value over a particle's life fraction 0..1: keys (time, value), linear between them, the end
// values held outside. No keys: 1.
struct LifeCurve {
  std::vector<std::pair<float, float>> keys;
  float evaluate(float t) const;
};

// A colour over a particle's life fraction 0..1. No keys: white.
struct LifeGradient {
  std::vector<std::pair<float, Color>> keys;
  Color evaluate(float t) const;
};

enum class EmissionShape { Point, Sphere, Cone, Mesh };

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  float rotation = 0;  // degrees about the view axis
  Color startColor = Color::white();
  float life() const { return lifetime > 0 ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component, public RegistrySlot {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // ---- settings
  int maxParticles = 1000;
  Vec2 startLifetime{1.0f, 1.0f};  // random between x and y seconds
  Vec2 startSpeed{5.0f, 5.0f};
  Vec2 startSize{0.5f, 0.5f};
  Color startColor = Color::white();
  LifeCurve sizeOverLifetime;
  LifeGradient colorOverLifetime;
  // Multiplies the world gravity (0, -9.81, 0).
  float gravityModifier = 0.0f;
  // Share of the speed lost per second.
  float drag = 0.0f;
  // Particles emitted per second while playing.
  float rateOverTime = 0.0f;
  // Time runs without the time scale (effects that keep going while the game is paused).
  bool useUnscaledTime = false;
  BlendMode blend = BlendMode::Transparent;

  // ---- emission shape
  bool shapeEnabled = true;
  EmissionShape shape = EmissionShape::Cone;
  float shapeRadius = 0.0f;      // sphere and cone: start points within this radius
  float coneAngle = 25.0f;       // cone: half angle around the forward axis in degrees
  // Mesh shape: start points spread over the surface (area-weighted), moving along the normal;
  // the mesh is placed at the system's transform.
  std::shared_ptr<const MeshData> shapeMesh;
  void setShapeMesh(std::shared_ptr<const MeshData> mesh) {
    shapeMesh = std::move(mesh);
    meshAreas_.clear();
  }

  // ---- control
  void emit(int count);
  void play() { playing_ = true; }
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  bool isPlaying() const { return playing_; }
  // Advances the simulation (the component does this every frame with the frame time).
  void simulate(float seconds);
  void setSeed(std::uint32_t seed) { random_.seed(seed); }

  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Current size and colour of a particle.
  float sizeOf(const Particle& p) const { return p.startSize * sizeOverLifetime.evaluate(p.life()); }
  Color colorOf(const Particle& p) const { return p.startColor * colorOverLifetime.evaluate(p.life()); }

  // Quads facing a camera with the given right and up axes, sorted back to front from the
  // camera position.
  void buildGeometry(const Vec3& cameraPosition, const Vec3& cameraRight, const Vec3& cameraUp, QuadGeometry& out) const;

  static const std::vector<ParticleSystem*>& all();

 protected:
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;

 private:
  // Room for maxParticles, so that emitting in play does not grow the list step by step.
  void reserveParticles();
  float range(Vec2 r);
  void spawnOne();
  bool pickMeshPoint(Vec3& position, Vec3& normal);

  std::vector<Particle> particles_;
  // Far-to-near drawing order, kept so that building the geometry does not allocate.
  mutable std::vector<std::size_t> order_;
  std::mt19937 random_;
  bool playing_ = false;
  float emitCarry_ = 0;
  std::vector<float> meshAreas_;  // cumulative triangle areas of shapeMesh
};

}  // namespace roadvex::platform
