#include <gtest/gtest.h>

#include <random>

#include "platform/render/camera.hpp"
#include "platform/render/frustum.hpp"

namespace roadvex::platform {
namespace {

// A camera 5 m up at the origin, looking along +z and a little down, 60 degrees tall, 540 x 960.
struct View {
  Mat4 viewProj;
  Frustum frustum;
  View() {
    Mat4 cameraToWorld = Mat4::trs({0, 5, 0}, Quat::euler(10, 0, 0), {1, 1, 1});
    viewProj = Camera::perspective(60, 540.0f / 960.0f, 0.3f, 400) * cameraToWorld.inverse();
    frustum = Frustum::fromMatrix(viewProj);
  }
  bool inside(const Vec3& p) const {
    Vec4 c = transformClip(viewProj, p);
    return c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
  }
};

TEST(FrustumTest, NoSphereWithAPointInViewIsCulled) {
  View v;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-450, 450), rad(0.1f, 30);
  std::uniform_real_distribution<float> unit(-1, 1);
  int seen = 0, culled = 0;
  for (int i = 0; i < 4000; ++i) {
    Vec3 c{pos(rng), pos(rng) * 0.2f, pos(rng)};
    float r = rad(rng);
    bool anyInside = v.inside(c);
    for (int k = 0; k < 200 && !anyInside; ++k) {
      Vec3 d{unit(rng), unit(rng), unit(rng)};
      if (d.length() < 1e-3f) continue;
      anyInside = v.inside(c + d.normalized() * (r * std::fabs(unit(rng))));
    }
    bool visible = v.frustum.sphereVisible(c, r);
    if (anyInside) {
      EXPECT_TRUE(visible) << "sphere at " << c.x << ", " << c.y << ", " << c.z << " radius " << r;
      ++seen;
    }
    if (!visible) ++culled;
  }
  // The sample covers both cases well.
  EXPECT_GT(seen, 200);
  EXPECT_GT(culled, 1000);
}

TEST(FrustumTest, SpheresBehindBeyondOrBesideTheViewAreCulled) {
  View v;
  EXPECT_TRUE(v.frustum.sphereVisible({0, 2, 50}, 1));
  EXPECT_FALSE(v.frustum.sphereVisible({0, 5, -20}, 5));     // behind the camera
  EXPECT_FALSE(v.frustum.sphereVisible({0, -60, 500}, 20));  // beyond the far plane
  EXPECT_FALSE(v.frustum.sphereVisible({200, 0, 50}, 10));   // far to the right
  // A large sphere reaching into the view from the side stays.
  EXPECT_TRUE(v.frustum.sphereVisible({200, 0, 50}, 200));
}

}  // namespace
}  // namespace roadvex::platform
