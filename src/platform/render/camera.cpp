/*
 * Takes points from world to view space, through the projection to the viewport and on to pixels,
 * and back again, and picks the main camera. The way back rebuilds a view-space point from its
 * depth and the tangent of half the field of view instead of inverting a matrix. Matrices are
 * worked out on every call from the transform, the public fields and the device's screen size, so
 * changes show at once.
 */
#include "platform/render/camera.hpp"

#include "platform/core/device.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/component_registry.hpp"

namespace roadvex::platform {

Vec4 transformClip(const Mat4& m, const Vec3& p) {
  return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
          m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
          m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
          m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

Camera::~Camera() { ComponentRegistry<Camera>::remove(this); }
void Camera::onEnable() { ComponentRegistry<Camera>::add(this); }
void Camera::onDisable() { ComponentRegistry<Camera>::remove(this); }

const std::vector<Camera*>& Camera::allCameras() { return ComponentRegistry<Camera>::all(); }

Camera* Camera::main() {
  const auto& all = allCameras();
  for (Camera* c : all)
    if (c->object().tag() == "MainCamera") return c;
  return all.empty() ? nullptr : all.front();
}

int Camera::pixelWidth() const {
  Vec2 s = Device::screenSize();
  // Both sides must be at least 1 before either is used, so width and height fall back together: a
  // screen of 1080 x 0 gives 540 x 960, and aspect() has no zero to divide by.
  return s.x >= 1 && s.y >= 1 ? static_cast<int>(s.x) : 540;
}

int Camera::pixelHeight() const {
  Vec2 s = Device::screenSize();
  return s.x >= 1 && s.y >= 1 ? static_cast<int>(s.y) : 960;
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::cameraToWorldMatrix() const {
  return Mat4::translation(transform().position()) * Mat4::rotation(transform().rotation().normalized());
}

Mat4 Camera::worldToCameraMatrix() const {
  // Inverse of cameraToWorldMatrix: the steps run in reverse order, and the conjugate of a unit
  // quaternion undoes its rotation. Scale is left out of both, which keeps view z in world units.
  return Mat4::rotation(transform().rotation().normalized().conjugate()) * Mat4::translation(-transform().position());
}

Mat4 Camera::perspective(float fovYDegrees, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fmath::clamp(fovYDegrees, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
  if (f <= n) f = n + 1e-3f;
  Mat4 m;
  m.at(0, 0) = t / aspect;
  m.at(1, 1) = t;
  // Maps depth n to -1 and f to +1 after the divide by w. With n = 1 and f = 3 the terms are 2 and
  // -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
  m.at(2, 2) = (f + n) / (f - n);
  m.at(2, 3) = -2.0f * f * n / (f - n);
  m.at(3, 2) = 1.0f;
  m.at(3, 3) = 0.0f;
  return m;
}

Mat4 Camera::projectionMatrix() const { return perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane); }

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec3 view = worldToCameraMatrix().transformPoint(world);
  Vec4 clip = transformClip(projectionMatrix(), view);
  // Points behind the camera mirror through it, as the projection does; w is the view depth.
  float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
  float ty = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // With a 90 degree field of view and aspect 1, viewport (1, 0.5) at depth 10 becomes (10, 0, 10)
  // in view space.
  Vec3 view{(v.x * 2.0f - 1.0f) * v.z * ty * aspect(), (v.y * 2.0f - 1.0f) * v.z * ty, v.z};
  return cameraToWorldMatrix().transformPoint(view);
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec3& v) const {
  // The z passed in is ignored. The ray starts on the near plane, so distances along it count from
  // there, not from the eye; a near distance of 0 would leave no direction.
  Vec3 onNear = viewportToWorldPoint({v.x, v.y, nearClipPlane});
  Vec3 eye = transform().position();
  return {onNear, (onNear - eye).normalized()};
}

Ray Camera::screenPointToRay(const Vec3& s) const { return viewportPointToRay(screenToViewportPoint(s)); }

}  // namespace roadvex::platform
