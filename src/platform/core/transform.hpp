#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, world
// values derived on demand. Any placement change sets `hasChanged` on the node and its subtree.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace roadvex::platform {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return owner_; }

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  void setForward(const Vec3& f) { setRotation(Quat::lookRotation(f)); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverse(); }
  Vec3 transformPoint(const Vec3& p) const { return localToWorld().transformPoint(p); }
  Vec3 inverseTransformPoint(const Vec3& p) const { return worldToLocal().transformPoint(p); }
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return rotation().inverse() * d; }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  void rotate(const Vec3& localEulerDegrees) { setLocalRotation(localRotation_ * Quat::euler(localEulerDegrees)); }
  void lookAt(const Vec3& target, const Vec3& up = Vec3::up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  void setParent(Transform* parent, bool keepWorldPlacement = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  Transform* root();
  bool isChildOf(const Transform& other) const;
  // A direct child by name, or a path of names separated by '/'.
  Transform* find(std::string_view path) const;

  bool hasChanged = false;
  // Counts placement changes of this transform, its ancestors included (caches of world
  // placements compare it).
  std::uint64_t placementVersion() const { return placementVersion_; }
  // Counts parent changes of every transform: caches of what lies above an object compare it.
  static inline std::uint64_t hierarchyVersion = 0;

 private:
  void markDirty();
  void detachFromParent();

  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_;
  mutable Quat worldRotation_;
  mutable bool dirty_ = true;          // world_ to recompute
  mutable bool rotationDirty_ = true;  // worldRotation_ to recompute
  std::uint64_t placementVersion_ = 0;

  friend class SceneObject;
  friend class Engine;
};

}  // namespace roadvex::platform
