/*
 * Converts surface maps between bytes and a quad tree, and builds such a tree from loose
 * triangles. Read walks the records once and links each child to a parent read earlier; Write
 * emits the nodes in their stored order. Build appends children to the same list it is walking, so
 * its result already has the order that Read relies on. Triangles are stored once in the root, and
 * nodes refer to them by index.
 */
#include "road_tools/surface/quorra_file.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

namespace Kelvaro::Roadvex {

namespace {

// A forward cursor over the bytes. i32, f32 and u8 do not check the end themselves, so need must
// have covered their bytes first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> d) : data_(d) {}
  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ >= data_.size(); }
  // Clamped to the end, so pos_ never passes data_.size() here and remaining cannot wrap around.
  void skip(std::size_t n) { pos_ += std::min(n, remaining()); }

  void need(std::size_t bytes, const std::string& what) const {
    if (bytes > remaining())
      throw QuorraFormatError("surface map truncated: " + what + " at byte " + std::to_string(pos_) + " needs " +
                              std::to_string(bytes) + " bytes, " + std::to_string(remaining()) + " remain");
  }
  std::int32_t i32() {
    // Built from the lowest byte up, so the result does not depend on the host's byte order: 01 02
    // 00 00 gives 1 + 2 * 256 = 513.
    std::uint32_t u = static_cast<std::uint32_t>(data_[pos_]) | static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 |
                      static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    std::int32_t v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  float f32() {
    std::int32_t i = i32();
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &i, 4);
    return f;
  }
  std::uint8_t u8() { return data_[pos_++]; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<std::uint8_t>(u >> s));
}
void putF32(std::vector<std::uint8_t>& out, float f) {
  std::int32_t i;
  std::memcpy(&i, &f, 4);
  putI32(out, i);
}

constexpr std::size_t kRecordHead = 40;  // id, depth, 4 floats, 4 child ids
// Six float coordinates of 4 bytes and one type byte: 6 * 4 + 1 = 25.
constexpr std::size_t kTriangleBytes = 25;
constexpr std::size_t kMaxBuildNodes = 1u << 16;

}  // namespace

QuorraTree QuorraFile::Read(std::span<const std::uint8_t> data) {
  QuorraTree tree;
  if (data.size() < 2) return tree;
  Reader r(data);
  r.skip(1);
  // Pending children per quadrant: child id -> parent waiting for it.
  std::map<int, QuorraNode*> pending[4];
  while (!r.atEnd()) {
    const std::string rec = "node record " + std::to_string(tree.nodes.size() + 1);
    // One check covers the ten fixed fields read below, 10 * 4 = 40 bytes.
    r.need(kRecordHead, rec);
    auto node = std::make_unique<QuorraNode>();
    QuorraNode* n = node.get();
    n->id = r.i32();
    n->currentDepth = r.i32();
    n->minX = r.f32();
    n->maxX = r.f32();
    n->minY = r.f32();
    n->maxY = r.f32();
    n->NWid = r.i32();
    n->NEid = r.i32();
    n->SWid = r.i32();
    n->SEid = r.i32();
    const bool first = tree.nodes.empty();
    if (first && n->currentDepth != 0)
      throw QuorraFormatError("surface map: the first node (id " + std::to_string(n->id) + ") is not a root (depth " +
                              std::to_string(n->currentDepth) + ")");
    // Depth 0 marks the record that carries the triangle list, and the indexes of all nodes refer
    // to the first record's list, so a second root is refused.
    if (!first && n->currentDepth <= 0)
      throw QuorraFormatError("surface map: node id " + std::to_string(n->id) + " at byte " +
                              std::to_string(r.offset() - kRecordHead) + " has depth " +
                              std::to_string(n->currentDepth) + "; only the first node may be the root");
    if (n->currentDepth == 0) {
      r.need(4, rec + " triangle count");
      std::int32_t count = r.i32();
      if (count < 0) throw QuorraFormatError("surface map: negative triangle count " + std::to_string(count));
      // Checked before the resize, so a count larger than the data can hold throws instead of
      // reserving memory for it.
      r.need(static_cast<std::size_t>(count) * kTriangleBytes, rec + " with " + std::to_string(count) + " triangles");
      n->triangles.resize(static_cast<std::size_t>(count));
      for (std::int32_t i = 0; i < count; ++i) {
        QuorraTriangle& t = n->triangles[static_cast<std::size_t>(i)];
        t.a.x = r.f32();
        t.a.z = r.f32();
        t.b.x = r.f32();
        t.b.z = r.f32();
        t.c.x = r.f32();
        t.c.z = r.f32();
        std::uint8_t type = r.u8();
        if (!IsSurfaceType(type))
          throw QuorraFormatError("surface map: triangle " + std::to_string(i) + " has unknown surface type " +
                                  std::to_string(type));
        t.type = static_cast<SurfaceType>(type);
      }
    }
    r.need(4, rec + " index count");
    std::int32_t count = r.i32();
    if (count < 0) throw QuorraFormatError("surface map: node id " + std::to_string(n->id) + " has a negative index count");
    r.need(static_cast<std::size_t>(count) * 4, rec + " with " + std::to_string(count) + " indexes");
    // The first node joins tree.nodes at the end of its pass, so tree.root() is still null while
    // its own indexes are checked.
    const std::size_t triangles = first ? n->triangles.size() : tree.root()->triangles.size();
    n->triangleIndexes.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t idx = r.i32();
      if (idx < 0 || static_cast<std::size_t>(idx) >= triangles)
        throw QuorraFormatError("surface map: node id " + std::to_string(n->id) + " lists triangle " +
                                std::to_string(idx) + " of " + std::to_string(triangles));
      n->triangleIndexes[static_cast<std::size_t>(i)] = idx;
    }

    n->baseNode = first ? n : tree.root();
    n->inited = true;
    if (QuorraNode::idCounter < n->id) QuorraNode::idCounter = n->id == INT_MAX ? n->id : n->id + 1;
    if (!first) {
      QuorraNode** slots[4] = {nullptr, nullptr, nullptr, nullptr};
      for (int q = 0; q < 4; ++q) {
        // Parents precede children, so a parent naming this id has already left its entry here. A
        // child id that no later record carries leaves the parent's pointer null, and lookups
        // there fall back.
        auto it = pending[q].find(n->id);
        if (it == pending[q].end()) continue;
        QuorraNode* parent = it->second;
        slots[q] = q == 0 ? &parent->NW : q == 1 ? &parent->NE : q == 2 ? &parent->SW : &parent->SE;
        *slots[q] = n;
        // The entry is used up, so a later record with the same id does not replace this child.
        pending[q].erase(it);
      }
    }
    // Registered after the search above, so a node naming its own id cannot become its own child.
    // Links therefore run from earlier to later records and form no cycle. Id 0 means no child.
    const int ids[4] = {n->NWid, n->NEid, n->SWid, n->SEid};
    for (int q = 0; q < 4; ++q)
      if (ids[q] != 0) pending[q][ids[q]] = n;
    tree.nodes.push_back(std::move(node));
  }
  return tree;
}

// Child links are saved as ids, not pointers, so the ids must match the children and parents must
// come first in nodes. Triangle heights are not saved. An empty tree gives just the format byte,
// which Read turns back into an empty tree.
std::vector<std::uint8_t> QuorraFile::Write(const QuorraTree& tree) {
  std::vector<std::uint8_t> out{kFormatByte};
  for (const auto& node : tree.nodes) {
    const QuorraNode& n = *node;
    putI32(out, n.id);
    putI32(out, n.currentDepth);
    putF32(out, n.minX);
    putF32(out, n.maxX);
    putF32(out, n.minY);
    putF32(out, n.maxY);
    putI32(out, n.NWid);
    putI32(out, n.NEid);
    putI32(out, n.SWid);
    putI32(out, n.SEid);
    if (n.currentDepth == 0) {
      putI32(out, static_cast<std::int32_t>(n.triangles.size()));
      for (const QuorraTriangle& t : n.triangles) {
        for (float f : {t.a.x, t.a.z, t.b.x, t.b.z, t.c.x, t.c.z}) putF32(out, f);
        out.push_back(static_cast<std::uint8_t>(static_cast<int>(t.type)));
      }
    }
    putI32(out, static_cast<std::int32_t>(n.triangleIndexes.size()));
    for (int i : n.triangleIndexes) putI32(out, i);
  }
  return out;
}

namespace {

// Closed overlap of a triangle (x, z) and a rectangle, by separating axes.
bool overlaps(const QuorraTriangle& t, float x0, float x1, float y0, float y1) {
  const float px[3] = {t.a.x, t.b.x, t.c.x}, py[3] = {t.a.z, t.b.z, t.c.z};
  // The rectangle's own two axes come first, as plain bounding-box tests.
  if (std::max({px[0], px[1], px[2]}) < x0 || std::min({px[0], px[1], px[2]}) > x1) return false;
  if (std::max({py[0], py[1], py[2]}) < y0 || std::min({py[0], py[1], py[2]}) > y1) return false;
  const float rx[4] = {x0, x1, x1, x0}, ry[4] = {y0, y0, y1, y1};
  for (int e = 0; e < 3; ++e) {
    // (nx, ny) is perpendicular to the edge. Both shapes are projected onto it, and a gap between
    // the two ranges proves them apart.
    float nx = -(py[(e + 1) % 3] - py[e]), ny = px[(e + 1) % 3] - px[e];
    // The ranges start reversed, so the first projected corner sets both ends.
    float tmin = std::numeric_limits<float>::max(), tmax = -tmin, rmin = tmin, rmax = -tmin;
    for (int i = 0; i < 3; ++i) {
      float d = nx * px[i] + ny * py[i];
      tmin = std::min(tmin, d);
      tmax = std::max(tmax, d);
    }
    for (int i = 0; i < 4; ++i) {
      float d = nx * rx[i] + ny * ry[i];
      rmin = std::min(rmin, d);
      rmax = std::max(rmax, d);
    }
    // Strict comparisons make touching count as overlap. A triangle ending exactly on a quadrant
    // border is listed on both sides, which suits Contains, whose bounds are inclusive too.
    if (tmax < rmin || rmax < tmin) return false;
  }
  return true;
}

// Twice the signed area in (x, z): (0,0), (1,0), (0,1) gives 1, and swapping the last two corners
// gives -1.
float area2(const QuorraTriangle& t) {
  return (t.b.x - t.a.x) * (t.c.z - t.a.z) - (t.c.x - t.a.x) * (t.b.z - t.a.z);
}

}  // namespace

QuorraTree QuorraFile::Build(const std::vector<QuorraTriangle>& input) {
  QuorraTree tree;
  auto root = std::make_unique<QuorraNode>();
  for (const QuorraTriangle& t : input) {
    if (area2(t) == 0.0f) continue;
    QuorraTriangle flat = t;
    flat.a.y = flat.b.y = flat.c.y = 0.0f;
    // Lookups count a point on an edge as inside only in this winding; without it, points on the
    // seams between an area's own triangles would find no surface at all.
    if (area2(t) < 0.0f) std::swap(flat.b, flat.c);
    // Indexes count the kept triangles, so they differ from input positions once one has been
    // dropped.
    root->triangles.push_back(flat);
  }
  const auto& tris = root->triangles;
  if (!tris.empty()) {
    // Starts from a real corner, since starting from 0 would stretch the rectangle to the origin.
    // With no triangles the bounds stay 0.
    root->minX = root->maxX = tris[0].a.x;
    root->minY = root->maxY = tris[0].a.z;
    for (const QuorraTriangle& t : tris)
      for (const Vec3* p : {&t.a, &t.b, &t.c}) {
        root->minX = std::min(root->minX, p->x);
        root->maxX = std::max(root->maxX, p->x);
        root->minY = std::min(root->minY, p->z);
        root->maxY = std::max(root->maxY, p->z);
      }
  }
  std::vector<std::vector<int>> candidates;  // per node: triangles overlapping it, until decided
  // r and tris stay valid after the move below, because moving the unique_ptr leaves the node
  // itself in place.
  QuorraNode* r = root.get();
  r->baseNode = r;
  r->inited = true;
  tree.nodes.push_back(std::move(root));
  std::vector<int> all(tris.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  candidates.push_back(std::move(all));

  // Breadth first, so that parents precede children and ids follow the file order.
  for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
    // A plain pointer to the node, since the push_back below may move the unique_ptrs while n is
    // in use.
    QuorraNode* n = tree.nodes[k].get();
    // Position plus one, which keeps 0 free to mean no child.
    n->id = static_cast<int>(k) + 1;
    std::vector<int> mine = std::move(candidates[k]);
    if (static_cast<int>(mine.size()) <= QuorraNode::maxTriangles || n->currentDepth >= QuorraNode::maxDepth) {
      n->triangleIndexes = std::move(mine);
      continue;
    }
    const float mx = 0.5f * (n->minX + n->maxX), my = 0.5f * (n->minY + n->maxY);
    const float rects[4][4] = {{n->minX, mx, my, n->maxY},   // NW
                               {mx, n->maxX, my, n->maxY},   // NE
                               {n->minX, mx, n->minY, my},   // SW
                               {mx, n->maxX, n->minY, my}};  // SE
    std::vector<int> quads[4];
    std::size_t listed = 0;
    for (int q = 0; q < 4; ++q) {
      // A triangle crossing a middle line goes into several quadrants. The order of mine is kept,
      // so earlier triangles still come first in each leaf.
      for (int i : mine)
        if (overlaps(tris[static_cast<std::size_t>(i)], rects[q][0], rects[q][1], rects[q][2], rects[q][3]))
          quads[q].push_back(i);
      listed += quads[q].size();
    }
    // Splitting pays while the quadrants together list at most about twice the node's triangles
    // (with some slack for small nodes, whose neighbours' triangles touch the quadrant borders):
    // long thin triangles crossing the node, or many meeting in one spot such as a fan's hub, would
    // otherwise be repeated in every node along them down to the last level. The node budget is a
    // last bound on the file's size.
    const std::size_t slack = 4 * static_cast<std::size_t>(QuorraNode::maxTriangles);
    // With 100 triangles the quadrants may list up to 2 * 100 + 96 = 296 together. Up to 48
    // triangles this limit always holds, as even four full copies fit: 4 * 48 = 2 * 48 + 96. The +
    // 4 leaves room for all four children.
    const bool worthIt = listed <= 2 * mine.size() + slack && tree.nodes.size() + 4 <= kMaxBuildNodes;
    if (!worthIt) {
      n->triangleIndexes = std::move(mine);
      continue;
    }
    // A split node keeps triangleIndexes empty, which is how Lookup knows to go on to the
    // children.
    QuorraNode** slot[4] = {&n->NW, &n->NE, &n->SW, &n->SE};
    int* ids[4] = {&n->NWid, &n->NEid, &n->SWid, &n->SEid};
    for (int q = 0; q < 4; ++q) {
      if (quads[q].empty()) continue;  // nothing there: lookups fall back
      // The child's id is set before it is appended, from the position it is about to take: the
      // root's first child finds size 1 and gets id 2, the same id the outer loop gives it later.
      auto c = std::make_unique<QuorraNode>();
      c->currentDepth = n->currentDepth + 1;
      c->minX = rects[q][0];
      c->maxX = rects[q][1];
      c->minY = rects[q][2];
      c->maxY = rects[q][3];
      c->baseNode = r;
      c->inited = true;
      *slot[q] = c.get();
      *ids[q] = static_cast<int>(tree.nodes.size()) + 1;
      // Both lists grow together, so candidates[k] belongs to nodes[k].
      tree.nodes.push_back(std::move(c));
      candidates.push_back(std::move(quads[q]));
    }
  }
  return tree;
}

}  // namespace Kelvaro::Roadvex
