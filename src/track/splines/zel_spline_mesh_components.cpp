/*
 * Keeps a mesh in step with a spline's smoothed curve. takeMesh creates the mesh once and hands it
 * to the renderer; DrawMesh then overwrites its contents in place with what the builder makes of
 * the curve and the subclass's Shape. Redraws come from start-up, from SetPath and from each late
 * update that finds the spline's updated flag set.
 */
#include "track/splines/zel_spline_mesh_components.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "track/splines/zel_spline_script.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::MeshCollider;
using roadvex::platform::MeshData;
using roadvex::platform::MeshRenderer;

void ZelSplineMeshBase::takeMesh() {
  if (!meshFilter) meshFilter = object().getComponent<MeshRenderer>();
  if (!meshFilter) meshFilter = object().addComponent<MeshRenderer>();
  if (!mesh) mesh = std::make_shared<MeshData>();
  meshFilter->setMesh(mesh);
}

void ZelSplineMeshBase::DrawMesh() {
  if (!spline) return;
  if (!mesh) takeMesh();
  // smoothedPoints are in world space, so without worldSpace they are made relative to startPos: a
  // point at x = 12 with startPos.x = 10 is built at x = 2.
  Vec3 origin = spline->worldSpace ? Vec3{} : spline->startPos;
  std::vector<Vec3> curve;
  curve.reserve(spline->smoothedPoints.size());
  for (const Vec3& p : spline->smoothedPoints) curve.push_back(p - origin);
  *mesh = SplineMeshBuilder::Build(curve, Shape(), origin);
  if (meshFilter) meshFilter->markMeshChanged();
  if (UsesCollider() && meshCollider_) meshCollider_->setMesh(*mesh);
}

void ZelSplineMeshBase::SetPath(const std::vector<Vec3>& path, bool /*drawMesh*/) {
  if (!spline) return;
  // The path lasts only while splineFromChildren is off; otherwise RecalculateSpline refills
  // points from the child objects.
  spline->points = path;
  spline->RecalculateSpline();
  DrawMesh();
}

void ZelSplineMeshBase::onLateUpdate() {
  if (spline && spline->updated) DrawMesh();
}

SplineMeshShape ZelMeshSpline::Shape() const {
  SplineMeshShape s;
  s.kind = SplineMeshKind::Slab;
  s.bevel = bevel;
  s.depth = depth;
  return s;
}

void ZelMeshSpline::onCreate() { takeMesh(); }

void ZelMeshSpline::onStart() {
  if (bevel == 0.0f) bevel = 0.1f;
  // A script on the same object replaces an assigned spline here; the other two components look
  // for one only when none is assigned.
  if (ZelSplineScript* own = object().getComponent<ZelSplineScript>()) spline = own;
  DrawMesh();
}

SplineMeshShape ZelSplineMesh::Shape() const {
  SplineMeshShape s;
  s.kind = SplineMeshKind::Flare;
  s.bevel = bevel;
  s.depth = depth;
  s.slope = slope;
  return s;
}

void ZelSplineMesh::onCreate() {
  takeMesh();
  if (!spline) spline = object().getComponent<ZelSplineScript>();
  // Looked up before DrawMesh so that the first build reaches the collider too.
  meshCollider_ = object().getComponent<MeshCollider>();
  DrawMesh();
}

SplineMeshShape ZelSplineMeshWall::Shape() const {
  SplineMeshShape s;
  s.kind = SplineMeshKind::Wall;
  s.width = width;
  s.height = height;
  return s;
}

void ZelSplineMeshWall::onCreate() {
  takeMesh();
  if (!spline) spline = object().getComponent<ZelSplineScript>();
  meshCollider_ = object().getComponent<MeshCollider>();
  DrawMesh();
}

void ZelSplineMeshWall::onStart() {
  if (width == 0.0f) width = 0.1f;
}

}  // namespace Kelvaro::Roadvex
