// The car models and the chase camera's view drawn by the real renderer; the screenshots are kept
// in <build>/render-shots for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/content/car_models.hpp"
#include "app/content/mesh_shapes.hpp"
#include "camera/camera_script.hpp"
#include "camera/steering_link.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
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
#include "vehicles/car_type.hpp"

namespace roadvex::app {
namespace {

using platform::Camera;
using platform::Light;
using platform::Material;
using platform::MeshRenderer;
using platform::Quat;
using platform::RgbaImage;
using platform::SceneObject;

using testing::pixelAt;
using testing::Rgb;
using testing::shotPath;

constexpr CarModelKind kAllKinds[] = {CarModelKind::Player, CarModelKind::Enemy, CarModelKind::Hatchback,
                                      CarModelKind::Sedan,  CarModelKind::Van,   CarModelKind::Pickup,
                                      CarModelKind::Taxi};

// Draws into one window per suite; each test builds its own scene.
class RenderFixture : public testing::RenderWindowFixture {
 protected:
  static void openWindow(int w, int h) { RenderWindowFixture::openWindow("car models", w, h); }
  void SetUp() override {
    RenderWindowFixture::SetUp();
    registerCarModels();
  }
  void addSun() {
    SceneObject* o = engine_.createObject("Sun");
    o->transform().setRotation(Quat::euler(50, -35, 0));
    Light* l = o->addComponent<Light>();
    l->shadows = platform::LightShadows::Soft;
    l->intensity = 1.05f;
  }
  void addMesh(const char* name, MeshData mesh) {
    SceneObject* o = engine_.createObject(name);
    o->addComponent<MeshRenderer>(std::make_shared<const MeshData>(std::move(mesh)), Material::create());
  }
  // A car model placed on the ground, turned the way the car assembly turns it, facing `yaw`.
  SceneObject* addCar(CarModelKind kind, Vec3 at, float yaw) {
    SceneObject* car = engine_.createObject("car");
    car->transform().setPosition(at);
    car->transform().setRotation(Quat::yaw(yaw));
    SceneObject* model = platform::Resources::instantiate(CarModelPath(kind), &car->transform());
    model->transform().setLocalRotation(Quat::yaw(-90.0f));
    return car;
  }
  // The pixel scoring best in a square around a screen point.
  template <class Score>
  static Rgb bestNear(const RgbaImage& img, Vec3 screen, int radius, Score score) {
    Rgb best = pixelAt(img, screen);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        Rgb p = pixelAt(img, screen + Vec3{static_cast<float>(dx), static_cast<float>(dy), 0});
        if (score(p) > score(best)) best = p;
      }
    return best;
  }
  static int brightness(Rgb p) { return p.r + p.g + p.b; }
  static int redness(Rgb p) { return 2 * p.r - p.g - p.b; }
  // Share of pixels in a square around a screen point that differ clearly between two images.
  static float changedShare(const RgbaImage& a, const RgbaImage& b, Vec3 screen, int radius) {
    int changed = 0, all = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        Vec3 s = screen + Vec3{static_cast<float>(dx), static_cast<float>(dy), 0};
        Rgb p = pixelAt(a, s), q = pixelAt(b, s);
        changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40;
        ++all;
      }
    return static_cast<float>(changed) / static_cast<float>(all);
  }

  static MeshData ground(float size) {
    MeshData m;
    MeshShapes::addQuadUp(m, {0, -0.01f, 0}, size, size, Color::hex(0x6f9e58));
    return m;
  }
  // A straight road along +z: asphalt, edge lines and dashed lane lines (three lanes, 12 m).
  static MeshData road(float length) {
    MeshData m;
    MeshShapes::addQuadUp(m, {0, 0.0f, length * 0.5f - 40}, 12, length, Color::hex(0x4a4d52));
    for (float x : {-5.7f, 5.7f}) MeshShapes::addQuadUp(m, {x, 0.01f, length * 0.5f - 40}, 0.2f, length, Color::hex(0xe8e8e0));
    for (float x : {-2.0f, 2.0f})
      for (float z = -40; z < length - 40; z += 9) MeshShapes::addQuadUp(m, {x, 0.01f, z}, 0.18f, 3.5f, Color::hex(0xe8e8e0));
    return m;
  }
};

class CarModelRenderTest : public RenderFixture {
 protected:
  static void SetUpTestSuite() { openWindow(1200, 640); }
};

// All models side by side, seen from the front and from behind: every model is drawn where it
// stands, head lights glow pale yellow and tail lights red.
TEST_F(CarModelRenderTest, LineupFromTheFrontAndFromBehind) {
  addSun();
  addMesh("Ground", ground(120));
  const int n = static_cast<int>(std::size(kAllKinds));
  auto spot = [&](int i) { return Vec3{(static_cast<float>(i) - (n - 1) * 0.5f) * 3.0f, 0, 0}; };

  for (bool fromFront : {true, false}) {
    SCOPED_TRACE(fromFront ? "front" : "back");
    const float side = fromFront ? 1.0f : -1.0f;
    Camera* cam = addCamera({-4.0f * side, 6.5f, 16.0f * side}, {0, 0.6f, 0}, 42);
    RgbaImage empty = frame();
    std::vector<SceneObject*> cars;
    for (int i = 0; i < n; ++i) cars.push_back(addCar(kAllKinds[i], spot(i), 0));
    RgbaImage img = frame();
    platform::writePng(shotPath(fromFront ? "car-models-front.png" : "car-models-back.png").string(), img);
    EXPECT_EQ(renderer_->glErrorCount(), 0);

    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(CarModelName(kAllKinds[i]));
      const Vec3 body = cam->worldToScreenPoint(spot(i) + Vec3{0, 0.7f, 0});
      EXPECT_GT(changedShare(img, empty, body, 12), 0.8f);
      const CarModelMesh m = BuildCarModelMesh(kAllKinds[i]);
      // Where the lights are: the centres of the left and right head (front) or tail (back) lights.
      auto lightCentre = [&](bool front, float which) {
        Vec3 sum;
        int count = 0;
        for (std::uint32_t k : m.mesh.submeshes[kLightSlot]) {
          const Vec3& v = m.mesh.vertices[k];
          // Skip the taxi's roof sign, the other side and the other end.
          if (v.y > 1.3f || v.x * which <= 0 || (v.z > 0) != front) continue;
          sum += v;
          ++count;
        }
        return spot(i) + sum / static_cast<float>(std::max(count, 1));
      };
      for (float which : {-1.0f, 1.0f}) {
        if (fromFront) {
          Rgb head = bestNear(img, cam->worldToScreenPoint(lightCentre(true, which)), 2, brightness);
          EXPECT_GT(head.r, 200);
          EXPECT_GT(head.g, 190);
        } else {
          Rgb tail = bestNear(img, cam->worldToScreenPoint(lightCentre(false, which)), 2, redness);
          EXPECT_GT(tail.r, 170);
          EXPECT_LT(tail.g, 110);
        }
      }
    }
    for (SceneObject* c : cars) engine_.destroy(c);
    engine_.destroy(&cam->object());
    frame();
  }
}

// The player's and the enemy's cars close up, painted in colours given at run time (as the colour
// manager does): the paint shows on their flanks.
TEST_F(CarModelRenderTest, PlayerAndEnemyCloseUpTakeTheirPaint) {
  addSun();
  addMesh("Ground", ground(60));
  Camera* cam = addCamera({6.5f, 3.2f, 7.5f}, {0, 0.7f, 0}, 38);
  SceneObject* player = addCar(CarModelKind::Player, {-1.6f, 0, 0}, 0);
  SceneObject* enemy = addCar(CarModelKind::Enemy, {1.6f, 0, -1.0f}, 0);
  SetCarModelBodyColor(player->transform().child(0)->object(), Color::hex(0x22c55e));
  SetCarModelBodyColor(enemy->transform().child(0)->object(), Color::hex(0xf59e0b));
  RgbaImage img = frame();
  platform::writePng(shotPath("car-models-closeup.png").string(), img);
  // The player's door on the side facing the camera, the enemy's bonnet beside the scoop.
  Rgb green = pixelAt(img, cam->worldToScreenPoint({-1.6f + 0.93f, 0.6f, 0.3f}));
  Rgb orange = pixelAt(img, cam->worldToScreenPoint({1.6f + 0.6f, 0.96f, -1.0f + 1.9f}));
  EXPECT_GT(green.g, green.r + 40) << green.r << "," << green.g << "," << green.b;
  EXPECT_GT(green.g, green.b + 40);
  EXPECT_GT(orange.r, orange.b + 80) << orange.r << "," << orange.g << "," << orange.b;
  EXPECT_GT(orange.g, orange.b + 30);
}

class ChaseViewRenderTest : public RenderFixture {
 protected:
  static void SetUpTestSuite() { openWindow(540, 960); }
};

struct Steering {
  platform::Ref<platform::Body> Body;
  Vec3 GetCurrentRoadForward() const { return {0, 0, 0.5f}; }
};

// The chase camera's view on a portrait screen: the player's car low in the middle, the road and
// the enemy ahead of it, traffic around.
TEST_F(ChaseViewRenderTest, PlayerAndEnemyAheadAreInThePicture) {
  using namespace Kelvaro::Roadvex;
  SteeringLink::Install<Steering>();
  addSun();
  addMesh("Ground", ground(600));
  addMesh("Road", road(400));
  SceneObject* rig = CameraScript::CreateRig(engine_);
  Camera* cam = rig->getComponent<CameraScript>()->viewCamera.get();
  ASSERT_NE(cam, nullptr);

  SceneObject* player = addCar(CarModelKind::Player, {0, 0, 0}, 0);
  Steering steering{player->addComponent<platform::Body>()};
  steering.Body->setUseGravity(false);
  steering.Body->setIsKinematic(true);
  ZelGameManager::PlayerCarSetup.raise(reinterpret_cast<CarSteeringHandler*>(&steering), CarType::Player);
  for (int i = 0; i < 120; ++i) engine_.runFrame(1.0f / 60.0f);  // the rig settles on the car
  RgbaImage empty = frame();

  const Vec3 enemyAt{2.0f, 0, 28.0f};
  addCar(CarModelKind::Enemy, enemyAt, 0);
  addCar(CarModelKind::Hatchback, {-4.0f, 0, 14.0f}, 0);
  addCar(CarModelKind::Van, {4.0f, 0, 48.0f}, 0);
  addCar(CarModelKind::Taxi, {-4.0f, 0, 60.0f}, 0);
  addCar(CarModelKind::Pickup, {0.0f, 0, 80.0f}, 0);
  RgbaImage img = frame();
  platform::writePng(shotPath("chase-view.png").string(), img);

  const Vec3 playerOnScreen = cam->worldToScreenPoint({0, 0.7f, 0});
  const Vec3 enemyOnScreen = cam->worldToScreenPoint(enemyAt + Vec3{0, 0.8f, 0});
  EXPECT_LT(playerOnScreen.y, img.height * 0.45f);
  EXPECT_NEAR(playerOnScreen.x, img.width * 0.5f, img.width * 0.05f);
  EXPECT_GT(enemyOnScreen.y, playerOnScreen.y);
  EXPECT_GT(changedShare(img, empty, enemyOnScreen, 6), 0.7f);
  EXPECT_EQ(renderer_->glErrorCount(), 0);
  SteeringLink::Uninstall();
}

}  // namespace
}  // namespace roadvex::app
