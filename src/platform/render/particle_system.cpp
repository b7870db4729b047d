/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Each update calls
 * simulate, which first emits what the rate has due, then ages and moves the particles and removes
 * the expired ones. Emission goes through spawnOne, which takes its random numbers from the shared
 * random_, so the same seed and the same calls repeat an effect. buildGeometry leaves the
 * particles as they are and sorts only their indices.
 */
#include "platform/render/particle_system.hpp"

#include <algorithm>
#include <numeric>

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {

float LifeCurve::evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      auto [t0, v0] = keys[i - 1];
      auto [t1, v1] = keys[i];
      // The keys before this one lie below t, so t falls between the two. Keys (0, 1) and (1, 0)
      // give 0.75 at t = 0.25. Two keys at one time make a step: the earlier value holds at that
      // time, the later one just past it.
      return t1 > t0 ? fmath::lerpUnclamped(v0, v1, (t - t0) / (t1 - t0)) : v1;
    }
  return keys.back().second;
}

Color LifeGradient::evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      auto& [t0, c0] = keys[i - 1];
      auto& [t1, c1] = keys[i];
      return t1 > t0 ? Color::lerp(c0, c1, (t - t0) / (t1 - t0)) : c1;
    }
  return keys.back().second;
}

ParticleSystem::ParticleSystem() : random_(0x5eed1234u) {}
ParticleSystem::~ParticleSystem() { ComponentRegistry<ParticleSystem>::remove(this); }
void ParticleSystem::onEnable() { ComponentRegistry<ParticleSystem>::add(this); }
void ParticleSystem::onDisable() { ComponentRegistry<ParticleSystem>::remove(this); }
const std::vector<ParticleSystem*>& ParticleSystem::all() { return ComponentRegistry<ParticleSystem>::all(); }

void ParticleSystem::onStart() { reserveParticles(); }

void ParticleSystem::reserveParticles() {
  // A negative limit cast to size_t would ask for an enormous capacity.
  if (maxParticles <= 0) return;
  const auto most = static_cast<std::size_t>(maxParticles);
  if (particles_.capacity() < most) particles_.reserve(most);
  // The draw order too: a burst's first draw, later in play, then takes no heap.
  if (order_.capacity() < most) order_.reserve(most);
}

void ParticleSystem::onUpdate() { simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

float ParticleSystem::range(Vec2 r) {
  // An empty or reversed range gives x and takes no random number; the distribution requires its
  // lower bound not to exceed the upper.
  if (r.y <= r.x) return r.x;
  return std::uniform_real_distribution<float>(r.x, r.y)(random_);
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  // Drops the fraction of a particle still owed, so that playing again starts from zero.
  emitCarry_ = 0;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::emit(int count) {
  if (count > 0) reserveParticles();
  // Stops at the limit: with 990 of 1000 alive, emit(25) adds 10 and the rest are lost, not
  // postponed.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) spawnOne();
}

bool ParticleSystem::pickMeshPoint(Vec3& position, Vec3& normal) {
  const MeshData* m = shapeMesh.get();
  if (!m) return false;
  // Built on first use as a running sum, one entry per triangle across the sub-meshes, and kept
  // until setShapeMesh clears it. Areas 1, 3 and 2 give 1, 4 and 6; a pick of 2.5 lands on the
  // second triangle, which is chosen half the time.
  if (meshAreas_.empty()) {
    float sum = 0;
    for (auto& sub : m->submeshes)
      for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
        std::uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
        float area = 0;
        if (a < m->vertices.size() && b < m->vertices.size() && c < m->vertices.size())
          area = Vec3::cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]).length() * 0.5f;
        sum += area;
        meshAreas_.push_back(sum);
      }
  }
  if (meshAreas_.empty() || meshAreas_.back() <= 0) return false;
  float pick = std::uniform_real_distribution<float>(0.0f, meshAreas_.back())(random_);
  std::size_t tri = static_cast<std::size_t>(std::lower_bound(meshAreas_.begin(), meshAreas_.end(), pick) - meshAreas_.begin());
  tri = std::min(tri, meshAreas_.size() - 1);
  // Find the triangle's indices across the sub-meshes.
  std::size_t k = tri;
  for (auto& sub : m->submeshes) {
    std::size_t n = sub.size() / 3;
    // Entries count across sub-meshes: with 4 and 6 triangles, entry 7 is triangle 3 of the second
    // sub-mesh.
    if (k >= n) {
      k -= n;
      continue;
    }
    const Vec3& a = m->vertices[sub[k * 3]];
    const Vec3& b = m->vertices[sub[k * 3 + 1]];
    const Vec3& c = m->vertices[sub[k * 3 + 2]];
    float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
    float v = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
    // Folds the far half of the parallelogram back onto the triangle, keeping the spread even:
    // (0.7, 0.6) becomes (0.3, 0.4).
    if (u + v > 1) {
      u = 1 - u;
      v = 1 - v;
    }
    position = a + (b - a) * u + (c - a) * v;
    normal = Vec3::cross(b - a, c - a).normalized();
    return true;
  }
  return false;
}

void ParticleSystem::spawnOne() {
  const Transform& t = transform();
  Vec3 origin = t.position();
  Quat rot = t.rotation();
  Vec3 pos = origin;
  Vec3 dir = rot * Vec3::forward();
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto randomDirection = [&] {
    // Tries points in a cube until one lies inside the unit ball, since normalizing the others
    // would crowd the directions towards the cube's corners. After sixteen misses it settles for
    // straight up.
    for (int i = 0; i < 16; ++i) {
      Vec3 d{unit(random_), unit(random_), unit(random_)};
      float l = d.sqrLength();
      if (l > 1e-4f && l <= 1.0f) return d.normalized();
    }
    return Vec3::up();
  };
  if (shapeEnabled) {
    switch (shape) {
      case EmissionShape::Point: break;
      case EmissionShape::Sphere:
        dir = randomDirection();
        // The cube root spreads the points evenly through the volume; without it they would crowd
        // at the centre.
        pos = origin + dir * (shapeRadius * std::cbrt(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_)));
        break;
      case EmissionShape::Cone: {
        float a = std::uniform_real_distribution<float>(0.0f, 2.0f * kPi)(random_);
        float spread = std::tan(fmath::clamp(coneAngle, 0.0f, 89.0f) * kDeg2Rad) *
                       std::sqrt(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_));
        Vec3 local{std::cos(a) * spread, std::sin(a) * spread, 1.0f};
        dir = (rot * local).normalized();
        // The offset uses the same angle as the direction, so particles starting off the axis
        // spread outwards.
        pos = origin + rot * Vec3{std::cos(a), std::sin(a), 0} * (shapeRadius * std::sqrt(std::uniform_real_distribution<float>(0.0f, 1.0f)(random_)));
        break;
      }
      case EmissionShape::Mesh: {
        Vec3 p, n;
        // Without a usable mesh the particle keeps the object's position and forward direction.
        if (pickMeshPoint(p, n)) {
          pos = t.transformPoint(p);
          dir = t.transformDirection(n).normalized();
        }
        break;
      }
    }
  } else {
    dir = randomDirection();
  }
  Particle p;
  p.position = pos;
  p.velocity = dir * range(startSpeed);
  p.lifetime = std::max(range(startLifetime), 1e-3f);
  p.startSize = range(startSize);
  p.rotation = std::uniform_real_distribution<float>(0.0f, 360.0f)(random_);
  p.startColor = startColor;
  particles_.push_back(p);
}

void ParticleSystem::simulate(float seconds) {
  if (seconds <= 0) return;
  if (playing_ && rateOverTime > 0) {
    // The fraction is carried over: 10 a second at 0.016 s adds 0.16 a step, so the seventh step
    // reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += rateOverTime * seconds;
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    emit(n);
  }
  Vec3 g{0, -9.81f * gravityModifier, 0};
  // Held at zero so that strong drag over a long step stops a particle instead of reversing it.
  float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * seconds) : 1.0f;
  for (Particle& p : particles_) {
    p.age += seconds;
    // The velocity changes first and the new one moves the particle. Particles emitted above take
    // the whole step too.
    p.velocity = (p.velocity + g * seconds) * keep;
    p.position += p.velocity * seconds;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
}

void ParticleSystem::buildGeometry(const Vec3& cam, const Vec3& right, const Vec3& up, QuadGeometry& out) const {
  out.clear();
  std::vector<std::size_t>& order = order_;
  order.resize(particles_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return (particles_[a].position - cam).sqrLength() > (particles_[b].position - cam).sqrLength();
  });
  out.vertices.reserve(order.size() * 4);
  out.indices.reserve(order.size() * 6);
  for (std::size_t i : order) {
    const Particle& p = particles_[i];
    float half = sizeOf(p) * 0.5f;
    // Particles shrunk to nothing give no quad.
    if (half <= 0) continue;
    Color c = colorOf(p);
    float r = p.rotation * kDeg2Rad;
    Vec3 ax = (right * std::cos(r) + up * std::sin(r)) * half;
    Vec3 ay = (up * std::cos(r) - right * std::sin(r)) * half;
    auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.push_back({p.position - ax - ay, {0, 0}, c});
    out.vertices.push_back({p.position - ax + ay, {0, 1}, c});
    out.vertices.push_back({p.position + ax + ay, {1, 1}, c});
    out.vertices.push_back({p.position + ax - ay, {1, 0}, c});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

}  // namespace roadvex::platform
