/*
 * Runs the road component: it manages the marker children, turns their poses into a biarc chain
 * and derives the midline and the height profile from it. UpdateBiarchChain is the gate, since it
 * consumes the change flags, rebuilds the chain and passes the new length to the segment table;
 * the midline and control point methods call it first. Control points are keyed by distance along
 * the road, CreateElevation adds curve handles to them, and GetRoadHeight evaluates them together
 * with the marker tilts.
 */
#include "track/road/vialith.hpp"

#include <cmath>

#include "platform/core/animation_curve.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/road/road_geometry.hpp"
#include "track/road/terrain_tools.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Quat;
using roadvex::platform::SceneObject;
using roadvex::platform::Transform;

// Level at both ends and not clamped, so f should lie in 0..1. From 0 to 10, f = 0.25 gives
// 1.5625.
float EaseInOutCurve(float a, float b, float f) { return a + (b - a) * (3.0f * f * f - 2.0f * f * f * f); }

// ---- properties -----------------------------------------------------------------------------

void Vialith::setWidth(float value) {
  m_width = value;
  // Compares with the table's own copy, so the controls are snapped again just when the tiles can
  // change. The chain does not depend on the width and is left alone.
  if (segments.m_width != value) {
    segments.m_width = value;
    segments.UpdateControls();
  }
}

void Vialith::setLength(float value) {
  m_length = value;
  if (segments.m_length != value) {
    segments.m_length = value;
    segments.UpdateControls();
  }
}

void Vialith::setClosed(bool value) {
  if (value == m_closed) return;
  m_closed = value;
  if (segments.m_closed != value) {
    segments.m_closed = value;
    segments.UpdateControls();
  }
  const std::int32_t count = MarkerCount();
  if (count > 0) {
    Marker* last = GetMarker(count - 1);
    // A straight that starts at the last marker runs over the closing link to marker 0. When that
    // link appears or goes, both of its ends are unmarked.
    if (last && last->m_start) {
      last->m_start = last->m_end = false;
      if (Marker* first = GetMarker(0)) first->m_start = first->m_end = false;
    }
  }
  // Forces the next UpdateBiarchChain to rebuild, as no marker has moved.
  transform().hasChanged = true;
}

void Vialith::Validate() { transform().hasChanged = true; }

void Vialith::SetBaseMaterial(std::shared_ptr<roadvex::platform::Material> material) {
  // Type 0 carries the base material. Before the table has a type, the call does nothing.
  if (!segments.segments.empty()) segments.segments.front().material = std::move(material);
}

// ---- markers --------------------------------------------------------------------------------

SceneObject* Vialith::FindOrCreateChild(const std::string& name) {
  // An existing child keeps its placement; just a new one is reset below.
  if (Transform* t = transform().find(name)) return &t->object();
  SceneObject* child = engine().createObject(name, &transform());  // parented without keeping world placement
  child->transform().setLocalPosition({});
  child->transform().setLocalRotation(Quat::identity());
  child->transform().setLocalScale({1, 1, 1});
  return child;
}

void Vialith::CreationStep() {
  m_markers.reset(FindOrCreateChild("Markers"));
  // Taken before the loop because AddMarker raises the count. An empty road gets markers at x - 20
  // and x, a road with one marker gets one at x.
  const std::int32_t n = MarkerCount();
  const Vec3 origin = transform().position();
  for (std::int32_t k = n; k < 2; ++k) {
    const float offset = 20.0f - 20.0f * static_cast<float>(n) - 20.0f * static_cast<float>(k - n);
    AddMarker(origin - Vec3{offset, 0.0f, 0.0f}, k);
  }
  m_meshes.reset(FindOrCreateChild("Meshes"));
  SceneObject* mk = m_markers.get();
  for (Transform* child : mk->transform().children()) {
    SceneObject& o = child->object();
    if (&o == mk || &o == m_meshes.get()) continue;
    // GetNextMarker and GetPrevMarker return null for a child without the component, so children
    // placed by hand are given one here.
    if (!o.getComponent<Marker>()) o.addComponent<Marker>();
  }
  segments.Create();
}

std::int32_t Vialith::MarkerCount() const {
  SceneObject* mk = m_markers.get();
  return mk ? mk->transform().childCount() : 0;
}

// Inserts a marker at a world position. It is turned towards the next marker, or copies the
// previous one's rotation when there is no next.
void Vialith::AddMarker(const Vec3& position, std::int32_t index) {
  SceneObject* mk = m_markers.get();
  if (!mk) {
    m_markers.reset(FindOrCreateChild("Markers"));
    mk = m_markers.get();
  }
  SceneObject* object = engine().createObject("Marker");
  object->transform().setPosition(position);
  object->transform().setParent(&mk->transform(), true);
  // Must come before the neighbour lookups, which go by child order.
  object->transform().setSiblingIndex(index);
  object->addComponent<Marker>();
  if (Marker* next = GetNextMarker(index)) {
    object->transform().lookAt(next->transform().position());
    const float yaw = object->transform().eulerAngles().y;
    // Keeps the heading alone, so a height difference does not tilt the marker. The 270 makes +x
    // the driving direction: looking along +x is 90, and 90 + 270 = 360, heading 0.
    object->transform().setRotation(Quat::yaw(yaw + 270.0f));
  } else if (index > 0) {
    if (Marker* prev = GetPrevMarker(index)) object->transform().setRotation(prev->transform().rotation());
  }
  // An insertion shifts later indices, so a kept selection could point at another marker.
  selectedMarker = -1;
}

// Index -1 stands for the selected marker, and gives null when none is selected. Unlike the const
// neighbour lookups, this one adds a missing Marker component.
Marker* Vialith::GetMarker(std::int32_t index) {
  if (index == -1) index = selectedMarker;
  if (index < 0) return nullptr;
  SceneObject* mk = m_markers.get();
  if (!mk || index >= mk->transform().childCount()) return nullptr;
  SceneObject& o = mk->transform().child(index)->object();
  if (Marker* m = o.getComponent<Marker>()) return m;
  return o.addComponent<Marker>();
}

Marker* Vialith::GetNextMarker(std::int32_t index) const {
  if (index == -1) index = selectedMarker;
  if (index < 0) return nullptr;
  SceneObject* mk = m_markers.get();
  if (!mk) return nullptr;
  const std::int32_t count = mk->transform().childCount();
  std::int32_t next = index + 1;
  // With four markers, index 3 leads to marker 0 on a closed road and to null on an open one. A
  // lone marker on a closed road is its own neighbour.
  if (next >= count) {
    if (!m_closed || count == 0) return nullptr;
    next = 0;
  }
  return mk->transform().child(next)->object().getComponent<Marker>();
}

Marker* Vialith::GetPrevMarker(std::int32_t index) const {
  if (index == -1) index = selectedMarker;
  if (index < 0) return nullptr;
  SceneObject* mk = m_markers.get();
  if (!mk) return nullptr;
  const std::int32_t count = mk->transform().childCount();
  std::int32_t prev = index - 1;
  // An index equal to the count is still accepted and yields the last marker.
  if (prev >= count) return nullptr;
  if (prev < 0) {
    if (!m_closed || count == 0) return nullptr;
    prev = count - 1;
  }
  return mk->transform().child(prev)->object().getComponent<Marker>();
}

// Both flags of the next marker must be free, since a marker cannot be the start and the end of a
// straight at once.
bool Vialith::CanConvertToStraight() const {
  const Marker* next = GetNextMarker(selectedMarker);
  return next && !next->m_start && !next->m_end;
}

void Vialith::UpdateMarkers() {
  SceneObject* mk = m_markers.get();
  if (!mk) return;
  for (Transform* child : mk->transform().children())
    child->setPosition(TerrainTools::GetGroundPosition(child->position()));
}

// Poses come in child order, so chain entry k starts at marker k. GetControlPoints relies on that
// pairing.
std::vector<MarkerPose> Vialith::MarkerPoses() const {
  std::vector<MarkerPose> poses;
  SceneObject* mk = m_markers.get();
  if (!mk) return poses;
  poses.reserve(mk->transform().children().size());
  for (Transform* child : mk->transform().children()) {
    MarkerPose p;
    p.position = child->position();
    p.yaw = NormalizeHeading(child->eulerAngles().y);
    p.right = child->right();
    poses.push_back(p);
  }
  return poses;
}

// ---- chain and midline ----------------------------------------------------------------------

bool Vialith::UpdateBiarchChain() {
  bool changed = transform().hasChanged;
  transform().hasChanged = false;
  SceneObject* mk = m_markers.get();
  if (!mk) return false;
  changed = changed || mk->transform().hasChanged;
  mk->transform().hasChanged = false;
  // Visits every marker even after a change is found, because a flag left set would cause a
  // needless rebuild on the next call.
  for (Transform* child : mk->transform().children()) {
    changed = changed || child->hasChanged;
    child->hasChanged = false;
  }
  // An empty chain is tried again on each call, changed or not.
  if (!biarcChain.empty() && !changed) return false;
  double total = 0.0;
  biarcChain = RoadGeometry::BuildChain(MarkerPoses(), m_closed, total);
  setLength(static_cast<float>(total));
  // Catches a width that was written to m_width without going through setWidth.
  if (segments.m_width != m_width) {
    segments.m_width = m_width;
    segments.UpdateControls();
  }
  return true;
}

void Vialith::CreateMidline(std::vector<Vec3>& vertices, float resolution, bool force) {
  const bool rebuilt = UpdateBiarchChain();
  // The change flags may already have been used up by another caller, such as GetControlPoints.
  // `rebuilt` is then false and `vertices` stays as it was, unless `force` is set.
  if ((!force && !rebuilt) || MarkerCount() < 2) return;
  const float step = RoadGeometry::MidlineStep(resolution, m_length);
  RoadGeometry::SampleMidline(biarcChain, step, vertices);
}

// ---- elevation ------------------------------------------------------------------------------

void Vialith::GetControlPoints(std::vector<ControlPoint>& controlPoints) {
  // Brings the chain up to date first. Points are appended, so earlier contents of the vector
  // stay, and firstIndex marks where this road begins.
  UpdateBiarchChain();
  const std::int32_t count = MarkerCount();
  if (count < 2 || biarcChain.empty()) return;
  const std::size_t firstIndex = controlPoints.size();
  float distance = 0.0f;
  for (std::size_t k = 0; k < biarcChain.size(); ++k) {
    const ArcPair& pair = biarcChain[k];
    Marker* a = GetMarker(static_cast<std::int32_t>(k));
    // The last pair of a closed road ends at marker 0: with four markers, k = 3 pairs marker 3
    // with marker 0.
    Marker* b = GetMarker(static_cast<std::int32_t>(k + 1) == count ? 0 : static_cast<std::int32_t>(k + 1));
    if (!a || !b) break;
    const float step = 1.0f / (static_cast<float>(a->elevationResolution) + 1.0f);
    // Rounding undoes the error of the float division. A resolution of 3 gives a step of 0.25 and
    // 4 pieces at f = 0, 0.25, 0.5 and 0.75; the end point is left to the next pair.
    const auto pieces = static_cast<std::int32_t>(std::nearbyint(1.0f / step));
    // One absolute end makes the whole pair absolute, as heights and ground offsets cannot be
    // blended with each other.
    const bool absolute = a->mode == Mode::Absolute || b->mode == Mode::Absolute;
    const float pairLength = pair.first.m_arcLen + pair.second.m_arcLen;
    // Puts a relative end on the absolute scale. From an absolute height of 10 to a relative end
    // on ground 4 with offset 2, the profile runs from 10 to 6 and passes 8 halfway.
    auto h = [&](const Marker* m, float f) {
      if (m->mode == Mode::Absolute) return m->height;
      return TerrainTools::GetGroundPosition(Biarc::Interpolate(pair, f)).y + m->heightOffset;
    };
    const float from = absolute ? h(a, 0.0f) : a->heightOffset;
    const float to = absolute ? h(b, 1.0f) : b->heightOffset;
    for (std::int32_t i = 0; i < pieces; ++i) {
      const float f = static_cast<float>(i) * step;
      const Vec3 q = TerrainTools::GetGroundPosition(Biarc::Interpolate(pair, f));
      const float profile = EaseInOutCurve(from, to, f);
      // Position y plus heightOffset is the road height in both modes. An absolute pair puts the
      // profile into y, a relative one follows the ground and carries the profile as offset.
      const float y = absolute ? profile : q.y;
      const float offset = absolute ? 0.0f : profile;
      controlPoints.emplace_back(Vec3{q.x, y, q.z}, i == 0, distance + pairLength * f, a->leftTilt, a->rightTilt,
                                 offset);
    }
    distance += pairLength;
  }
  if (m_closed) {
    if (controlPoints.size() > firstIndex) {
      const ControlPoint first = controlPoints[firstIndex];
      // Repeats the first point at the full length, so the profile of a loop ends at the height
      // where it began.
      controlPoints.emplace_back(first.position, true, distance, first.leftTilt, first.rightTilt, first.heightOffset);
    }
  } else if (Marker* m = GetMarker(count - 1)) {
    const Vec3 world = m->transform().position();
    if (m->mode == Mode::Absolute) {
      Vec3 g = TerrainTools::GetGroundPosition(world);
      g.y = m->height;
      controlPoints.emplace_back(g, true, distance, m->leftTilt, m->rightTilt, 0.0f);
    } else {
      controlPoints.emplace_back(world, true, distance, m->leftTilt, m->rightTilt, m->heightOffset);
    }
  }
}

// Places the two inner handles of the curve from p1 to p2, using the outer points for direction.
// Each handle is weighted by squared distances, so a far neighbour pulls less: even spacing gives
// a weight of 0.5, and an outer point doubled onto its neighbour gives 1.
void Vialith::calcControlPoints(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2& c1, Vec2& c2) {
  const float d01 = (p1 - p0).sqrLength();
  const float d12 = (p2 - p1).sqrLength();
  const float d23 = (p3 - p2).sqrLength();
  // Coincident points would divide zero by zero; the handle then sits on its end point.
  c1 = d01 + d12 > 0.0f ? p1 + (p2 - p0) * 0.5f * (d12 / (d01 + d12)) : p1;
  c2 = d12 + d23 > 0.0f ? p2 - (p3 - p1) * 0.5f * (d12 / (d12 + d23)) : p2;
}

// Fills in the curve from each point to the next; the last point starts none and is left alone.
// Fewer than two points are returned unchanged.
void Vialith::CreateElevation(std::vector<ControlPoint>& controlPoints) const {
  const auto n = static_cast<std::int32_t>(controlPoints.size());
  if (n < 2) return;
  // Reads fields the loop does not write, so earlier rounds do not disturb later keys.
  auto key = [&](std::int32_t i) {
    const ControlPoint& c = controlPoints[static_cast<std::size_t>(i)];
    return Vec2{c.distance, c.position.y + c.heightOffset};
  };
  for (std::int32_t i = 0; i <= n - 2; ++i) {
    std::int32_t a, b, c, d;
    if (n == 2) {
      // Both ends are doubled, which puts the two handles on the midpoint: keys (0, 0) and (10, 4)
      // give (5, 2) twice.
      a = 0, b = 0, c = 1, d = 1;
    } else if (i == 0) {
      a = m_closed ? n - 1 : 0, b = 0, c = 1, d = 2;
    } else if (i == n - 2) {
      a = n - 3, b = n - 2, c = n - 1, d = m_closed ? 1 : n - 1;
    } else {
      // The branches above take the first and last spans, so i - 1 and i + 2 stay within the list
      // here.
      a = i - 1, b = i, c = i + 1, d = i + 2;
    }
    Vec2 c1, c2;
    calcControlPoints(key(a), key(b), key(c), key(d), c1, c2);
    ControlPoint& cp = controlPoints[static_cast<std::size_t>(i)];
    const Vec2 pb = key(b), pc = key(c);
    // The curve lives in a plane with distance as x and height as y.
    cp.p1 = {pb.x, pb.y, 0.0f};
    cp.c1 = {c1.x, c1.y, 0.0f};
    cp.c2 = {c2.x, c2.y, 0.0f};
    cp.p2 = {pc.x, pc.y, 0.0f};
  }
}

namespace {

float keyHeight(const ControlPoint& c) { return c.position.y + c.heightOffset; }

// Expects the points in order of distance. Tilts of 0 at distance 0 and 2 at 40 give 0.3125 at 10,
// where the eased fraction is 0.15625. Outside the markers the tilt is 0.
float tiltAt(const std::vector<ControlPoint>& markerPoints, float x, bool isLeft) {
  for (std::size_t j = 0; j + 1 < markerPoints.size(); ++j) {
    const ControlPoint& a = markerPoints[j];
    const ControlPoint& b = markerPoints[j + 1];
    if (a.distance <= x && x <= b.distance) {
      const float span = b.distance - a.distance;
      // Two points at the same distance have no span to divide by, so the first one's tilt is
      // used.
      const float f = span > 0.0f ? (x - a.distance) / span : 0.0f;
      return isLeft ? EaseInOutCurve(a.leftTilt, b.leftTilt, f) : EaseInOutCurve(a.rightTilt, b.rightTilt, f);
    }
  }
  return 0.0f;
}

// A smooth interpolating curve through the keys (tangents from the neighbouring slopes); outside
// the keys it holds the end values.
float smoothCurve(const std::vector<ControlPoint>& keys, float x) {
  // The curve is built from all keys on every call, so sampling a long road costs keys times
  // samples.
  roadvex::platform::KeyedCurve curve;
  for (const ControlPoint& k : keys) curve.addKey(k.distance, keyHeight(k));
  curve.smoothAllTangents(0.0f);
  return curve.evaluate(x);
}

}  // namespace

float Vialith::GetRoadHeightCurve(const std::vector<ControlPoint>& controlPoints,
                                  const std::vector<ControlPoint>& markerPoints, float position, bool isLeft) {
  // The two lists have separate jobs: the control points shape the base height and the marker
  // points give the tilt of the chosen side.
  return smoothCurve(controlPoints, position) + tiltAt(markerPoints, position, isLeft);
}

float Vialith::GetRoadHeightBiarc(const std::vector<ControlPoint>& controlPoints,
                                  const std::vector<ControlPoint>& markerPoints, float position, bool isLeft) {
  float height = 0.0f;
  for (std::size_t i = 0; i + 1 < controlPoints.size(); ++i) {
    const float d0 = controlPoints[i].distance, d1 = controlPoints[i + 1].distance;
    // At a distance shared by two spans the later one decides. Outside the points the height stays
    // 0, where the curve method holds its end values.
    if (!(d0 <= position && position <= d1)) continue;
    // Lays the profile flat, distance as x and height as z. Both directions are +x, so the road is
    // level at each control point.
    const Vec3 a{d0, 0.0f, keyHeight(controlPoints[i])};
    const Vec3 b{d1, 0.0f, keyHeight(controlPoints[i + 1])};
    const ArcPair pair = Biarc::Compute(a, Vec3{1, 0, 0}, b, Vec3{1, 0, 0});
    const float span = d1 - d0;
    height = Biarc::Interpolate(pair, span > 0.0f ? (position - d0) / span : 0.0f).z;
  }
  return height + tiltAt(markerPoints, position, isLeft);
}

float Vialith::GetRoadHeightEaseIn(const std::vector<ControlPoint>& controlPoints,
                                   const std::vector<ControlPoint>& markerPoints, float position, bool isLeft) {
  float height = 0.0f;
  for (std::size_t i = 0; i + 1 < controlPoints.size(); ++i) {
    const float d0 = controlPoints[i].distance, d1 = controlPoints[i + 1].distance;
    if (!(d0 <= position && position <= d1)) continue;
    const float span = d1 - d0;
    // Also level at each control point, but eased by the cubic instead of arcs. Outside the points
    // just the tilt remains.
    height = EaseInOutCurve(keyHeight(controlPoints[i]), keyHeight(controlPoints[i + 1]),
                            span > 0.0f ? (position - d0) / span : 0.0f);
  }
  return height + tiltAt(markerPoints, position, isLeft);
}

float Vialith::GetRoadHeight(const std::vector<ControlPoint>& controlPoints,
                             const std::vector<ControlPoint>& markerPoints, float position, bool isLeft) const {
  switch (m_elevationMethod) {
    case ElevationMethod::CURVE: return GetRoadHeightCurve(controlPoints, markerPoints, position, isLeft);
    case ElevationMethod::BIARC: return GetRoadHeightBiarc(controlPoints, markerPoints, position, isLeft);
    case ElevationMethod::EASEIN: return GetRoadHeightEaseIn(controlPoints, markerPoints, position, isLeft);
  }
  // Reached when the stored method is none of the three above.
  return 0.0f;
}

}  // namespace Kelvaro::Roadvex
