/*
 * Checks a camera's conversions between world, viewport and screen space, the rays it casts and
 * the choice of the main camera. Cameras are made in the fixture's engine and read the screen size
 * from Device, so the aspect ratio is shared state that has to be set before converting. Expected
 * values come from trigonometry, or from converting a point there and back.
 */
#include <gtest/gtest.h>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/render/camera.hpp"

namespace roadvex::platform {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public ::testing::Test {
 protected:
  // Runs before each test, since the round-trip test leaves another screen size behind.
  void SetUp() override { Device::setScreenSize({540, 960}); }
  Camera* makeCamera(Vec3 position, Quat rotation, const char* tag = "MainCamera") {
    SceneObject* o = engine.createObject("Camera");
    o->setTag(tag);
    o->transform().setPositionAndRotation(position, rotation);
    return o->addComponent<Camera>();
  }
  Engine engine;
};

TEST_F(CameraTest, PointsAheadRightAndAboveLandWhereALeftHandedViewPutsThem) {
  Camera* cam = makeCamera({0, 0, 0}, Quat::identity());
  expectNear(cam->worldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10}, 1e-5f);
  Vec3 right = cam->worldToViewportPoint({1, 0, 10});
  Vec3 up = cam->worldToViewportPoint({0, 1, 10});
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-5f);
  EXPECT_GT(up.y, 0.5f);
  // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
  float top = 10 * std::tan(30 * kDeg2Rad);
  EXPECT_NEAR(cam->worldToViewportPoint({0, top, 10}).y, 1.0f, 1e-4f);
  // Half the width is half the height times the aspect: 5.774 * 540 / 960 = 3.248 units at
  // distance 10.
  EXPECT_NEAR(cam->worldToViewportPoint({top * 540.0f / 960.0f, 0, 10}).x, 1.0f, 1e-4f);
  // Screen pixels: origin bottom-left.
  expectNear(cam->worldToScreenPoint({0, top, 10}), {270, 960, 10}, 1e-2f);

  // Yawed 90 degrees the camera looks along +x, and +z is then on its left.
  Camera* yawed = makeCamera({0, 0, 0}, Quat::yaw(90), "Untagged");
  expectNear(yawed->worldToViewportPoint({10, 0, 0}), {0.5f, 0.5f, 10}, 1e-4f);
  EXPECT_LT(yawed->worldToViewportPoint({10, 0, 2}).x, 0.5f);
}

TEST_F(CameraTest, ViewportAndScreenConversionsRoundTrip) {
  struct Case {
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec2 screen;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, {540, 960}},
      {{3, 5, -10}, {20, 35, 0}, 45, {540, 960}},
      {{-7, 2, 4}, {-10, 200, 5}, 90, {1280, 720}},
      {{0, 50, 0}, {89, 0, 0}, 30, {300, 300}},
  };
  const Vec3 points[] = {{0.5f, 0.5f, 5}, {0, 0, 1}, {1, 1, 100}, {0.2f, 0.9f, 33}, {0.75f, 0.1f, 0.5f}};
  for (const Case& c : cases) {
    Device::setScreenSize(c.screen);
    // Untagged cameras pile up in the engine over the cases, which is harmless because each is
    // called directly and not through Camera::main().
    Camera* cam = makeCamera(c.position, Quat::euler(c.euler), "Untagged");
    cam->fieldOfView = c.fov;
    for (Vec3 v : points) {
      SCOPED_TRACE(::testing::Message() << "camera at " << c.position.x << "," << c.position.y << " fov " << c.fov
                                        << " viewport " << v.x << "," << v.y << "," << v.z);
      Vec3 world = cam->viewportToWorldPoint(v);
      // The z of a viewport point is the distance in front of the camera.
      EXPECT_NEAR(Vec3::dot(world - c.position, cam->transform().forward()), v.z, 1e-3f * std::max(1.0f, v.z));
      // The tolerance grows with depth because float error does: 0.02 at z = 100, but never below
      // 2e-4 for points nearer than 1.
      expectNear(cam->worldToViewportPoint(world), v, 2e-4f * std::max(1.0f, v.z));
      Vec3 screen = cam->viewportToScreenPoint(v);
      EXPECT_NEAR(screen.x, v.x * c.screen.x, 1e-3f);
      EXPECT_NEAR(screen.y, v.y * c.screen.y, 1e-3f);
      expectNear(cam->screenToWorldPoint(screen), world, 2e-3f * std::max(1.0f, v.z));
    }
  }
}

TEST_F(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndPassesThroughTheProjectedPoint) {
  Camera* cam = makeCamera({2, 4, -6}, Quat::euler(15, -20, 0));
  cam->nearClipPlane = 0.5f;
  const Vec3 targets[] = {{0, 0, 10}, {5, 1, 3}, {-4, 6, 20}};
  for (Vec3 target : targets) {
    Vec3 screen = cam->worldToScreenPoint(target);
    Ray ray = cam->screenPointToRay(Vec2{screen.x, screen.y});
    EXPECT_NEAR(ray.direction.length(), 1.0f, 1e-5f);
    // The 0.5 is measured along the camera's forward axis, not along the ray: off the centre of
    // the screen the origin is farther than that from the camera.
    EXPECT_NEAR(Vec3::dot(ray.origin - cam->transform().position(), cam->transform().forward()), 0.5f, 1e-4f);
    // Projecting onto the ray gives a distance only because the direction has unit length. The
    // point at that distance equals the target only if the target lies on the ray.
    float along = Vec3::dot(target - ray.origin, ray.direction);
    expectNear(ray.getPoint(along), target, 2e-3f);
  }
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOneAndForgetsDisabledCameras) {
  Camera* plain = makeCamera({0, 0, 0}, Quat::identity(), "Untagged");
  EXPECT_EQ(Camera::main(), plain);
  Camera* tagged = makeCamera({0, 0, 0}, Quat::identity(), "MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  // The tagged camera is disabled, not destroyed, so once the plain one is gone an enabled camera
  // no longer exists and main() has to be null.
  tagged->setEnabled(false);
  EXPECT_EQ(Camera::main(), plain);
  engine.destroyImmediately(&plain->object());
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace roadvex::platform
