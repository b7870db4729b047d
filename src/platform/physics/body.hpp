#pragma once
// A rigid body on a scene object. It moves the object and collects the solid colliders on the
// object and its descendants (down to the next body) into one compound shape. Velocities are in
// units per second, angular velocities in radians per second, all in world space.
//
// Drag: every step, before forces act, velocity *= max(0, 1 − drag × step) (and likewise the
// angular velocity with angularDrag): a body slows in proportion to its speed and the step.
//
// Sleep: a dynamic body that has barely moved (below kSleepSpeed and kSleepTurnRate) for half a
// second, with all it touches at rest too, falls asleep: it stays exactly where it is and costs
// no contact tests against the static world. It wakes when something moving reaches it, when it
// is moved, given a velocity, a force or a torque, or when its shape or kind changes. Kinematic
// bodies never sleep.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/physics/physics_types.hpp"

class btRigidBody;
class btCompoundShape;
class btEmptyShape;

namespace roadvex::platform {

class Collider;
class PhysicsWorld;

enum class BodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
  return static_cast<BodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool any(BodyConstraints c) { return static_cast<std::uint32_t>(c) != 0; }

class Body : public Component {
 public:
  Body();
  ~Body() override;

  float mass() const { return mass_; }
  void setMass(float mass);
  float drag() const { return drag_; }
  void setDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
  // A kinematic body is moved by code (its transform or movePosition), never by forces or contacts.
  bool isKinematic() const { return kinematic_; }
  void setIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use) { useGravity_ = use; }

  BodyConstraints constraints() const { return constraints_; }
  void setConstraints(BodyConstraints constraints);
  // All three rotation axes locked (the per-axis flags are kept apart from this).
  bool freezeRotation() const { return (constraints_ & BodyConstraints::FreezeRotation) == BodyConstraints::FreezeRotation; }
  void setFreezeRotation(bool freeze);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  float speed() const { return velocity().length(); }
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  // Velocity of the body's material at a world point (linear plus rotational part).
  Vec3 pointVelocity(const Vec3& worldPoint) const;

  // Centre of mass in the object's local frame (unscaled). By default it follows the colliders
  // (weighted by the size of their bounds); setting it fixes it until resetCenterOfMass.
  Vec3 centerOfMass() const {
    ensureBuilt();
    return centerOfMass_;
  }
  void setCenterOfMass(const Vec3& local);
  void resetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // Diagonal of the inertia tensor about the centre of mass (kg·m²), from the colliders.
  Vec3 inertiaTensor() const {
    ensureBuilt();
    return inertia_;
  }

  void addForce(const Vec3& vector, ForceMode mode = ForceMode::Force);
  // Also turns the body: the vector acts at a world point away from the centre of mass.
  void addForceAtPosition(const Vec3& vector, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // Torque in world space. Impulse changes the angular velocity by inverse inertia × vector,
  // VelocityChange by the vector itself; Force and Acceleration act over the next step.
  void addTorque(const Vec3& vector, ForceMode mode = ForceMode::Force);

  static constexpr float kSleepSpeed = 0.1f;     // m/s
  static constexpr float kSleepTurnRate = 0.1f;  // rad/s
  bool isSleeping() const;
  void wakeUp();

  // Placement of the object through the body. setPosition / setRotation teleport at once;
  // movePosition / moveRotation move a kinematic body there during the next step (so it pushes
  // what is in the way) and teleport a dynamic one.
  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);

  // The solid colliders currently in the compound shape.
  const std::vector<Collider*>& colliders() const { return children_; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;

  // Collects pending collider changes so that mass properties are current.
  void ensureBuilt() const;
  void applyConstraintFactors();
  void updateMassProperties();
  // Body frame (at the centre of mass) from the object's placement and back.
  void bodyPoseFromObject(const Vec3& objectPos, const Quat& objectRot, Vec3& pos, Quat& rot) const;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btEmptyShape> emptyShape_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> rigid_;
  std::vector<Collider*> children_;
  bool inWorld_ = false;
  bool compoundDirty_ = true;
  bool hasWritten_ = false;
  Vec3 writtenPosition_;
  Quat writtenRotation_;
  // Bullet's pose last written to the object, and the object's placement version right after.
  std::array<float, 12> writtenPose_{};
  std::uint64_t writtenPlacement_ = kNoPlacement;
  // The object's placement version when writtenPosition_ / writtenRotation_ were taken.
  std::uint64_t seenPlacement_ = kNoPlacement;
  static constexpr std::uint64_t kNoPlacement = ~std::uint64_t{0};
  bool hasMoveTarget_ = false;
  Vec3 movePosition_;
  Quat moveRotation_;
  Vec3 pendingForce_;          // N, integrated over the next step
  Vec3 pendingAcceleration_;   // m/s², integrated over the next step
  Vec3 pendingTorque_;         // N·m
  Vec3 pendingAngularAcceleration_;
  Vec3 stepStartVelocity_;

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  BodyConstraints constraints_ = BodyConstraints::None;
  bool autoCenterOfMass_ = true;
  Vec3 centerOfMass_;
  Vec3 inertia_{0.1f, 0.1f, 0.1f};
};

}  // namespace roadvex::platform
