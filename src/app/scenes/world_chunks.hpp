#pragma once
// Static world geometry cut into square cells of the ground plane, so that the renderer culls what
// lies outside the view cell by cell instead of drawing a whole road's worth of triangles.
#include <vector>

#include "platform/core/mesh_data.hpp"

namespace roadvex::app {

// The triangles of `mesh` grouped by the cell (of `cellSize` metres on x and z) holding their
// centroid: one piece per cell that has any, each with only the vertices it uses (positions, and
// normals, uvs and colours where the mesh has one per vertex) and the mesh's sub-meshes in the
// same slots. Together the pieces hold every triangle once; triangles with an index past the
// vertices are dropped.
std::vector<platform::MeshData> splitIntoCells(const platform::MeshData& mesh, float cellSize);

// Appends `part` to `into` (vertex attributes kept only where both have them per vertex).
void appendMesh(platform::MeshData& into, const platform::MeshData& part);

}  // namespace roadvex::app
