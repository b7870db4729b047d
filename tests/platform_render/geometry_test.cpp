// Line strips, particles and the world bend, without a window.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform_render/scene_helpers.hpp"

namespace roadvex::platform {
namespace {

// Normal of a triangle whose front face is clockwise seen from the front.
Vec3 frontNormal(const QuadGeometry& g, std::size_t t) {
  // In left-handed axes this cross product points at a viewer who sees a, b, c clockwise. For a =
  // (0,0,0), b = (0,1,0), c = (1,0,0) it is (0,0,-1), towards a camera on the -z side.
  const Vec3& a = g.vertices[g.indices[t * 3]].position;
  const Vec3& b = g.vertices[g.indices[t * 3 + 1]].position;
  const Vec3& c = g.vertices[g.indices[t * 3 + 2]].position;
  return Vec3::cross(b - a, c - a);
}

class LineStripTest : public ::testing::Test {
 protected:
  LineRenderer* line() {
    SceneObject* o = engine.createObject("Line");
    return o->addComponent<LineRenderer>();
  }
  Engine engine;
};

TEST_F(LineStripTest, StripTapersAlongTheLengthAndFacesTheCamera) {
  LineRenderer* l = line();
  // Uneven segments: the width follows the length along the line, not the point index.
  l->setPositions({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
  l->startWidth = 1.0f;
  l->endWidth = 0.2f;
  l->startColor = Color{1, 0, 0, 1};
  l->endColor = Color{0, 0, 1, 1};
  QuadGeometry g;
  Vec3 cam{2, 0, -10};
  l->buildGeometry(cam, g);
  // Two vertices per point make 6; two segments of two triangles each make 12 indices.
  ASSERT_EQ(g.vertices.size(), 6u);
  ASSERT_EQ(g.indices.size(), 12u);
  // The middle point lies 1 unit along a line of 4, a quarter of the way, so its width is 1 - 0.8
  // * 0.25 = 0.8. Going by point index would give 0.6.
  const float widths[] = {1.0f, 1.0f + (0.2f - 1.0f) * 0.25f, 0.2f};
  for (std::size_t i = 0; i < 3; ++i) {
    // Vertices 2i and 2i + 1 are the two edges of the strip at point i.
    Vec3 across = g.vertices[i * 2 + 1].position - g.vertices[i * 2].position;
    EXPECT_NEAR(across.length(), widths[i], 1e-5f) << i;
    EXPECT_NEAR(Vec3::dot(across, Vec3::right()), 0.0f, 1e-5f);  // across the line, not along it
  }
  EXPECT_EQ(g.vertices.front().color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(g.vertices.back().color, (Color{0, 0, 1, 1}));
  for (std::size_t t = 0; t < g.indices.size() / 3; ++t) {
    const Vec3& a = g.vertices[g.indices[t * 3]].position;
    EXPECT_GT(Vec3::dot(frontNormal(g, t), cam - a), 0.0f) << "triangle " << t << " faces away";
  }
  // Seen from the other side the strip turns around to face the camera there.
  Vec3 behind{2, 0, 10};
  // Reuses g on purpose: triangles left over from the first build would face away from this camera
  // and fail the loop.
  l->buildGeometry(behind, g);
  for (std::size_t t = 0; t < g.indices.size() / 3; ++t)
    EXPECT_GT(Vec3::dot(frontNormal(g, t), behind - g.vertices[g.indices[t * 3]].position), 0.0f);
}

TEST_F(LineStripTest, LocalPointsFollowTheTransformAndDegenerateLinesDrawNothing) {
  LineRenderer* l = line();
  l->useWorldSpace = false;
  l->object().transform().setPosition({10, 0, 0});
  l->setPositions({{0, 0, 0}, {0, 0, 0}, {0, 0, 5}});  // the repeated point is dropped
  QuadGeometry g;
  l->buildGeometry({0, 10, 0}, g);
  ASSERT_EQ(g.vertices.size(), 4u);
  Vec3 mid = (g.vertices[0].position + g.vertices[1].position) * 0.5f;
  // The first vertex pair straddles the first point, so its middle shows the local origin moved to
  // x = 10.
  EXPECT_NEAR(mid.x, 10.0f, 1e-5f);

  // No points, one point, and two that coincide: none has a segment with length. g still holds the
  // previous strip, so the build must empty it too.
  for (auto points : {std::vector<Vec3>{}, std::vector<Vec3>{{1, 2, 3}}, std::vector<Vec3>{{1, 2, 3}, {1, 2, 3}}}) {
    l->setPositions(points);
    l->buildGeometry({0, 10, 0}, g);
    EXPECT_TRUE(g.vertices.empty());
    EXPECT_TRUE(g.indices.empty());
  }
  l->setPositionCount(3);
  EXPECT_EQ(l->positionCount(), 3);
  l->setPosition(7, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(l->getPosition(7), Vec3{});
}

class ParticleTest : public ::testing::Test {
 protected:
  ParticleSystem* system(Vec3 at = {}) {
    SceneObject* o = engine.createObject("Fx");
    o->transform().setPosition(at);
    ParticleSystem* ps = o->addComponent<ParticleSystem>();
    // A fixed seed makes the random lifetimes and emission points the same on every run.
    ps->setSeed(7);
    return ps;
  }
  Engine engine;
};

TEST_F(ParticleTest, EmitAgeAndExpire) {
  ParticleSystem* ps = system({1, 2, 3});
  ps->maxParticles = 10;
  ps->startLifetime = {1.0f, 2.0f};
  ps->emit(4);
  ASSERT_EQ(ps->particleCount(), 4);
  for (const Particle& p : ps->particles()) {
    EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
    EXPECT_GE(p.lifetime, 1.0f);
    EXPECT_LE(p.lifetime, 2.0f);
  }
  ps->emit(100);
  EXPECT_EQ(ps->particleCount(), 10);  // capped
  ps->simulate(0.5f);
  // Half a second is below the shortest lifetime of 1, so all ten particles are still there.
  for (const Particle& p : ps->particles()) EXPECT_FLOAT_EQ(p.age, 0.5f);
  ps->simulate(0.6f);
  // At age 1.1 some may have expired; those that remain must be younger than their own lifetime.
  for (const Particle& p : ps->particles()) EXPECT_LT(p.age, p.lifetime);
  // The age is now 2.1, past the longest possible lifetime of 2.
  ps->simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, SpeedGravityAndLifeCurves) {
  ParticleSystem* ps = system();
  ps->shape = EmissionShape::Point;  // straight along forward (+z)
  // Equal bounds turn the random ranges into fixed values, which the exact numbers below need.
  ps->startSpeed = {4, 4};
  ps->gravityModifier = 1.0f;
  ps->startLifetime = {10, 10};
  ps->startSize = {2, 2};
  ps->sizeOverLifetime.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  ps->colorOverLifetime.keys = {{0.0f, Color{1, 1, 1, 1}}, {1.0f, Color{1, 0, 0, 0}}};
  ps->emit(1);
  ps->simulate(1.0f);
  const Particle& p = ps->particles().front();
  EXPECT_NEAR(p.velocity.z, 4.0f, 1e-5f);
  EXPECT_NEAR(p.velocity.y, -9.81f, 1e-4f);
  EXPECT_NEAR(p.position.z, 4.0f, 1e-4f);
  // Velocity is updated before position, so a single step of 1 s falls about 9.81 and not the 4.9
  // of a continuous fall. Splitting the step would change this number.
  EXPECT_LT(p.position.y, -9.0f);  // fell under gravity
  EXPECT_NEAR(ps->sizeOf(p), 1.8f, 1e-5f);  // a tenth of its life gone
  Color c = ps->colorOf(p);
  EXPECT_NEAR(c.g, 0.9f, 1e-5f);
  EXPECT_NEAR(c.a, 0.9f, 1e-5f);

  // Camera-facing quads: four corners per particle, sized by the current size.
  QuadGeometry g;
  ps->buildGeometry({0, 0, -20}, Vec3::right(), Vec3::up(), g);
  ASSERT_EQ(g.vertices.size(), 4u);
  // Vertices 0 and 2 are opposite corners, so their distance is the diagonal of a square with side
  // 1.8.
  EXPECT_NEAR(Vec3::distance(g.vertices[0].position, g.vertices[2].position), 1.8f * std::sqrt(2.0f), 1e-4f);
  Vec3 n = frontNormal(g, 0);
  EXPECT_LT(n.z, 0.0f);  // faces the camera at -z
}

TEST_F(ParticleTest, RateOverTimeEmitsWhilePlaying) {
  ParticleSystem* ps = system();
  ps->rateOverTime = 10;
  // Far longer than the test runs, so no particle expires and the count equals the number emitted.
  ps->startLifetime = {100, 100};
  ps->simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 0);  // not playing
  ps->play();
  // 20 steps of 0.05 s at 10 per second give 10; one more or less is allowed for rounding in the
  // summed fractions.
  for (int i = 0; i < 20; ++i) ps->simulate(0.05f);
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  ps->stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, BurstsUpToTheCapAfterStartDoNotAllocate) {
  ParticleSystem* ps = system();
  ps->maxParticles = 120;
  ps->startLifetime = {0.2f, 0.4f};
  engine.runFrame(0.02f);  // started: room for the cap is taken here
  const std::uint64_t before = AllocationCounter::count();
  for (int burst = 0; burst < 5; ++burst) {
    ps->emit(80);
    ps->simulate(0.1f);
    ps->emit(80);  // capped at 120
    EXPECT_EQ(ps->particleCount(), 120);
    // Outlasts the longest lifetime of 0.4, so each burst starts from an empty system and climbs
    // to 80, then to the cap.
    ps->simulate(0.5f);
  }
  EXPECT_EQ(AllocationCounter::count(), before);
}

TEST_F(ParticleTest, MeshShapeEmitsFromTheSurfaceAlongItsNormal) {
  ParticleSystem* ps = system({0, 5, 0});
  ps->shape = EmissionShape::Mesh;
  ps->setShapeMesh(testing::makeGround(4));  // 4 x 4 square facing up
  ps->startSpeed = {2, 2};
  ps->emit(200);
  ASSERT_EQ(ps->particleCount(), 200);
  float minX = 1e9f, maxX = -1e9f;
  for (const Particle& p : ps->particles()) {
    // Nothing is simulated after emitting, so positions are still the emission points: the
    // square's height of 0 plus the system's 5.
    EXPECT_NEAR(p.position.y, 5.0f, 1e-4f);
    EXPECT_LE(std::fabs(p.position.x), 2.0f + 1e-4f);
    EXPECT_LE(std::fabs(p.position.z), 2.0f + 1e-4f);
    EXPECT_NEAR(p.velocity.y, 2.0f, 1e-4f);
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
  }
  EXPECT_GT(maxX - minX, 3.0f);  // spread over the surface, not one point

  // A mesh with no area (or none at all) falls back to the system's position.
  auto flat = std::make_shared<MeshData>();
  flat->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  // The first triangle has its corners on one line and the second uses index 9 of three vertices,
  // so neither offers a surface to emit from.
  flat->triangles() = {0, 1, 2, 0, 1, 9};
  // Removes the 200 particles from the square, which the loop below would otherwise check as well.
  ps->clear();
  ps->setShapeMesh(flat);
  ps->emit(3);
  for (const Particle& p : ps->particles()) EXPECT_EQ(p.position, (Vec3{0, 5, 0}));
}

TEST(WorldBend, FormulaAndGlobals) {
  // The globals are shared by the whole process: cleared here so that earlier values don't count,
  // and at the end so that later tests see no bend.
  ShaderGlobals::clear();
  Vec3 p{3, 1, 40};
  EXPECT_EQ(ShaderGlobals::bendPoint(p), p);  // nothing set: no bend
  ShaderGlobals::setVector("_BendAmount", Vec3{0, 0, 0});
  ShaderGlobals::setFloat("_Power", 2);
  EXPECT_EQ(ShaderGlobals::bendPoint(p), p);

  struct Case {
    Vec3 amount, origin;
    float falloff, power;
    Vec3 point, expectedOffset;
  };
  const Case cases[] = {
      {{0, -0.01f, 0}, {0, 0, 0}, 0, 2, {0, 0, 10}, {0, -1, 0}},
      {{0, -0.01f, 0}, {0, 0, 0}, 5, 2, {0, 0, 10}, {0, -0.25f, 0}},   // falloff: the first 5 units stay flat
      {{0, -0.01f, 0}, {0, 0, 0}, 20, 2, {0, 0, 10}, {0, 0, 0}},
      {{0.1f, 0, 0}, {0, 0, 0}, 0, 1, {6, 7, 8}, {1, 0, 0}},          // radial distance in x-z, height ignored
      {{0, -0.01f, 0}, {100, 0, 100}, 0, 2, {100, 3, 90}, {0, -1, 0}}, // measured from the origin
  };
  for (const Case& c : cases) {
    // The offset is amount * max(0, distance - falloff) ^ power. With falloff 5 that is -0.01 * 5
    // * 5 = -0.25. With falloff 20 the clamp matters: squaring -10 would give -1 instead of 0.
    Vec3 o = bendOffset(c.point, c.amount, c.origin, c.falloff, c.power);
    EXPECT_NEAR(o.x, c.expectedOffset.x, 1e-4f);
    EXPECT_NEAR(o.y, c.expectedOffset.y, 1e-4f);
    EXPECT_NEAR(o.z, c.expectedOffset.z, 1e-4f);
  }
  ShaderGlobals::setVector("_BendAmount", Vec3{0, -0.01f, 0});
  ShaderGlobals::setVector("_BendOrigin", Vec3{0, 0, 0});
  ShaderGlobals::setFloat("_BendFalloff", 0);
  // The power is still the 2 set near the top, so this repeats the first case through the globals:
  // -0.01 * 10 * 10 = -1.
  Vec3 bent = ShaderGlobals::bendPoint({0, 0, 10});
  EXPECT_NEAR(bent.y, -1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(ShaderGlobals::getVector("_BendAmount").y, -0.01f);
  EXPECT_EQ(ShaderGlobals::getVector("_Unknown"), Vec4{});
  ShaderGlobals::clear();
}

}  // namespace
}  // namespace roadvex::platform
