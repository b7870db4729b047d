// Frame time of the renderer on a scene of about 100 meshes and 50k triangles, at 540 x 960.
// Needs a display: run it under xvfb-run with LIBGL_ALWAYS_SOFTWARE=1 to measure llvmpipe.
// ROADVEX_BENCH_SHOT=file.png also saves the last frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/quality.hpp"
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
    camObject->addComponent<Camera>();
    SceneObject* sun = engine.createObject("Directional Light");
    sun->transform().setRotation(Quat::lookRotation(Vec3{0.4f, -1.0f, 0.5f}.normalized()));
    sun->addComponent<Light>()->shadows = LightShadows::Hard;

    engine.createObject("Ground")->addComponent<MeshRenderer>(box({400, 1, 400}), Material::create(Color::hex(0x7cb35b)));
    engine.createObject("Road")->addComponent<MeshRenderer>(box({12, 1.05f, 400}), Material::create(Color::hex(0x5a5f66)));
    auto tree = sphere(16, 30, 1.6f);  // 960 triangles
    auto car = box({1.8f, 1.2f, 4});
    int meshes = 2;
    std::size_t triangles = 24;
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
    state.counters["drawn_triangles"] = static_cast<double>(renderer.lastFrameStats().triangles);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (const char* shot = std::getenv("ROADVEX_BENCH_SHOT")) renderer.saveScreenshot(shot);
    engine.shutdown();
  }
}
BENCHMARK(BM_RenderScene)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
