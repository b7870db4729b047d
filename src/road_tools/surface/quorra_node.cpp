/*
 * Finds the surface type at a point by walking down the quad tree and testing the reached leaf's
 * triangles, and lists the nodes level by level. Lookup descends while a node has no indexes, then
 * lets IsPointInTriangle decide. Triangles are fetched from the root, whichever node lists them.
 */
#include "road_tools/surface/quorra_node.hpp"

#include <deque>
#include <unordered_set>

namespace Kelvaro::Roadvex {

int QuorraNode::idCounter = 0;

std::string QuorraNode::ToString() const {
  return "depth: " + std::to_string(currentDepth) + ", triangles: " + std::to_string(triangleCount());
}

bool QuorraNode::IsPointInTriangle(const Vec3& point, const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  auto sign = [](const Vec3& p, const Vec3& q, const Vec3& r) {
    return (p.x - r.x) * (q.z - r.z) - (q.x - r.x) * (p.z - r.z);
  };
  // Without this, every sign would be 0 and all three tests equal: the point would be "inside".
  if (sign(p0, p1, p2) == 0.0f) return false;
  // For (0,0), (1,0), (0,1) the edge point (0.5, 0) gives 0, 0.5, 0.5: no test is negative, so it
  // is inside. With the last two corners swapped it gives -0.5, -0.5, 0, and the tests disagree.
  bool b1 = sign(point, p0, p1) < 0.0f;
  bool b2 = sign(point, p1, p2) < 0.0f;
  bool b3 = sign(point, p2, p0) < 0.0f;
  return b1 == b2 && b2 == b3;
}

SurfaceType QuorraTree::Lookup(const Vec3& position, SurfaceType fallback) const {
  const QuorraNode* root = this->root();
  if (!root) return fallback;
  const QuorraNode* node = root;
  const float x = position.x, z = position.z;
  // Children always come later in the file than their parents, so the walk ends.
  while (node->triangleIndexes.empty()) {
    const QuorraNode* next = nullptr;
    // A point on a shared border belongs to the first child in this order, and the walk does not
    // come back to try another.
    for (const QuorraNode* c : {node->NW, node->NE, node->SW, node->SE})
      if (c && c->Contains(x, z)) {
        next = c;
        break;
      }
    if (!next) return fallback;
    node = next;
  }
  const Vec3 p{x, 0.0f, z};
  for (int i : node->triangleIndexes) {
    if (i < 0 || static_cast<std::size_t>(i) >= root->triangles.size()) continue;
    const QuorraTriangle& t = root->triangles[static_cast<std::size_t>(i)];
    if (QuorraNode::IsPointInTriangle(p, t.a, t.b, t.c)) return t.type;
  }
  return fallback;
}

std::vector<const QuorraNode*> QuorraTree::BreadthFirst() const {
  std::vector<const QuorraNode*> out;
  if (!root()) return out;
  std::deque<const QuorraNode*> queue{root()};
  std::unordered_set<const QuorraNode*> seen{root()};
  while (!queue.empty()) {
    const QuorraNode* n = queue.front();
    queue.pop_front();
    out.push_back(n);
    for (const QuorraNode* c : {n->NW, n->NE, n->SW, n->SE})
      if (c && seen.insert(c).second) queue.push_back(c);
  }
  return out;
}

}  // namespace Kelvaro::Roadvex
