// The real window and renderer on the X server that the CTest entry starts (xvfb-run).
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/shader_globals.hpp"
#include "platform/render/window.hpp"
#include "platform_render/scene_helpers.hpp"
#include "support/render_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::platform {
namespace {

using testing::makeBox;
using testing::makeGround;

using testing::pixelAt;
using testing::Rgb;
using testing::shotPath;

class RenderWindowTest : public testing::RenderWindowFixture {
 protected:
  static void SetUpTestSuite() {
    WindowOptions o;
    o.title = "render test";
    openWindow(o);
  }

  void SetUp() override {
    ShaderGlobals::clear();
    RenderWindowFixture::SetUp();
  }
  void TearDown() override {
    RenderWindowFixture::TearDown();
    ShaderGlobals::clear();
  }

  Light* addSun(Vec3 direction, LightShadows shadows) {
    SceneObject* o = engine_.createObject("Directional Light");
    o->transform().setRotation(Quat::lookRotation(direction));
    Light* l = o->addComponent<Light>();
    l->shadows = shadows;
    return l;
  }
  SceneObject* addMesh(const std::string& name, std::shared_ptr<MeshData> mesh, Color color, Vec3 position) {
    SceneObject* o = engine_.createObject(name);
    o->transform().setPosition(position);
    o->addComponent<MeshRenderer>(mesh, Material::create(color));
    return o;
  }

  // Centre of the pixels matching a predicate, in image coordinates; count in `n`.
  template <class Pred>
  static Vec2 centroid(const RgbaImage& img, Pred pred, int& n) {
    double sx = 0, sy = 0;
    n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        auto p = img.at(x, y);
        if (pred(Rgb{p.r, p.g, p.b})) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    return n ? Vec2{static_cast<float>(sx / n), static_cast<float>(sy / n)} : Vec2{};
  }
  // A red box casting a hard shadow on grey ground, seen from behind and above.
  void addShadowedBoxScene() {
    addCamera({0, 4, -8}, {0, 1, 4});
    addSun(Vec3{0.4f, -1.0f, 0.3f}.normalized(), LightShadows::Hard);
    addMesh("Ground", makeGround(60), Color::hex(0xd0d0d0), {0, 0, 0});
    addMesh("Box", makeBox({2, 2, 2}), Color::hex(0xe03a2f), {0, 2.5f, 4});
  }
  static bool reddish(Rgb c) { return c.r > 110 && c.r > c.g * 2 && c.r > c.b * 2; }
  static bool bluish(Rgb c) { return c.b > 110 && c.b > c.r * 2 && c.b > c.g * 1.5; }
};

TEST_F(RenderWindowTest, CubesAppearWhereTheCameraProjectsThemWithFrontFacesOutward) {
  EXPECT_EQ(window_->drawableWidth(), 540);
  EXPECT_EQ(window_->drawableHeight(), 960);
  Camera* cam = addCamera({0, 3, -8}, {0, 0.5f, 0});
  addSun(Vec3{0.4f, -1.0f, 0.6f}.normalized(), LightShadows::Hard);
  addMesh("Ground", makeGround(60), Color::hex(0x6fae5a), {0, 0, 0});
  // The far (+z) face is black: if back faces were drawn instead of front faces, the cube's
  // middle would show it.
  Color faces[6] = {Color::white(), Color::black(), Color::white(), Color::white(), Color::white(), Color::white()};
  addMesh("Red", makeBox({1.5f, 1.5f, 1.5f}, faces), Color::hex(0xe03a2f), {2.2f, 0.75f, 0});
  addMesh("Blue", makeBox({1.5f, 1.5f, 1.5f}, faces), Color::hex(0x2f5fe0), {-2.2f, 0.75f, 0});

  RgbaImage img = frame();
  writePng(shotPath("cubes.png").string(), img);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
  EXPECT_TRUE(renderer_->lastFrameStats().shadowsDrawn);

  Rgb red = pixelAt(img, cam->worldToScreenPoint({2.2f, 0.75f, -0.75f}));
  Rgb blue = pixelAt(img, cam->worldToScreenPoint({-2.2f, 0.75f, -0.75f}));
  EXPECT_TRUE(reddish(red)) << red.r << "," << red.g << "," << red.b;
  EXPECT_TRUE(bluish(blue)) << blue.r << "," << blue.g << "," << blue.b;
  // +x is to the right when looking along +z.
  int nRed = 0, nBlue = 0;
  Vec2 cr = centroid(img, reddish, nRed);
  Vec2 cb = centroid(img, bluish, nBlue);
  EXPECT_GT(nRed, 1000);
  EXPECT_GT(nBlue, 1000);
  EXPECT_GT(cr.x, img.width * 0.5f);
  EXPECT_LT(cb.x, img.width * 0.5f);
  // The top of the picture is sky (blue over red), the bottom is the green ground.
  Rgb sky = pixelAt(img, {270, 940, 0});
  EXPECT_GT(sky.b, sky.r);
  Rgb ground = pixelAt(img, {270, 40, 0});
  EXPECT_GT(ground.g, ground.r);
  EXPECT_GT(ground.g, ground.b);
}

TEST_F(RenderWindowTest, ScreenshotFileHoldsTheLastFrame) {
  addCamera({0, 2, -6}, {0, 0.5f, 0});
  addSun(Vec3{0.3f, -1.0f, 0.4f}.normalized(), LightShadows::None);
  addMesh("Red", makeBox({2, 2, 2}), Color::hex(0xe03a2f), {0, 1, 0});
  renderer_->antialiasingSamples = 4;  // drawn multisampled, resolved for the screenshot
  engine_.runFrame(1.0f / 60.0f);
  testing::TempDir dir;
  std::string path = (dir / "shot.png").string();
  renderer_->saveScreenshot(path);
  RgbaImage img = readPng(path);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  // Not blank: the red cube in the middle and sky elsewhere.
  auto mid = img.at(270, 480);
  EXPECT_TRUE(reddish({mid.r, mid.g, mid.b})) << int(mid.r) << "," << int(mid.g) << "," << int(mid.b);
  auto top = img.at(270, 5);
  EXPECT_FALSE(reddish({top.r, top.g, top.b}));

  EXPECT_THROW(renderer_->saveScreenshot((dir / "missing-folder" / "x.png").string()), Failure);
}

class CornerOverlay : public OverlayPass {
 public:
  void drawOverlay(int w, int h) override {
    width = w;
    height = h;
    ++calls;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, h - 40, 60, 40);  // top-left corner, GL's origin being bottom-left
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  int width = 0, height = 0, calls = 0;
};

TEST_F(RenderWindowTest, OverlayPassesDrawOnTopOfTheSceneIntoTheScreenshot) {
  addCamera({0, 2, -6}, {0, 0.5f, 0});
  addMesh("Red", makeBox({2, 2, 2}), Color::hex(0xe03a2f), {0, 1, 0});
  CornerOverlay overlay;
  registerOverlayPass(&overlay);
  RgbaImage img = frame();
  unregisterOverlayPass(&overlay);
  EXPECT_EQ(overlay.calls, 1);
  EXPECT_EQ(overlay.width, 540);
  EXPECT_EQ(overlay.height, 960);
  auto corner = img.at(10, 10);
  EXPECT_EQ(corner.r, 255);
  EXPECT_EQ(corner.g, 0);
  EXPECT_EQ(corner.b, 255);
  auto below = img.at(10, 60);
  EXPECT_FALSE(below.r == 255 && below.g == 0 && below.b == 255);
  frame();
  EXPECT_EQ(overlay.calls, 1);  // unregistered passes are not called
}

TEST_F(RenderWindowTest, ShadowsOnlyOnHighQualityAndTheyDarkenTheGround) {
  addCamera({0, 9, -9}, {0, 0, 2});
  Vec3 sunDir = Vec3{0.5f, -1.0f, 0.2f}.normalized();
  addSun(sunDir, LightShadows::Hard);
  addMesh("Ground", makeGround(60), Color::hex(0xd0d0d0), {0, 0, 0});
  Vec3 boxPos{0, 2.5f, 2};
  addMesh("Box", makeBox({2, 2, 2}), Color::hex(0xe03a2f), boxPos);
  Camera* cam = Camera::main();
  // Where the box's shadow falls on the ground, and a lit spot as far to the other side.
  Vec3 shadowSpot = boxPos + sunDir * (boxPos.y / -sunDir.y);
  Vec3 litSpot = shadowSpot + Vec3{-8, 0, 0};

  RgbaImage high = frame();
  writePng(shotPath("shadows.png").string(), high);
  EXPECT_TRUE(renderer_->lastFrameStats().shadowsDrawn);
  Rgb inShadow = pixelAt(high, cam->worldToScreenPoint(shadowSpot));
  Rgb lit = pixelAt(high, cam->worldToScreenPoint(litSpot));
  EXPECT_LT(inShadow.r + inShadow.g + inShadow.b, 0.8 * (lit.r + lit.g + lit.b))
      << inShadow.r << " vs " << lit.r;

  for (int level : {QualitySettings::kMedium, QualitySettings::kLow}) {
    QualitySettings::setLevel(level);
    RgbaImage img = frame();
    EXPECT_FALSE(renderer_->lastFrameStats().shadowsDrawn) << level;
    Rgb noShadow = pixelAt(img, cam->worldToScreenPoint(shadowSpot));
    EXPECT_GT(noShadow.r + noShadow.g + noShadow.b, 0.9 * (lit.r + lit.g + lit.b)) << level;
  }
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

// With shadows on, receivers the shadow map cannot reach draw with a program of their own: it must
// get the frame's whole lighting (sun, fog, spot light), so they look as they do without shadows.
TEST_F(RenderWindowTest, ReceiversBeyondTheShadowMapShadeAsWithoutShadowsAndSpotLightsLight) {
  Camera* cam = addCamera({0, 4, -8}, {0, 1, 20});
  Light* sun = addSun(Vec3{0.4f, -1.0f, 0.3f}.normalized(), LightShadows::Hard);
  RenderSettings::current().fog = true;
  RenderSettings::current().fogStartDistance = 20;
  RenderSettings::current().fogEndDistance = 400;
  addMesh("Ground", makeGround(400), Color::hex(0xd0d0d0), {0, 0, 0});
  addMesh("Box", makeBox({2, 2, 2}), Color::hex(0xe03a2f), {2, 2.5f, 4});
  addMesh("FarBox", makeBox({14, 14, 14}), Color::hex(0x3060e0), {0, 7, 150});
  SceneObject* spotObject = engine_.createObject("Spot");
  spotObject->transform().setPosition({-4, 6, 4});
  spotObject->transform().lookAt({-4, 0, 5});
  Light* spot = spotObject->addComponent<Light>();
  spot->type = LightType::Spot;
  spot->range = 20;
  spot->spotAngle = 50;
  spot->intensity = 1.5f;
  const Vec3 farFace{0, 7, 142.9f}, spotted{-4, 0, 5}, shadowSpot = Vec3{2, 2.5f, 4} + Vec3{0.4f, -1.0f, 0.3f}.normalized() * 2.5f;

  RgbaImage shadowed = frame();
  sun->shadows = LightShadows::None;
  RgbaImage plain = frame();
  spot->intensity = 0;
  RgbaImage noSpot = frame();

  Rgb a = pixelAt(shadowed, cam->worldToScreenPoint(farFace)), b = pixelAt(plain, cam->worldToScreenPoint(farFace));
  EXPECT_GT(a.b, a.r);  // the far box is there, blue
  EXPECT_EQ(a.r, b.r);
  EXPECT_EQ(a.g, b.g);
  EXPECT_EQ(a.b, b.b);
  Rgb inShadow = pixelAt(shadowed, cam->worldToScreenPoint(shadowSpot)), unshadowed = pixelAt(plain, cam->worldToScreenPoint(shadowSpot));
  EXPECT_LT(inShadow.r + inShadow.g + inShadow.b, 0.8 * (unshadowed.r + unshadowed.g + unshadowed.b));
  Rgb lit = pixelAt(shadowed, cam->worldToScreenPoint(spotted)), dark = pixelAt(noSpot, cam->worldToScreenPoint(spotted));
  EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 30);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

// The shadow map leaves out the faces turned away from the sun, except on double-sided materials:
// a double-sided sheet casts its shadow whichever side faces the sun.
TEST_F(RenderWindowTest, DoubleSidedSheetsCastShadowsFromEitherSide) {
  Camera* cam = addCamera({0, 9, -9}, {0, 0, 2});
  Vec3 sunDir = Vec3{0.5f, -1.0f, 0.2f}.normalized();
  addSun(sunDir, LightShadows::Hard);
  addMesh("Ground", makeGround(60), Color::hex(0xd0d0d0), {0, 0, 0});
  Vec3 sheetPos{0, 2.5f, 2};
  SceneObject* sheet = addMesh("Sheet", makeGround(3), Color::hex(0xe03a2f), sheetPos);
  sheet->getComponent<MeshRenderer>()->material()->doubleSided = true;
  const Vec3 shadowSpot = sheetPos + sunDir * (sheetPos.y / -sunDir.y), litSpot = shadowSpot + Vec3{-8, 0, 0};
  for (float roll : {0.0f, 180.0f}) {
    sheet->transform().setRotation(Quat::euler(0, 0, roll));
    RgbaImage img = frame();
    Rgb inShadow = pixelAt(img, cam->worldToScreenPoint(shadowSpot)), lit = pixelAt(img, cam->worldToScreenPoint(litSpot));
    EXPECT_LT(inShadow.r + inShadow.g + inShadow.b, 0.8 * (lit.r + lit.g + lit.b)) << "roll " << roll;
  }
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

// Frames drawn straight into the window are not kept: the screenshot draws the scene again, and
// it must be the picture a kept frame gives, overlays included.
TEST_F(RenderWindowTest, FramesNotKeptCaptureThePictureOfAKeptFrame) {
  addShadowedBoxScene();
  CornerOverlay overlay;
  registerOverlayPass(&overlay);
  RgbaImage kept = frame();
  renderer_->keepsFrames = false;
  RgbaImage direct = frame();
  const RenderStats presented = renderer_->lastFrameStats();
  unregisterOverlayPass(&overlay);
  EXPECT_EQ(overlay.calls, 3);  // the kept frame, the frame shown, and its capture
  ASSERT_EQ(direct.width, kept.width);
  ASSERT_EQ(direct.height, kept.height);
  EXPECT_TRUE(direct.pixels == kept.pixels);
  auto corner = direct.at(10, 10);
  EXPECT_EQ(corner.r, 255);
  EXPECT_EQ(corner.b, 255);
  EXPECT_TRUE(presented.shadowsDrawn);
  EXPECT_GT(presented.drawCalls, 0);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

// A frame presented late is shown once, when the next frame's drawing begins or when asked, and
// looks the same as one shown at once.
TEST_F(RenderWindowTest, LatePresentedFramesAreEachShownOnceAndLookTheSame) {
  addShadowedBoxScene();
  renderer_->keepsFrames = false;
  RgbaImage atOnce = frame();
  renderer_->presentsLate = true;
  const long before = window_->framesPresented();
  renderer_->renderFrame();
  EXPECT_EQ(window_->framesPresented(), before);
  renderer_->renderFrame();
  EXPECT_EQ(window_->framesPresented(), before + 1);
  renderer_->presentPendingFrame();
  renderer_->presentPendingFrame();
  EXPECT_EQ(window_->framesPresented(), before + 2);
  RgbaImage late = renderer_->captureFrame();
  EXPECT_TRUE(late.pixels == atOnce.pixels);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

// Low lights per vertex: on flat faces it must give the colours of the per-pixel path, sides lit
// and shaded alike, fog included.
TEST_F(RenderWindowTest, LowQualityVertexLightingMatchesThePerPixelLightingOfFlatFaces) {
  Camera* cam = addCamera({-4, 4, -7}, {0, 1, 0});
  addSun(Vec3{0.6f, -0.7f, 0.4f}.normalized(), LightShadows::None);
  RenderSettings::current().fogStartDistance = 5;
  RenderSettings::current().fogEndDistance = 40;
  addMesh("Ground", makeGround(60), Color::hex(0x7cb35b), {0, 0, 0});
  addMesh("Box", makeBox({2, 2, 2}), Color::hex(0xe0a030), {0, 1, 0});
  const Vec3 spots[] = {{0, 1, -1.01f}, {-1.01f, 1, 0}, {0, 2.01f, 0}, {3, 0, 6}, {-10, 0, 25}};
  QualitySettings::setLevel(QualitySettings::kMedium);
  ShaderGlobals::setMaximumLOD(200);  // no specular: the terms both paths share
  RgbaImage perPixel = frame();
  QualitySettings::setLevel(QualitySettings::kLow);
  RgbaImage perVertex = frame();
  writePng(shotPath("vertex_lighting.png").string(), perVertex);
  for (const Vec3& spot : spots) {
    Rgb a = pixelAt(perPixel, cam->worldToScreenPoint(spot)), b = pixelAt(perVertex, cam->worldToScreenPoint(spot));
    EXPECT_NEAR(a.r, b.r, 8) << spot.x << "," << spot.y << "," << spot.z;
    EXPECT_NEAR(a.g, b.g, 8) << spot.x << "," << spot.y << "," << spot.z;
    EXPECT_NEAR(a.b, b.b, 8) << spot.x << "," << spot.y << "," << spot.z;
  }
  // The faces still differ: the lighting is not flat.
  Rgb front = pixelAt(perVertex, cam->worldToScreenPoint(spots[0])), side = pixelAt(perVertex, cam->worldToScreenPoint(spots[1]));
  EXPECT_GT(std::abs(front.r - side.r) + std::abs(front.g - side.g), 20);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

TEST_F(RenderWindowTest, WorldBendMovesDistantGeometryAndZeroBendChangesNothing) {
  Camera* cam = addCamera({0, 3, -10}, {0, 1, 10});
  addSun(Vec3{0.3f, -1.0f, 0.5f}.normalized(), LightShadows::None);
  addMesh("Far", makeBox({2, 2, 2}), Color::hex(0xe03a2f), {0, 1, 20});
  int n = 0;
  Vec2 straight = centroid(frame(), reddish, n);
  ASSERT_GT(n, 100);

  ShaderGlobals::setVector("_BendAmount", Vec3{0, 0, 0});
  ShaderGlobals::setVector("_BendOrigin", cam->transform().position());
  ShaderGlobals::setFloat("_Power", 2);
  Vec2 zero = centroid(frame(), reddish, n);
  EXPECT_NEAR(zero.y, straight.y, 0.5f);

  // Bending down 0.004 per squared unit beyond the origin: the box at 30 units drops ~3.6 units.
  ShaderGlobals::setVector("_BendAmount", Vec3{0, -0.004f, 0});
  RgbaImage bent = frame();
  writePng(shotPath("bend.png").string(), bent);
  Vec2 down = centroid(bent, reddish, n);
  ASSERT_GT(n, 50);
  EXPECT_GT(down.y, straight.y + 30);  // lower on screen means a larger image row
}

TEST_F(RenderWindowTest, LinesAndParticlesAreDrawn) {
  Camera* cam = addCamera({0, 2, -8}, {0, 2, 0});
  SceneObject* lineObject = engine_.createObject("Line");
  LineRenderer* line = lineObject->addComponent<LineRenderer>();
  line->setPositions({{-3, 1, 0}, {0, 1.2f, 0}, {3, 1, 0}});
  line->startWidth = 0.3f;
  line->endWidth = 0.3f;
  line->setColor(Color{1, 0, 1, 1});

  SceneObject* fx = engine_.createObject("Sparks");
  fx->transform().setPosition({0, 3.5f, 0});
  ParticleSystem* ps = fx->addComponent<ParticleSystem>();
  ps->startSpeed = {0, 0};
  ps->startSize = {1.2f, 1.2f};
  ps->startLifetime = {5, 5};
  ps->startColor = Color{1, 0.9f, 0.1f, 1};
  ps->emit(5);

  RgbaImage img = frame();
  writePng(shotPath("effects.png").string(), img);
  Rgb onLine = pixelAt(img, cam->worldToScreenPoint({1.5f, 1.1f, 0}));
  EXPECT_GT(onLine.r, 200);
  EXPECT_LT(onLine.g, 60);
  EXPECT_GT(onLine.b, 200);
  Rgb spark = pixelAt(img, cam->worldToScreenPoint({0, 3.5f, 0}));
  EXPECT_GT(spark.r, 200);
  EXPECT_GT(spark.g, 180);
  EXPECT_LT(spark.b, 100);
}

// The last resize the window reports within a second; the event's type stays None when none came.
WindowEvent waitForResize(Window& window) {
  WindowEvent e;
  for (int i = 0; i < 200 && e.type != WindowEventType::Resized; ++i) {
    WindowEvent next;
    while (window.pollEvent(next))
      if (next.type == WindowEventType::Resized) e = next;
    if (e.type != WindowEventType::Resized) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return e;
}

TEST_F(RenderWindowTest, ResizingReportsAnEventAndTheFrameFollows) {
  addCamera({0, 2, -6}, {0, 0.5f, 0});
  window_->setSize(400, 700);
  WindowEvent e = waitForResize(*window_);
  ASSERT_EQ(e.type, WindowEventType::Resized);
  EXPECT_EQ(e.width, 400);
  EXPECT_EQ(e.height, 700);
  EXPECT_EQ(Device::screenSize(), (Vec2{400, 700}));
  RgbaImage img = frame();
  EXPECT_EQ(img.width, 400);
  EXPECT_EQ(img.height, 700);
  window_->setSize(540, 960);
  while (window_->pollEvent(e)) {
  }
}

// Even without a window manager (as here, under Xvfb) fullscreen covers the display, and leaving it
// gives the window back its size.
TEST_F(RenderWindowTest, FullscreenCoversTheDisplayAndLeavingItRestoresTheWindow) {
  addCamera({0, 2, -6}, {0, 0.5f, 0});
  waitForResize(*window_);
  const int w = window_->width(), h = window_->height();
  window_->setFullscreen(true);
  EXPECT_TRUE(window_->fullscreen());
  WindowEvent e = waitForResize(*window_);
  ASSERT_EQ(e.type, WindowEventType::Resized);
  EXPECT_EQ(e.width, 1280);
  EXPECT_EQ(e.height, 1024);
  EXPECT_EQ(frame().width, 1280);
  window_->toggleFullscreen();
  EXPECT_FALSE(window_->fullscreen());
  e = waitForResize(*window_);
  EXPECT_EQ(e.width, w);
  EXPECT_EQ(e.height, h);
  EXPECT_EQ(Device::screenSize(), (Vec2{static_cast<float>(w), static_cast<float>(h)}));
}

TEST_F(RenderWindowTest, MeshChangedInPlaceIsRedrawnAfterMarkMeshChanged) {
  Camera* cam = addCamera({0, 2, -6}, {0, 0.5f, 0});
  addSun(Vec3{0.3f, -1.0f, 0.6f}.normalized(), LightShadows::None);
  auto mesh = makeBox({2, 2, 2});
  SceneObject* a = addMesh("A", mesh, Color::white(), {0, 1, 0});
  // A second renderer shares the mesh and its GPU copy.
  addMesh("B", mesh, Color::white(), {0, 1, 30});
  for (Color& c : mesh->colors) c = Color::hex(0xe03a2f);
  Vec3 front = cam->worldToScreenPoint({0, 1, -1});
  EXPECT_TRUE(reddish(pixelAt(frame(), front)));
  // An unchanged mesh is not uploaded again, and a changed one once for both renderers.
  frame();
  EXPECT_EQ(renderer_->lastFrameStats().meshUploads, 0);

  for (Color& c : mesh->colors) c = Color::hex(0x2f5fe0);
  a->getComponent<MeshRenderer>()->markMeshChanged();
  Rgb now = pixelAt(frame(), front);
  EXPECT_TRUE(bluish(now)) << now.r << "," << now.g << "," << now.b;
  EXPECT_EQ(renderer_->lastFrameStats().meshUploads, 1);
}

TEST_F(RenderWindowTest, RendererWithoutMaterialsDrawsPlainGrey) {
  Camera* cam = addCamera({0, 2, -6}, {0, 0.5f, 0});
  addSun(Vec3{0.3f, -1.0f, 0.6f}.normalized(), LightShadows::None);
  SceneObject* o = engine_.createObject("Bare");
  o->transform().setPosition({0, 1, 0});
  o->addComponent<MeshRenderer>()->setMesh(makeBox({2, 2, 2}));
  Rgb c = pixelAt(frame(), cam->worldToScreenPoint({0, 1, -1}));
  EXPECT_NEAR(c.r, c.g, 12);
  EXPECT_NEAR(c.g, c.b, 30);
  EXPECT_GT(c.r, 90);
  Rgb sky = pixelAt(renderer_->captureFrame(), {270, 940, 0});
  EXPECT_GT(sky.b, c.b + 20);  // the box is not sky
}

// Raw SDL events as the desktop would deliver them, and what the window makes of them.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}
void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&e);
}

TEST_F(RenderWindowTest, DesktopEventsBecomeNeutralWindowEvents) {
  WindowEvent e;
  while (window_->pollEvent(e)) {
  }
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  pushMouse(SDL_MOUSEMOTION, 30, 40);
  pushMouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);  // not the primary button
  pushMouse(SDL_MOUSEBUTTONUP, 31, 41);
  pushMouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);  // mouse made from touch
  // Touch: the first finger is the pointer; a second finger is ignored.
  pushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  pushFinger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);
  pushFinger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
  pushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  pushMouse(SDL_MOUSEBUTTONDOWN, 3, 3);  // the finger owns the pointer
  pushFinger(SDL_FINGERUP, 8, 0.2f, 0.2f);
  pushFinger(SDL_FINGERUP, 7, 1.0f, 1.0f);
  pushKey(SDL_KEYDOWN, SDLK_t);
  pushKey(SDL_KEYDOWN, SDLK_t, true);  // auto-repeat
  pushKey(SDL_KEYUP, SDLK_t);
  pushKey(SDL_KEYDOWN, SDLK_F11);
  pushKey(SDL_KEYDOWN, SDLK_SPACE);
  pushKey(SDL_KEYDOWN, SDLK_LEFT);
  pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);

  std::vector<WindowEvent> got;
  while (window_->pollEvent(e)) got.push_back(e);
  using T = WindowEventType;
  struct Want {
    T type;
    float x, y;
    std::string key;
  };
  const Want want[] = {
      {T::PointerDown, 10, 20, ""}, {T::PointerMove, 30, 40, ""}, {T::PointerUp, 31, 41, ""},
      {T::PointerDown, 270, 240, ""}, {T::PointerMove, 270, 480, ""}, {T::PointerUp, 540, 960, ""},
      {T::KeyDown, 0, 0, "T"}, {T::KeyUp, 0, 0, "T"}, {T::KeyDown, 0, 0, "F11"}, {T::KeyDown, 0, 0, "Space"},
      {T::KeyDown, 0, 0, "Left"}, {T::KeyDown, 0, 0, "Escape"}, {T::Quit, 0, 0, ""},
  };
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].type, want[i].type);
    EXPECT_FLOAT_EQ(got[i].x, want[i].x);
    EXPECT_FLOAT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].key, want[i].key);
  }
}

}  // namespace
}  // namespace roadvex::platform
