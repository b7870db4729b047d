#pragma once
// Bullet's collision dispatcher with the narrow phase of a step spread over the query threads,
// giving exactly what the serial dispatch gives (internal to the physics library).
//
// A dispatch lists the pairs of the pair cache in Bullet's order on the calling thread; then the
// lanes decide each pair, create its missing algorithm and compute its contacts. The only shared
// state whose order the pairs change is the dispatcher's array of manifolds (appends,
// swap-removes), which nothing reads during a dispatch: while it runs, each lane logs the
// manifolds its pairs get and release under (pair index, sequence within the pair), and
// afterwards the logs are applied in that order with Bullet's own semantics, so the array ends as
// the serial dispatch leaves it. Each pair touches only its own algorithm and manifolds; the
// shared pools are taken under a lock, and each lane reuses the algorithm blocks it frees (the
// triangles of a mesh get one algorithm each) until the dispatch returns them.
//
// Callbacks that run inside a pair's computation (the contact-added and compound child-pair ones)
// must only read, as the world's do: colliders' surfaces, layers and ignored pairs do not change
// during a step. Bullet's own statistics counters in the narrow phase are bumped unlocked, as in
// Bullet's threaded build: they are statistics only.
//
// The narrow phase follows the step's forecast sweeps: it goes to the helpers only while they are
// awake for batches back to back (QueryWorkers::runFollowing). Otherwise (a windowed frame, no
// helpers), and for continuous dispatch or few pairs: Bullet's serial path.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace roadvex::platform {

class QueryWorkers;

class ParallelDispatcher : public btCollisionDispatcher {
 public:
  // Decides a pair before its contacts are computed: creates its algorithm where Bullet would and
  // tells whether its contacts are to be computed this step. Runs on the lanes: it may only read
  // what the pair does not own.
  using PreparePair = bool (*)(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);

  explicit ParallelDispatcher(btCollisionConfiguration* configuration);

  // Bullet's own rule: pairs that need collision get an algorithm, and are computed.
  static bool prepareAsBullet(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);
  void setPreparePair(PreparePair prepare) { prepare_ = prepare; }
  // The threads a dispatch may use beside the caller while they are awake (null: serial).
  void setWorkers(QueryWorkers* workers);
  // Pairs below this count are dispatched serially.
  void setParallelFrom(int pairs) { parallelFrom_ = pairs; }
  // Dispatches that ran across the lanes (for tests).
  std::uint64_t parallelDispatches() const { return parallelDispatches_; }

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  void* allocateCollisionAlgorithm(int size) override;
  void freeCollisionAlgorithm(void* ptr) override;

 private:
  // A manifold got or released by a pair, ordered by key: pair index, phase (0 while the pair is
  // prepared, 1 while it is computed), sequence.
  struct ManifoldEvent {
    std::uint64_t key;
    btPersistentManifold* manifold;
    bool get;
  };
  // What one thread keeps during a dispatch, on a cache line of its own.
  struct alignas(64) Lane {
    ParallelDispatcher* owner = nullptr;
    std::uint64_t key = 0;  // of the next event
    std::vector<ManifoldEvent> events;
    void* freeAlgorithms = nullptr;  // pool blocks this lane freed, linked through their first word
    std::atomic<int> nextBlock{0};   // the lane's own blocks, claimed by it and by lanes that help
    int endBlock = 0;
  };
  struct Job {
    btBroadphasePair* pair;
    std::uint32_t index;  // in the walk's order
    std::uint32_t weight;  // of its expected cost
  };

  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  static void computePair(btBroadphasePair& pair, const btDispatcherInfo& info);
  // The lane of the calling thread while it works on this dispatcher's dispatch, or null.
  Lane* activeLane();
  void record(Lane& lane, btPersistentManifold* manifold, bool get);
  void splitIntoBlocks();
  void collectJobs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info, btDispatcher* dispatcher);
  void replay();

  PreparePair prepare_ = &prepareAsBullet;
  QueryWorkers* workers_ = nullptr;
  int parallelFrom_ = 8;
  std::vector<Lane> lanes_;  // the first laneCount_ in use
  std::size_t laneCount_ = 1;
  std::vector<Job> jobs_;
  std::vector<std::uint32_t> blockStart_;  // jobs of block b: [blockStart_[b], blockStart_[b + 1])
  std::vector<ManifoldEvent> merged_;
  std::atomic_flag poolLock_ = ATOMIC_FLAG_INIT;
  std::uint64_t parallelDispatches_ = 0;
};

}  // namespace roadvex::platform
