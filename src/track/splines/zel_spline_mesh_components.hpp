#pragma once
// Components that turn a ZelSplineScript's smoothed curve into a mesh on their object: a bevelled
// slab (ZelMeshSpline), a filled shape with flaring sides (ZelSplineMesh) and an open wall
// (ZelSplineMeshWall). The mesh goes to the object's mesh renderer (added when missing) and, for
// the last two, to a mesh collider on the object when there is one.
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/mesh_data.hpp"
#include "track/splines/spline_mesh_builder.hpp"

namespace roadvex::platform {
class MeshRenderer;
class MeshCollider;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class ZelSplineScript;

class ZelSplineMeshBase : public roadvex::platform::Component {
 public:
  ZelSplineScript* spline = nullptr;
  roadvex::platform::MeshRenderer* meshFilter = nullptr;
  std::shared_ptr<roadvex::platform::MeshData> mesh;

  // Rebuilds the mesh from spline->smoothedPoints.
  void DrawMesh();
  // Replaces the spline's control points and rebuilds at once.
  void SetPath(const std::vector<Vec3>& path, bool drawMesh = true);

 protected:
  virtual SplineMeshShape Shape() const = 0;
  virtual bool UsesCollider() const { return true; }
  void takeMesh();
  void onLateUpdate() override;

  roadvex::platform::MeshCollider* meshCollider_ = nullptr;
};

class ZelMeshSpline : public ZelSplineMeshBase {
 public:
  float bevel = 0.0f;
  float depth = 0.0f;

 protected:
  SplineMeshShape Shape() const override;
  bool UsesCollider() const override { return false; }
  void onCreate() override;
  void onStart() override;
};

class ZelSplineMesh : public ZelSplineMeshBase {
 public:
  float bevel = 0.0f;
  float depth = 0.0f;
  float slope = 0.0f;

 protected:
  SplineMeshShape Shape() const override;
  void onCreate() override;
};

class ZelSplineMeshWall : public ZelSplineMeshBase {
 public:
  float width = 0.0f;
  float height = 0.0f;

 protected:
  SplineMeshShape Shape() const override;
  void onCreate() override;
  void onStart() override;
};

}  // namespace Kelvaro::Roadvex
