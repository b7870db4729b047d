#pragma once
// A view into the scene. Projections work without a window: the pixel size is the device's screen
// size (540 x 960 when none is known). Screen points are in pixels with the origin at the bottom
// left; viewport points run 0..1; the z of a screen or viewport point is the distance in front of
// the camera along its forward axis.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/component_registry.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera : public Component, public RegistrySlot {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  CameraClear clearFlags = CameraClear::Sky;
  // Clear colour for SolidColor.
  Color backgroundColor{0.38f, 0.62f, 0.92f, 1};
  // Cameras draw in increasing depth order; the main camera is the one the renderer shows.
  int depth = 0;

  // The first enabled camera whose object is tagged "MainCamera", else the first enabled camera.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  Ray viewportPointToRay(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec3& screen) const;
  Ray screenPointToRay(const Vec2& screen) const { return screenPointToRay(Vec3{screen.x, screen.y, 0}); }

  // Left-handed perspective projection to GL clip space: +x right, +y up, +z into the screen.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);

 protected:
  void onEnable() override;
  void onDisable() override;

 public:
  ~Camera() override;
};

// Clip-space product of a matrix and a point (w = 1).
Vec4 transformClip(const Mat4& m, const Vec3& p);

}  // namespace roadvex::platform
