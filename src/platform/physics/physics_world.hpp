#pragma once
// The physics world of an engine: owns the Bullet world and steps it once per fixed step of game
// time (after every component's onFixedStep). Before a step it takes over moved transforms and
// kinematic targets; after it, it writes dynamic bodies back to their objects and delivers the
// contact and trigger callbacks. Works without any window or GL context.
//
// Layers: each collider is on its object's layer (0..31). Two colliders interact when their layers
// are enabled in the collision matrix (all pairs by default) and the pair is not ignored.
// Queries skip trigger colliders unless setQueriesHitTriggers(true).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/physics/physics_types.hpp"

class btDiscreteDynamicsWorld;
class btCollisionDispatcher;
struct btBroadphasePair;
class btCollisionObject;
class btBoxShape;
class btTransform;
struct btBroadphaseProxy;
struct btDbvtAabbMm;

namespace roadvex::platform {

class Body;
class Collider;
class QueryWorkers;
class SweepForecast;
struct PhysicsWorldParts;
namespace query {
struct HitBuffer;
}

class PhysicsWorld : public EngineSystem {
 public:
  // Adds itself to `engine` as a system (and removes itself when destroyed).
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of this run (the most recently constructed live one), or null.
  static PhysicsWorld* current();

  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g) { gravity_ = g; }

  void setLayerCollision(int layerA, int layerB, bool collide);
  bool layerCollision(int layerA, int layerB) const;
  // Pairs stay ignored until one of the two colliders is destroyed.
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool isIgnored(const Collider& a, const Collider& b) const;
  // Whether the two colliders may touch at all (layers, ignored pairs, same body).
  bool canCollide(const Collider& a, const Collider& b) const;

  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void setQueriesHitTriggers(bool hit) {
    queriesHitTriggers_ = hit;
    ++queryGeneration_;
  }

  // Takes over collider changes and moved transforms now. Done before every step; queries do it
  // only when colliders or bodies were added or changed since, or when autoSyncTransforms is on
  // (otherwise a transform moved by code after the step is seen by queries from the next step).
  void syncTransforms();
  bool autoSyncTransforms() const { return autoSync_; }
  void setAutoSyncTransforms(bool on) { autoSync_ = on; }

  // Queries; see Physics in physics.hpp.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit);
  int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                 std::span<RaycastHit> hits);
  int boxSweepAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                  std::uint32_t layerMask, std::span<RaycastHit> hits);
  void boxSweepAllMany(std::span<const Vec3> centers, const Vec3& halfExtents, const Vec3& direction, float maxDistance,
                       std::uint32_t layerMask, std::span<RaycastHit> hits, std::span<int> counts);
  int overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, std::span<Collider*> out);

  // Whether a query with this mask reports the collider (layer bit, trigger rule).
  bool passesQuery(const Collider* collider, std::uint32_t layerMask) const;
  // Broad-phase test of a query: could anything of this Bullet object pass the mask?
  bool mayPassQuery(const btBroadphaseProxy* proxy, std::uint32_t layerMask) const;

  // Whether the broadphase holds anything that passes the mask within the box of half extents
  // `halfExtents` moved from `from` to `to` (a quick, conservative test before exact queries).
  bool anyCandidateIn(const Vec3& from, const Vec3& to, const Vec3& halfExtents, std::uint32_t layerMask) const;

  // Forecast sweeps (sweep_forecast.hpp): run at the start of every physics step across the query
  // threads, beside the calling one (by default up to three, fewer on small machines; 0: the
  // calling thread runs them alone). The narrow phase of each step runs across the same threads
  // (parallel_dispatcher.hpp). Answers and steps are the same whatever the count.
  void setQueryThreads(int helpers);
  int queryThreads() const;
  // Whether the narrow phase may use the query threads (on by default). Steps are the same either
  // way; off is for measuring.
  void setParallelNarrowPhase(bool on);
  bool parallelNarrowPhase() const { return parallelNarrowPhase_; }
  // Box sweeps answered from a forecast since the world was made, and those swept when asked.
  std::uint64_t forecastAnswers() const;
  std::uint64_t sweepsAsked() const;

  void onFixedStepStart() override;
  void onPhysicsStep(float stepSeconds) override;

  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t colliderCount() const { return colliders_.size(); }

 private:
  friend class Body;
  friend class Collider;
  friend class SweepForecast;

  struct ActivePair {
    std::uint64_t idA, idB;     // idA < idB
    Collider* a;
    Collider* b;
    bool trigger;
    int pointCount;
    ContactPoint points[Contact::kMaxPoints];  // normals point from b toward a
    Vec3 impulseOnA;
  };

  void addBody(Body& body);
  void removeBody(Body& body);
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void forgetPairsOf(const Collider& collider);
  void dropCachedContacts(const Collider& collider);
  void dropAllCachedContacts();

  Body* findBodyFor(const Collider& collider) const;
  // The body of a collider, from the last sync while neither the hierarchy nor the bodies changed.
  Body* bodyOf(const Collider& collider) const;
  bool bodiesResolved() const;
  void detachCollider(Collider& collider);
  void attachCollider(Collider& collider, Body* body);
  void rebuildBody(Body& body);
  void syncBodyPlacement(Body& body);
  void syncOwnObject(Collider& collider);

  static bool preparePair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);
  static bool restingPair(const btCollisionObject& o0, const btCollisionObject& o1);
  static bool keptApart(const btCollisionObject& o0, const btCollisionObject& o1);
  void applyPreStep(Body& body, float step);
  void writeBack(Body& body);
  void gatherPairs();
  void deliverEvents();
  void deliver(Collider& self, Collider& other, const ActivePair& pair, bool selfIsA, int kind);
  Collider* colliderOf(const btCollisionObject* object, int childIndex) const;
  struct SweepScratch;  // what one thread's sweeps keep from one sweep to the next
  struct Forecasts;     // the forecast sweeps of the current step
  // The inputs of boxSweepAllMany, checked: at least one centre and one hit per sweep.
  struct SweepBatch {
    std::span<const Vec3> centers;
    Vec3 halfExtents;
    Vec3 direction;
    float maxDistance;
    std::uint32_t layerMask;
    std::size_t hitsPerSweep;
  };
  // Box sweeps (box_sweeps.cpp). sweepBatch and what it calls only read the world (and write
  // `scratch`), so that query threads can run batches side by side while the world stands still.
  void sweepBatch(SweepScratch& scratch, const SweepBatch& batch, std::span<RaycastHit> hits,
                  std::span<int> counts) const;
  void gatherSweepCandidates(SweepScratch& scratch, const btDbvtAabbMm& bounds, std::uint32_t layerMask) const;
  template <class Visit>
  void overlapsOfBox(SweepScratch& scratch, const btCollisionObject& probe, const btCollisionObject& object,
                     Visit visit) const;
  void sweepBox(SweepScratch& scratch, const btBoxShape& box, const btTransform& from, const btTransform& to,
                float length, std::uint32_t layerMask, query::HitBuffer& buffer) const;
  // Forecasts (world_forecasts.cpp).
  // The query threads, their count chosen on first use (null without helpers).
  QueryWorkers* queryWorkers();
  void addForecast(SweepForecast& forecast);
  void removeForecast(SweepForecast& forecast);
  // Fills hits and counts from this step's forecast when one asked for exactly `batch` and nothing
  // a sweep sees has changed since; false otherwise.
  bool answerFromForecast(const SweepBatch& batch, std::span<RaycastHit> hits, std::span<int> counts);
  void syncIfNeeded() {
    if (structureDirty_ || autoSync_) syncTransforms();
  }
  void markStructureDirty() { structureDirty_ = true; }

  Engine* engine_;
  PhysicsWorld* previous_ = nullptr;
  std::unique_ptr<PhysicsWorldParts> parts_;
  btDiscreteDynamicsWorld* world_ = nullptr;  // owned by parts_
  Vec3 gravity_{0, -9.81f, 0};
  std::uint32_t layerMatrix_[kLayerCount];
  bool queriesHitTriggers_ = false;
  bool autoSync_ = false;
  bool parallelNarrowPhase_ = true;
  bool structureDirty_ = true;
  std::uint64_t resolvedHierarchy_ = ~std::uint64_t{0};  // Transform::hierarchyVersion at the last sync
  std::vector<Body*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ignored_;  // sorted, first < second
  std::vector<ActivePair> active_;   // sorted by (idA, idB)
  std::vector<ActivePair> current_;
  // Events of the last step: 0 enter, 1 stay, 2 exit, taken from current_ or the old active_.
  struct PendingEvent {
    ActivePair pair;
    int kind;
  };
  std::vector<PendingEvent> events_;
  std::unique_ptr<SweepScratch> sweep_;
  // Changes with everything in Bullet that a query sees (placements taken over, a step, the
  // trigger rule), so that a forecast can tell whether its answers still hold.
  std::uint64_t queryGeneration_ = 0;
  std::uint64_t narrowPhases_ = 0;  // steps taken; the index of the next step's narrow phase
  bool pairRulesChanged_ = false;   // layer matrix or ignored pairs, since the last step
  std::uint64_t testedLayers_ = 0;  // the objects' layer version the last step ran with
  bool retestResting_ = false;      // this step tests resting pairs too
  std::unique_ptr<Forecasts> forecasts_;
};

}  // namespace roadvex::platform
