// Frame time of the renderer at 540 x 960 on a scene like a level's: a road 2 km long with its
// markings (50,000 triangles, most of them out of view), 50 trees and 50 cars. Arguments: quality
// level (0 High, 1 Medium, 2 Low) and how the road is built (0: one mesh for the whole road, as
// the worlds were built before; 1: one mesh per 80 m stretch, as they are now, so that culling
// drops what is out of view). Needs a display: run it under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1
// to measure llvmpipe. ROADVEX_BENCH_SHOT=file.png also saves the last frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform/render/window.hpp"

using namespace roadvex::platform;

namespace {

// A UV sphere of rings x segments quads (smooth normals), front faces outward.
std::shared_ptr<MeshData> sphere(int rings, int segments, float radius) {
  auto m = std::make_shared<MeshData>();
  for (int r = 0; r <= rings; ++r) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
    }
  }
  auto idx = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = idx(r, s), b = idx(r, s + 1), c = idx(r + 1, s + 1), d = idx(r + 1, s);
      m->triangles().insert(m->triangles().end(), {a, b, c, a, c, d});
    }
  return m;
}

std::shared_ptr<MeshData> box(Vec3 size) {
  auto m = std::make_shared<MeshData>();
  Vec3 h = size * 0.5f;
  const Vec3 faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                            {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                            {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (auto& f : faces) {
    Vec3 c = Vec3::scale(f[0], h), u = Vec3::scale(f[1], h), v = Vec3::scale(f[2], h);
    auto base = static_cast<std::uint32_t>(m->vertices.size());
    for (Vec3 p : {c - u - v, c - u + v, c + u + v, c + u - v}) {
      m->vertices.push_back(p);
      m->normals.push_back(f[0]);
    }
    m->triangles().insert(m->triangles().end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  return m;
}

// Road surface and three marking strips from z0 to z1 in 1 m steps, with per-vertex colours.
void addRoadStretch(MeshData& m, float z0, float z1) {
  struct Strip { float x0, x1, lift; Color color; };
  const Strip strips[] = {{-6, 6, 0, Color::hex(0x5a5f66)}, {-5.5f, -5.25f, 0.03f, Color::white()},
                          {5.25f, 5.5f, 0.03f, Color::white()}, {-0.11f, 0.11f, 0.03f, Color::hex(0xf2c230)}};
  for (float z = z0; z < z1; z += 1.0f)
    for (const Strip& s : strips) {
      auto base = static_cast<std::uint32_t>(m.vertices.size());
      for (Vec3 p : {Vec3{s.x0, s.lift, z}, Vec3{s.x0, s.lift, z + 1}, Vec3{s.x1, s.lift, z + 1}, Vec3{s.x1, s.lift, z}}) {
        m.vertices.push_back(p);
        m.normals.push_back(Vec3::up());
        m.colors.push_back(s.color);
      }
      m.triangles().insert(m.triangles().end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void BM_RenderScene(benchmark::State& state) {
  QualitySettings::setLevel(static_cast<int>(state.range(0)));
  std::unique_ptr<Window> window;
  try {
    window = std::make_unique<Window>();
  } catch (const Failure& f) {
    state.SkipWithError(f.what());
    return;
  }
  {
    Engine engine;
    RenderSystem renderer(window.get());
    SceneObject* camObject = engine.createObject("Main Camera");
    camObject->setTag("MainCamera");
    camObject->transform().setPosition({0, 6, -12});
    camObject->transform().lookAt({0, 0, 10});
    // As the chase camera: the far plane just past the end of the fog.
    camObject->addComponent<Camera>()->farClipPlane = RenderSettings::current().fogEndDistance + 50;
    SceneObject* sun = engine.createObject("Directional Light");
    sun->transform().setRotation(Quat::lookRotation(Vec3{0.4f, -1.0f, 0.5f}.normalized()));
    sun->addComponent<Light>()->shadows = LightShadows::Hard;

    int meshes = 1;
    // Ground box, and the road: four strips of two triangles per metre.
    std::size_t triangles = 12 + 2040 * 8;
    engine.createObject("Ground")->addComponent<MeshRenderer>(box({400, 1, 400}), Material::create(Color::hex(0x7cb35b)));
    const bool cells = state.range(1) != 0;
    const float roadLength = 2000, cell = 80;
    auto roadMaterial = Material::create(Color::white());
    auto whole = std::make_shared<MeshData>();
    for (float z = -40; z < roadLength; z += cell) {
      if (!cells) {
        addRoadStretch(*whole, z, z + cell);
        continue;
      }
      auto piece = std::make_shared<MeshData>();
      addRoadStretch(*piece, z, z + cell);
      engine.createObject("Road")->addComponent<MeshRenderer>(piece, roadMaterial);
      ++meshes;
    }
    if (!cells) {
      engine.createObject("Road")->addComponent<MeshRenderer>(whole, roadMaterial);
      ++meshes;
    }
    auto tree = sphere(16, 30, 1.6f);  // 960 triangles
    auto car = box({1.8f, 1.2f, 4});
    for (int i = 0; i < 50; ++i) {
      float z = static_cast<float>(i) * 8.0f - 20.0f;
      float side = i % 2 ? 1.0f : -1.0f;
      SceneObject* t = engine.createObject("Tree");
      t->transform().setPosition({side * (10.0f + static_cast<float>(i % 3) * 3), 2.0f, z});
      t->addComponent<MeshRenderer>(tree, Material::create(Color::hex(i % 3 ? 0x3f8f4a : 0x2f7a3d)));
      SceneObject* c = engine.createObject("Car");
      c->transform().setPosition({static_cast<float>(i % 3 - 1) * 3.5f, 1.1f, z + 3});
      c->addComponent<MeshRenderer>(car, Material::create(Color::hex(i % 4 ? 0xf2c230 : 0xe03a2f)));
      meshes += 2;
      triangles += tree->triangleCount() + car->triangleCount();
    }
    engine.runFrame(1.0f / 60.0f);  // uploads
    for (auto _ : state) renderer.renderFrame();
    state.counters["meshes"] = meshes;
    state.counters["triangles"] = static_cast<double>(triangles);
    const RenderStats& stats = renderer.lastFrameStats();
    state.counters["drawn_triangles"] = static_cast<double>(stats.triangles);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["culled"] = stats.meshesCulled;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (const char* shot = std::getenv("ROADVEX_BENCH_SHOT")) renderer.saveScreenshot(shot);
    engine.shutdown();
  }
}
BENCHMARK(BM_RenderScene)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"quality", "cells"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
