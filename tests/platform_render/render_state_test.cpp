// Materials, settings, overlays, screenshots and frame pacing without a window.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/overlay_registry.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform_render/scene_helpers.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::platform {
namespace {

TEST(Material, NamedPropertiesMapOntoTheFieldsAndKeywords) {
  Material m;
  m.setColor("_Color", Color{0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_EQ(m.color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  m.setColor("_EmissionColor", Color{1, 0, 0, 1});
  EXPECT_EQ(m.emissionColor, (Color{1, 0, 0, 1}));
  // The emission colour alone does not make a material emissive. The _EMISSION keyword decides, so
  // setting one has to be paired with enabling the other.
  EXPECT_FALSE(m.emissive());
  m.enableKeyword("_EMISSION");
  EXPECT_TRUE(m.emissive());
  m.disableKeyword("_EMISSION");
  EXPECT_FALSE(m.emissive());
  m.setVector("_BendAmount", Vec4{1, 2, 3, 0});
  EXPECT_EQ(m.getVector("_BendAmount"), (Vec4{1, 2, 3, 0}));
  // Reading a vector that was never set gives a default Vec4 instead of failing.
  EXPECT_EQ(m.getVector("_Other"), Vec4{});
  EXPECT_FALSE(m.hasFloat("_BendHeight"));
  m.setFloat("_BendHeight", 2);
  EXPECT_FLOAT_EQ(m.getFloat("_BendHeight"), 2);
}

// material() copies the shared material on its first call and returns that copy from then on, so
// edits through it stay with one renderer. sharedMaterial() still gives the common one.
TEST(MeshRendererMaterials, OwnCopyOnFirstUseLeavesTheSharedMaterialAlone) {
  Engine engine;
  auto shared = Material::create(Color{0, 1, 0, 1});
  auto mesh = testing::makeBox({1, 1, 1});
  MeshRenderer* a = engine.createObject("A")->addComponent<MeshRenderer>(mesh, shared);
  MeshRenderer* b = engine.createObject("B")->addComponent<MeshRenderer>(mesh, shared);
  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(a->material(), own);  // the same copy afterwards
  own->color = Color{1, 0, 0, 1};
  EXPECT_EQ(shared->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(b->sharedMaterial(), shared.get());
  // Only one material was given, so index 3 yields null. materialForSubmesh() below falls back to
  // the last entry instead.
  EXPECT_EQ(a->material(3), nullptr);

  // The last material serves the sub-meshes beyond the list.
  a->setSharedMaterials({Material::create(), Material::create(Color::black())});
  EXPECT_EQ(a->materialForSubmesh(5), a->sharedMaterials()[1].get());

  // Change counts belong to the mesh: every renderer of it sees a change, a new renderer is none.
  std::uint64_t rev = a->meshRevision();
  a->markMeshChanged();
  EXPECT_GT(a->meshRevision(), rev);
  EXPECT_EQ(b->meshRevision(), a->meshRevision());
  MeshRenderer* c = engine.createObject("C")->addComponent<MeshRenderer>(mesh, shared);
  EXPECT_EQ(c->meshRevision(), a->meshRevision());
  rev = c->meshRevision();
  c->setMesh(mesh);  // the same mesh again: a change
  EXPECT_GT(b->meshRevision(), rev);

  // The box spans -0.5 to 0.5 on each axis. Doubled by the scale it reaches 1 from its centre, and
  // with the centre at x = 10 the world bounds are 9 to 11 on x and -1 to 1 on y and z.
  a->object().transform().setPosition({10, 0, 0});
  a->object().transform().setLocalScale({2, 2, 2});
  Vec3 lo, hi;
  a->worldBounds(lo, hi);
  EXPECT_EQ(lo, (Vec3{9, -1, -1}));
  EXPECT_EQ(hi, (Vec3{11, 1, 1}));
}

TEST(RenderSettingsFog, FactorByMode) {
  RenderSettings s;
  s.fogStartDistance = 10;
  s.fogEndDistance = 110;
  s.fogDensity = 0.1f;
  struct Case {
    FogMode mode;
    float distance, expected;
  };
  // A factor of 1 is no fog and 0 is full fog. Linear at 60 gives (110 - 60) / (110 - 10) = 0.5,
  // held at 1 before the start and at 0 past the end. Exponential at 10 gives exp(-0.1 * 10), and
  // the squared mode at 20 gives exp(-(0.1 * 20)^2) = exp(-4).
  const Case cases[] = {
      {FogMode::Linear, 0, 1},     {FogMode::Linear, 10, 1},
      {FogMode::Linear, 60, 0.5f}, {FogMode::Linear, 500, 0},
      {FogMode::Exponential, 10, std::exp(-1.0f)},
      {FogMode::ExponentialSquared, 10, std::exp(-1.0f)},
      {FogMode::ExponentialSquared, 20, std::exp(-4.0f)},
  };
  for (const Case& c : cases) {
    s.fogMode = c.mode;
    EXPECT_NEAR(s.fogFactor(c.distance), c.expected, 1e-5f) << static_cast<int>(c.mode) << " at " << c.distance;
  }
  // The loop leaves the mode at ExponentialSquared, which at 1000 would be practically 0, so a
  // result of 1 can only come from the switch.
  s.fog = false;
  EXPECT_EQ(s.fogFactor(1000), 1.0f);
  s.fog = true;
  s.fogMode = FogMode::Linear;
  s.fogEndDistance = s.fogStartDistance;  // no fade: a hard edge, never a division by zero
  EXPECT_EQ(s.fogFactor(5), 1.0f);
  EXPECT_EQ(s.fogFactor(15), 0.0f);
}

TEST(Quality, LevelsAreClampedAndNamed) {
  // Lower numbers mean higher quality, so 7 clamps to Low (2) and -3 to High (0). The level is
  // static state that outlives the test, which leaves it at High.
  QualitySettings::setLevel(7);
  EXPECT_EQ(QualitySettings::level(), QualitySettings::kLow);
  EXPECT_FALSE(QualitySettings::shadowsAllowed());
  QualitySettings::setLevel(-3);
  EXPECT_EQ(QualitySettings::level(), QualitySettings::kHigh);
  EXPECT_TRUE(QualitySettings::shadowsAllowed());
  EXPECT_EQ(QualitySettings::levelName(0), "High");
  EXPECT_EQ(QualitySettings::levelName(1), "Medium");
  EXPECT_EQ(QualitySettings::levelName(2), "Low");
}

struct NullPass : OverlayPass {
  void drawOverlay(int, int) override {}
};

TEST(Overlay, RegistrationKeepsOrderIgnoresDuplicatesAndUnregisters) {
  NullPass a, b, c;
  registerOverlayPass(&a);
  registerOverlayPass(&b);
  registerOverlayPass(&a);
  registerOverlayPass(nullptr);
  registerOverlayPass(&c);
  EXPECT_EQ(overlayPasses(), (std::vector<OverlayPass*>{&a, &b, &c}));
  unregisterOverlayPass(&b);
  unregisterOverlayPass(&b);
  EXPECT_EQ(overlayPasses(), (std::vector<OverlayPass*>{&a, &c}));
  // The passes are locals and the list holds their raw addresses, so they must be taken out before
  // the test returns and they dangle.
  unregisterOverlayPass(&a);
  unregisterOverlayPass(&c);
  EXPECT_TRUE(overlayPasses().empty());
}

TEST(HeadlessRenderSystem, DrawsNothingAndScreenshotsFailClearly) {
  Engine engine;
  RenderSystem renderer;
  engine.addSystem(&renderer);
  engine.runFrame(1.0f / 60.0f);  // no window, no GL context: nothing happens
  EXPECT_FALSE(renderer.hasWindow());
  EXPECT_FALSE(renderer.hasFrame());
  testing::TempDir dir;
  try {
    renderer.saveScreenshot((dir / "x.png").string());
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("no window"), std::string::npos) << f.what();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  // The renderer is declared after the engine and so destroyed first. It has to leave the engine
  // while both still exist.
  engine.removeSystem(&renderer);
}

// Red follows the column and green the row, so swapped rows or channels change the bytes. Values
// wrap past 255: row 13 gives 260, stored as 4.
RgbaImage gradient(int w, int h) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.pixels.insert(img.pixels.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20),
                                           static_cast<std::uint8_t>(x + y), 255});
  return img;
}

TEST(Png, RoundTripKeepsEveryPixelAndRowOrder) {
  testing::TempDir dir;
  RgbaImage img = gradient(7, 5);
  writePng((dir / "g.png").string(), img);
  RgbaImage back = readPng((dir / "g.png").string());
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_EQ(back.at(6, 4).r, 60);
  EXPECT_EQ(back.at(6, 4).g, 80);
}

TEST(Png, BadFilesAndBadImagesGiveClearErrors) {
  testing::TempDir dir;
  RgbaImage img = gradient(16, 16);
  std::string good = (dir / "good.png").string();
  writePng(good, img);
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(bytes.size(), 60u);

  dir.write("truncated.png", bytes.substr(0, bytes.size() / 2));
  dir.write("header-only.png", bytes.substr(0, 8));
  dir.write("garbage.png", std::string(200, '\x7f'));
  std::string flipped = bytes;
  // A PNG ends with a 12-byte IEND chunk, preceded by the 4-byte checksum of the chunk before it,
  // so this offset lies in data which that checksum covers.
  flipped[bytes.size() - 20] = static_cast<char>(flipped[bytes.size() - 20] ^ 0x55);  // inside the image data
  dir.write("corrupt.png", flipped);
  // missing.png is never written, so it covers a file that cannot be opened. Each error must name
  // the path.
  for (const char* name : {"truncated.png", "header-only.png", "garbage.png", "corrupt.png", "missing.png"}) {
    std::string path = (dir / name).string();
    try {
      readPng(path);
      ADD_FAILURE() << name << " was read";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << f.what();
    }
  }

  RgbaImage wrong = img;
  wrong.pixels.pop_back();
  EXPECT_THROW(writePng((dir / "w.png").string(), wrong), Failure);
  EXPECT_THROW(writePng((dir / "no-such-folder" / "w.png").string(), img), Failure);
  EXPECT_THROW(writePng((dir / "empty.png").string(), RgbaImage{}), Failure);
}

// A fake clock for the pacer: sleeping advances it.
struct FakeTime {
  // Starts at the clock's epoch and moves only when the test adds time or the pacer sleeps, so
  // results are repeatable and take no real waiting.
  FramePacer::Clock::time_point t{};
  std::vector<double> sleeps;
};

TEST(FramePacer, SleepsOutTheFrameAndRestartsAfterAStall) {
  FakeTime ft;
  FramePacer pacer(50);  // 20 ms frames
  pacer.now = [&] { return ft.t; };
  pacer.sleep = [&](FramePacer::Clock::duration d) {
    ft.sleeps.push_back(std::chrono::duration<double, std::milli>(d).count());
    ft.t += d;
  };
  using std::chrono::milliseconds;
  pacer.waitForNextFrame();
  ft.t += milliseconds(5);  // a quick frame waits out the rest
  // The result is the whole frame in seconds, sleep included: 5 ms of work plus 15 ms of sleep.
  EXPECT_NEAR(pacer.waitForNextFrame(), 0.020, 1e-6);
  EXPECT_NEAR(ft.sleeps.back(), 15.0, 1e-3);
  ft.t += milliseconds(25);  // a slightly slow frame: the next one is due at once
  std::size_t sleeps = ft.sleeps.size();
  EXPECT_NEAR(pacer.waitForNextFrame(), 0.025, 1e-6);
  EXPECT_EQ(ft.sleeps.size(), sleeps);
  ft.t += milliseconds(200);  // a stall: no burst of frames to catch up afterwards
  // The schedule restarts at the end of the stall, so the next frame is due 20 ms later and 1 ms
  // of work leaves 19 ms to sleep. On the old schedule it would be overdue and not sleep.
  pacer.waitForNextFrame();
  ft.t += milliseconds(1);
  EXPECT_NEAR(pacer.waitForNextFrame(), 0.020, 1e-6);
  EXPECT_NEAR(ft.sleeps.back(), 19.0, 1e-3);

  pacer.setTargetFrameRate(0);  // unlimited: never sleeps
  sleeps = ft.sleeps.size();
  ft.t += milliseconds(3);
  pacer.waitForNextFrame();
  ft.t += milliseconds(3);
  EXPECT_NEAR(pacer.waitForNextFrame(), 0.003, 1e-6);
  EXPECT_EQ(ft.sleeps.size(), sleeps);
}

}  // namespace
}  // namespace roadvex::platform
