// The road controller's queries against the physics world and its debug marker.
#include <cmath>
#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/mesh_data.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/vialith_controller.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Color;
using roadvex::platform::MeshData;
using roadvex::platform::Physics;
using roadvex::platform::Quat;
using roadvex::platform::RaycastHit;
using roadvex::platform::SceneObject;

// The ray starts 0.7 above the midline point and is 1.0 long, so it finds surfaces from 0.7 above
// the point to 0.3 below it. Setup must have created currentTrackInfo first.
Quat VialithController::GetRoadRotation(std::int32_t index) const {
  const Vec3 p = currentTrackInfo->Point(index);
  RaycastHit hit{};
  if (Physics::raycast(p + Vec3::up() * 0.7f, Vec3::down(), 1.0f, kRoadSurfaceMask, hit))
    return Quat::lookRotation(GetRoadDirection(index), hit.normal);
  return Quat::identity();
}

// The first probe that hits, the centre one if it can, sets the reference height and each later
// hit is compared with it. Probes that miss are skipped, so a point with one hit or none counts as
// flat.
bool VialithController::IsRoadFlat(std::int32_t index) const {
  const Vec3 p = currentTrackInfo->Point(index);
  bool haveReference = false;
  float reference = 0.0f;
  // k = -1 is the centre; 0 to 7 go round the ring in steps of 45 degrees, so k = 2 lies 5 units
  // along z.
  for (int k = -1; k < 8; ++k) {
    Vec3 origin{p.x, p.y + 3.0f, p.z};
    if (k >= 0) {
      const float a = static_cast<float>(k) * 45.0f * roadvex::platform::kDeg2Rad;
      origin.x += 5.0f * std::cos(a);
      origin.z += 5.0f * std::sin(a);
    }
    RaycastHit hit{};
    if (!Physics::raycast(origin, Vec3::down(), 6.0f, kRoadSurfaceMask, hit)) continue;
    if (!haveReference) {
      haveReference = true;
      // Heights are compared with this one value, not with each other: around 10.00, hits at 10.06
      // and 9.94 both pass although they are 0.12 apart.
      reference = hit.point.y;
    } else if (std::fabs(hit.point.y - reference) > 0.07f) {
      return false;
    }
  }
  return true;
}

namespace {
// A unit-diameter UV sphere, front faces outward.
std::shared_ptr<const MeshData> debugSphereMesh() {
  // Built on the first call and then shared by the debug spheres, which is why it is const.
  static const std::shared_ptr<const MeshData> mesh = [] {
    auto m = std::make_shared<MeshData>();
    const int rings = 8, sectors = 12;
    // Gives 9 rows of 13 vertices. The last column repeats the position of the first to close the
    // seam, and the first and last rows each collapse into a pole.
    for (int r = 0; r <= rings; ++r) {
      const float phi = roadvex::platform::kPi * static_cast<float>(r) / rings;
      for (int s = 0; s <= sectors; ++s) {
        const float theta = 2.0f * roadvex::platform::kPi * static_cast<float>(s) / sectors;
        m->vertices.push_back(Vec3{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)} * 0.5f);
      }
    }
    auto& tris = m->triangles();
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < sectors; ++s) {
        // b lies one row below a, 13 vertices on: r = 1, s = 2 gives a = 15 and b = 28, hence the
        // triangles 15, 16, 28 and 16, 29, 28.
        const auto a = static_cast<std::uint32_t>(r * (sectors + 1) + s), b = a + sectors + 1;
        tris.insert(tris.end(), {a, a + 1, b, a + 1, b + 1, b});
      }
    m->recalculateNormals();
    return m;
  }();
  return mesh;
}
}  // namespace

SceneObject* VialithController::AddDebugSphere(const Vec3& pos, float radius, const Color& color) {
  SceneObject* sphere = engine().createObject("DebugSphere");
  sphere->transform().setLocalScale(Vec3::one() * radius);
  sphere->transform().setPosition(pos);
  // The sphere is only drawn: it gets no collider.
  sphere->addComponent<roadvex::platform::MeshRenderer>(debugSphereMesh(), roadvex::platform::Material::create(color));
  return sphere;
}

}  // namespace Kelvaro::Roadvex
