#include "platform/physics/parallel_dispatcher.hpp"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>

#include "platform/physics/query_workers.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace roadvex::platform {

namespace {

// Debian's Bullet is built without BT_THREADSAFE: its pools do not lock. The lock is held for a
// few instructions, so waiting lanes spin.
class SpinGuard {
 public:
  explicit SpinGuard(std::atomic_flag& flag) : flag_(flag) {
    while (flag_.test_and_set(std::memory_order_acquire)) {
      while (flag_.test(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
      }
    }
  }
  ~SpinGuard() { flag_.clear(std::memory_order_release); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  std::atomic_flag& flag_;
};

constexpr std::uint64_t eventKey(std::uint32_t pairIndex, bool computing) {
  return (std::uint64_t{pairIndex} << 32) | (computing ? std::uint64_t{1} << 31 : 0);
}

btCollisionObject* objectOf(const btBroadphaseProxy* proxy) { return static_cast<btCollisionObject*>(proxy->m_clientObject); }

// Pairs against a triangle mesh cost most.
bool costly(const btBroadphasePair& pair) {
  return objectOf(pair.m_pProxy0)->getCollisionShape()->isConcave() ||
         objectOf(pair.m_pProxy1)->getCollisionShape()->isConcave();
}

constexpr std::size_t kBlocksPerLane = 4;
constexpr std::uint32_t kCostlyWeight = 3;  // a pair against a mesh, to one between convex shapes

thread_local void* t_lane = nullptr;  // the Lane the thread works in, during a dispatch

}  // namespace

ParallelDispatcher::ParallelDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
  setNearCallback(&ParallelDispatcher::nearCallback);
  setWorkers(nullptr);
  constexpr std::size_t kReservedPairs = 1024;  // a busy level's pairs, so that play does not allocate
  jobs_.reserve(kReservedPairs);
  merged_.reserve(kReservedPairs / 4);
}

void ParallelDispatcher::setWorkers(QueryWorkers* workers) {
  workers_ = workers;
  laneCount_ = 1 + static_cast<std::size_t>(workers ? workers->helperCount() : 0);
  if (lanes_.size() >= laneCount_) return;
  lanes_ = std::vector<Lane>(laneCount_);
  for (Lane& lane : lanes_) {
    lane.owner = this;
    lane.events.reserve(64);
  }
}

bool ParallelDispatcher::prepareAsBullet(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  btCollisionObject* o0 = objectOf(pair.m_pProxy0);
  btCollisionObject* o1 = objectOf(pair.m_pProxy1);
  if (!dispatcher.needsCollision(o0, o1)) return false;
  if (!pair.m_algorithm) {
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  }
  return pair.m_algorithm != nullptr;
}

// As Bullet's default near callback, with the decision taken by the dispatcher's rule.
void ParallelDispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
  if (static_cast<ParallelDispatcher&>(dispatcher).prepare_(pair, dispatcher)) computePair(pair, info);
}

void ParallelDispatcher::computePair(btBroadphasePair& pair, const btDispatcherInfo& info) {
  btCollisionObject* o0 = objectOf(pair.m_pProxy0);
  btCollisionObject* o1 = objectOf(pair.m_pProxy1);
  btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
  btManifoldResult result(&w0, &w1);
  if (info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE) {
    pair.m_algorithm->processCollision(&w0, &w1, info, &result);
  } else {
    const btScalar toi = pair.m_algorithm->calculateTimeOfImpact(o0, o1, info, &result);
    if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
  }
}

ParallelDispatcher::Lane* ParallelDispatcher::activeLane() {
  auto* lane = static_cast<Lane*>(t_lane);
  return lane && lane->owner == this ? lane : nullptr;
}

void ParallelDispatcher::record(Lane& lane, btPersistentManifold* manifold, bool get) {
  lane.events.push_back(ManifoldEvent{lane.key++, manifold, get});
}

void ParallelDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                   btDispatcher* dispatcher) {
  if (!workers_ || !workers_->awakeForFollowing() || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE ||
      pairCache->getNumOverlappingPairs() < parallelFrom_) {
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    return;
  }
  collectJobs(pairCache, info, dispatcher);
  splitIntoBlocks();
  // Each lane works through its own blocks, then helps the others with theirs.
  auto compute = [&](int, int laneIndex) {
    Lane& lane = lanes_[static_cast<std::size_t>(laneIndex)];
    t_lane = &lane;
    for (std::size_t k = 0; k < laneCount_; ++k) {
      Lane& owner = lanes_[(static_cast<std::size_t>(laneIndex) + k) % laneCount_];
      for (int b; (b = owner.nextBlock.fetch_add(1, std::memory_order_relaxed)) < owner.endBlock;) {
        for (std::uint32_t i = blockStart_[static_cast<std::size_t>(b)]; i < blockStart_[static_cast<std::size_t>(b) + 1]; ++i) {
          const Job& job = jobs_[i];
          lane.key = eventKey(job.index, false);
          if (!prepare_(*job.pair, *this)) continue;
          lane.key = eventKey(job.index, true);
          computePair(*job.pair, info);
        }
      }
    }
    t_lane = nullptr;
  };
  workers_->runFollowing(static_cast<int>(laneCount_), compute);
  for (Lane& lane : lanes_) {
    while (void* block = lane.freeAlgorithms) {
      lane.freeAlgorithms = *static_cast<void**>(block);
      btCollisionDispatcher::freeCollisionAlgorithm(block);
    }
  }
  replay();
  ++parallelDispatches_;
}

// The serial phase: Bullet's walk of the pairs, listing them in its order.
void ParallelDispatcher::collectJobs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                     btDispatcher* dispatcher) {
  struct Collect : btOverlapCallback {
    std::vector<Job>* jobs;
    bool processOverlap(btBroadphasePair& pair) override {
      jobs->push_back(Job{&pair, static_cast<std::uint32_t>(jobs->size()), costly(pair) ? kCostlyWeight : 1u});
      return false;
    }
  } collect;
  collect.jobs = &jobs_;
  jobs_.clear();
  pairCache->processAllOverlappingPairs(&collect, dispatcher, info);
}

// Contiguous blocks of about equal cost, the same share to each lane: from one step to the next a
// pair mostly stays on the lane, whose cache holds its algorithm and manifolds.
void ParallelDispatcher::splitIntoBlocks() {
  std::uint64_t total = 0;
  for (const Job& j : jobs_) total += j.weight;
  const std::size_t blocks = laneCount_ * kBlocksPerLane;
  blockStart_.assign(blocks + 1, static_cast<std::uint32_t>(jobs_.size()));
  blockStart_[0] = 0;
  std::uint64_t sum = 0;
  std::size_t block = 1;
  for (std::size_t i = 0; i < jobs_.size() && block < blocks; ++i) {
    sum += jobs_[i].weight;
    while (block < blocks && sum * blocks >= total * block) blockStart_[block++] = static_cast<std::uint32_t>(i + 1);
  }
  for (std::size_t l = 0; l < laneCount_; ++l) {
    lanes_[l].nextBlock.store(static_cast<int>(l * kBlocksPerLane), std::memory_order_relaxed);
    lanes_[l].endBlock = static_cast<int>((l + 1) * kBlocksPerLane);
  }
}

// Applies the manifold events in the serial dispatch's order, as Bullet's dispatcher does them.
void ParallelDispatcher::replay() {
  merged_.clear();
  for (Lane& lane : lanes_) {
    merged_.insert(merged_.end(), lane.events.begin(), lane.events.end());
    lane.events.clear();
  }
  std::sort(merged_.begin(), merged_.end(), [](const ManifoldEvent& a, const ManifoldEvent& b) { return a.key < b.key; });
  for (const ManifoldEvent& e : merged_) {
    if (e.get) {
      e.manifold->m_index1a = m_manifoldsPtr.size();
      m_manifoldsPtr.push_back(e.manifold);
    } else {
      btCollisionDispatcher::releaseManifold(e.manifold);
    }
  }
}

// During a dispatch a new manifold comes from the pool but joins the array only in the replay.
btPersistentManifold* ParallelDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  Lane* lane = activeLane();
  if (!lane) return btCollisionDispatcher::getNewManifold(b0, b1);
  btPersistentManifold* manifold = nullptr;
  {
    SpinGuard guard(poolLock_);
    manifold = btCollisionDispatcher::getNewManifold(b0, b1);
    m_manifoldsPtr.pop_back();
  }
  record(*lane, manifold, true);
  return manifold;
}

// During a dispatch the manifold stays alive, unchanged and in the array until the replay.
void ParallelDispatcher::releaseManifold(btPersistentManifold* manifold) {
  if (Lane* lane = activeLane()) record(*lane, manifold, false);
  else btCollisionDispatcher::releaseManifold(manifold);
}

void* ParallelDispatcher::allocateCollisionAlgorithm(int size) {
  Lane* lane = activeLane();
  if (!lane) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
  if (void* block = lane->freeAlgorithms) {
    lane->freeAlgorithms = *static_cast<void**>(block);
    return block;
  }
  SpinGuard guard(poolLock_);
  return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void ParallelDispatcher::freeCollisionAlgorithm(void* ptr) {
  Lane* lane = activeLane();
  if (!lane) {
    btCollisionDispatcher::freeCollisionAlgorithm(ptr);
  } else if (m_collisionAlgorithmPoolAllocator->validPtr(ptr)) {
    *static_cast<void**>(ptr) = lane->freeAlgorithms;
    lane->freeAlgorithms = ptr;
  } else if (ptr) {
    btAlignedFree(ptr);  // an overflow block from Bullet's heap, which locks for itself
  }
}

}  // namespace roadvex::platform
