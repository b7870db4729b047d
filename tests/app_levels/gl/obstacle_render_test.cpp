/*
 * Draws obstacles with the real renderer and judges them by the pixels of the finished picture.
 * The suite shares one window, while each test starts from a sun set up in SetUp and adds its own
 * ground, objects and camera before it asks for a frame. The line-up test projects known world
 * points through the camera and counts matching pixels around them. The level test builds a road
 * first and then a layout on it, checks that something drawable came out and that GL reported no
 * error, and leaves the look of it to the saved screenshot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/content/level_layouts.hpp"
#include "app/content/mesh_shapes.hpp"
#include "app/content/obstacle_models.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "support/render_window_fixture.hpp"
#include "support/temp_dir.hpp"
#include "track/road/road_json.hpp"
#include "track/road/vialith.hpp"
#include "track/vialith_controller.hpp"

namespace roadvex::app {
namespace {

using platform::Camera;
using platform::Material;
using platform::MeshRenderer;
using platform::Quat;
using platform::RgbaImage;
using platform::SceneObject;
using platform::Vec3;

using testing::pixelAt;
using testing::Rgb;
using testing::shotPath;

class ObstacleRenderTest : public testing::RenderWindowFixture {
 protected:
  static void SetUpTestSuite() { openWindow("obstacles", 960, 600); }
  void SetUp() override {
    RenderWindowFixture::SetUp();
    SceneObject* sun = engine_.createObject("Sun");
    sun->transform().setRotation(Quat::euler(50, -35, 0));
    sun->addComponent<platform::Light>()->intensity = 1.05f;
  }
  void addGround() {
    MeshData m;
    MeshShapes::addQuadUp(m, {0, -0.01f, 0}, 2000, 2000, Color::hex(0x6f9e58));
    engine_.createObject("Ground")->addComponent<MeshRenderer>(std::make_shared<const MeshData>(std::move(m)),
                                                                 Material::create());
  }
  // How many pixels in a square around a screen point pass `test`.
  template <class Test>
  static int countNear(const RgbaImage& img, Vec3 screen, int radius, Test test) {
    // Each passing pixel adds one, as a bool counts as 0 or 1. A radius of 14 looks at 29 x 29 =
    // 841 pixels, a radius of 4 at 9 x 9 = 81.
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        n += test(pixelAt(img, screen + Vec3{static_cast<float>(dx), static_cast<float>(dy), 0}));
    return n;
  }
};

// Each kind stands where it was put and shows its own colour: orange cones, red-striped barriers,
// wooden crates, blue barrels.
TEST_F(ObstacleRenderTest, EachKindShowsItsColourWhereItStands) {
  addGround();
  Camera* cam = addCamera({0, 2.5f, -7}, {0, 0.5f, 0}, 45);
  struct Look {
    ObstacleKind kind;
    float x;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*colour)(Rgb);
  };
  const Look looks[] = {
      {ObstacleKind::Cone, -4.5f, [](Rgb p) { return p.r > 170 && p.g > 50 && p.g < 150 && p.b < 80; }},
      {ObstacleKind::Barrier, -1.5f, [](Rgb p) { return p.r > 150 && p.g < 80 && p.b < 80; }},
      {ObstacleKind::Crate, 1.5f, [](Rgb p) { return p.r > 110 && p.g > 60 && p.b < 90 && p.r > p.g && p.g > p.b; }},
      {ObstacleKind::Barrel, 4.0f, [](Rgb p) { return p.b > 120 && p.r < 90 && p.b > p.g; }},
  };
  for (const Look& l : looks) CreateObstacle(engine_, nullptr, l.kind, {l.x, 0, 0}, Quat::yaw(180));  // facing the camera
  const RgbaImage img = frame();
  platform::writePng(shotPath("obstacles-lineup.png").string(), img);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
  for (const Look& l : looks) {
    SCOPED_TRACE(ObstacleKindName(l.kind));
    const float height = ObstacleSpecOf(l.kind).size.y;
    const bool barrier = l.kind == ObstacleKind::Barrier;  // sampled on a red stripe of its board
    const Vec3 at = cam->worldToScreenPoint({l.x + (barrier ? 0.4f : 0.0f), height * (barrier ? 0.8f : 0.45f), 0});
    // More than 20 of 841 pixels is a low bar on purpose of the shape: a narrow obstacle fills
    // little of the square, and shading pushes some of its pixels out of the colour range.
    EXPECT_GT(countNear(img, at, 14, l.colour), 20);
    // and only there: above it the background shows
    const Vec3 above = cam->worldToScreenPoint({l.x, height + 0.7f, 0});
    // The small square sits 0.7 m over the obstacle's top, and at most 2 of its 81 pixels may
    // pass. This catches a colour test so loose that the background would satisfy it too.
    EXPECT_LT(countNear(img, above, 4, l.colour), 3);
  }
}

// The busiest layout seen from behind the start, for a look at how a level reads on the road.
TEST_F(ObstacleRenderTest, TheBusiestLayoutFromTheDriversView) {
  testing::TempDir data;
  data.useAsDataFolder();
  platform::Resources::setRoot(testing::sourceDir() / "assets");
  platform::PhysicsWorld physics{engine_};
  addGround();
  Kelvaro::Roadvex::RoadData road;
  road.width = 12;
  Kelvaro::Roadvex::RoadMarkerData a, b;
  b.position = {0, 0, 1500};
  b.yaw = 90;  // along +z
  a.yaw = 90;
  road.markers = {a, b};
  // The road and its controller come before the layout, which is not handed a road and places no
  // obstacles when there is none.
  auto* vialith = Kelvaro::Roadvex::buildRoad(engine_, road);
  vialith->object().addComponent<Kelvaro::Roadvex::VialithController>();
  MeshData asphalt;
  // Centred at z 750 and 1500 long, the strip covers z 0 to 1500 and so ends at marker b.
  MeshShapes::addQuadUp(asphalt, {0, 0, 750}, 12, 1500, Color::hex(0x4a4d52));
  engine_.createObject("Asphalt")->addComponent<MeshRenderer>(std::make_shared<const MeshData>(std::move(asphalt)),
                                                               Material::create());
  SceneObject* root = buildLevelLayout(engine_, nullptr, "Level10", loadLevelLayout("Level10"), 10);
  // Stops here if the layout built nothing to draw, since an empty road would still render without
  // a GL error.
  ASSERT_FALSE(root->getComponentsInChildren<MeshRenderer>(true).empty());
  // The eye is 2.5 m up and looks at a point 40 m further along the road, so the view tilts down
  // only slightly.
  addCamera({0, 2.5f, 150}, {0, 0.5f, 190}, 55);
  const RgbaImage img = frame();
  platform::writePng(shotPath("level10-drivers-view.png").string(), img);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
}

}  // namespace
}  // namespace roadvex::app
