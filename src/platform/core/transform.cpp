/*
 * Stores placement relative to the parent and derives world values on demand. Every local change
 * goes through markDirty, which flags the whole subtree; localToWorld() and rotation() then
 * recompute and cache what is asked for, parents first. World setters convert into the parent's
 * space and store local values. Re-parenting also updates the owner's activity and delivers its
 * hooks.
 */
#include "platform/core/transform.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

void Transform::markDirty() {
  hasChanged = true;
  dirty_ = true;
  rotationDirty_ = true;
  ++placementVersion_;
  // The walk does not stop at a child that is already dirty, since hasChanged and the version must
  // register each change.
  for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = q.normalized();
  markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    // The recursion cleans the ancestors first, so a clean transform never sits below a dirty one.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorld();
  return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

// The rotation chain alone: reading a rotation costs no matrices.
Quat Transform::rotation() const {
  if (rotationDirty_) {
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
    rotationDirty_ = false;
  }
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  // Multiplies the local scales axis by axis and ignores rotations, so it is only approximate
  // below a rotated parent with uneven scale.
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::scale(s, p->localScale_);
  return s;
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
  // World rotation is parent times local, so the local one is the parent's inverse times q.
  setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

// Sets both values before a single markDirty, so the subtree is walked once instead of twice.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    localPosition_ = parent_->inverseTransformPoint(p);
    localRotation_ = (parent_->rotation().inverse() * q).normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.normalized();
  }
  markDirty();
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target closer than about 1e-6 units gives no usable direction, and the rotation is kept.
  if (d.sqrLength() > 1e-12f) setRotation(Quat::lookRotation(d, up));
}

void Transform::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->isChildOf(*this))) return;  // would make a cycle
  // World placement and activity are read while the old parent is still linked; after detaching
  // they could not be recovered.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  bool wasActive = owner_.activeInHierarchy();
  detachFromParent();
  parent_ = parent;
  ++hierarchyVersion;
  if (parent_) parent_->children_.push_back(this);
  SceneObject::noteHierarchyChange();
  // Settles the activity flags now, while the hooks wait until the placement is final.
  owner_.refreshActivity();
  if (keepWorldPlacement) {
    if (parent_) {
      localPosition_ = parent_->inverseTransformPoint(worldPos);
      localRotation_ = (parent_->rotation().inverse() * worldRot).normalized();
      Vec3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3 locally. An axis the parent
      // flattens to 0 cannot be undone and gets 0 instead of a division by zero.
      localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0};
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local values are kept, as the new parent chain changes the world
  // placement.
  markDirty();
  // Comes last because hooks may run game code, which should find links and placement complete.
  owner_.hierarchyActivityChanged(wasActive);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The size is taken after removal: moving A in A, B, C to index 2 leaves B, C and then gives B,
  // C, A.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  SceneObject::noteHierarchyChange();
}

void Transform::setAsLastSibling() {
  // The count is one past the last valid index once this child is taken out, and the clamp turns
  // it into the end.
  if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

// Walks down one name per '/'-separated part; an empty path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // The first child with the name is taken for good: "a/b" gives null if the first "a" has no
    // "b", even when a second "a" has one.
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->object().name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

}  // namespace roadvex::platform
