/*
 * Collects the islands of a step and solves them together on several lanes. While workers are set,
 * solveGroup only copies each island's pointers into shared arrays; allSolved then sorts the
 * islands into those that can run side by side and those that must take turns, runs them and
 * empties the arrays. Without workers, each group is solved on arrival. The worker setting must
 * not change between a step's first solveGroup and its allSolved, which uses workers_ for whatever
 * was kept.
 */
#include "platform/physics/island_solver.hpp"

#include "platform/physics/query_workers.hpp"

namespace roadvex::platform {

IslandSolver::IslandSolver() {
  // Room for a busy level, so that a new peak in play does not allocate.
  islands_.reserve(256);
  bodies_.reserve(1024);
  manifolds_.reserve(2048);
  constraints_.reserve(256);
  apart_.reserve(256);
  inTurn_.reserve(256);
}
IslandSolver::~IslandSolver() = default;

void IslandSolver::setWorkers(QueryWorkers* workers, btContactSolverInfo& info) {
  // Without helpers there is nothing to run side by side, so this counts as having no workers.
  if (workers && workers->helperCount() == 0) workers = nullptr;
  workers_ = workers;
  if (workers) {
    // Saved only the first time, since a second call would read back the 1 set below. If the size
    // was 128, it stays saved as 128 across repeated calls, and passing null restores it; -1 means
    // nothing is saved.
    if (batchedIslands_ < 0) batchedIslands_ = info.m_minimumSolverBatchSize;
    info.m_minimumSolverBatchSize = 1;
    while (laneSolvers_.size() < static_cast<std::size_t>(workers->helperCount()))
      laneSolvers_.push_back(std::make_unique<btSequentialImpulseConstraintSolver>());
  } else if (batchedIslands_ >= 0) {
    info.m_minimumSolverBatchSize = batchedIslands_;
    batchedIslands_ = -1;
  }
}

btScalar IslandSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher) {
  // No lanes, or nothing to solve (the solver returns at once): now, as Bullet would.
  if (!workers_ || debugDrawer || numManifolds + numConstraints == 0)
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  auto size = [](const auto& v) { return static_cast<int>(v.size()); };
  // The current array sizes are the island's start offsets, so this must precede the inserts.
  // After a first island of 3 bodies, the second gets firstBody 3. Offsets, unlike pointers,
  // survive a reallocation.
  islands_.push_back({size(bodies_), numBodies, size(manifolds_), numManifolds, size(constraints_), numConstraints});
  bodies_.insert(bodies_.end(), bodies, bodies + numBodies);
  manifolds_.insert(manifolds_.end(), manifolds, manifolds + numManifolds);
  constraints_.insert(constraints_.end(), constraints, constraints + numConstraints);
  info_ = info;
  dispatcher_ = dispatcher;
  return 0;
}

btScalar IslandSolver::solveOn(btSequentialImpulseConstraintSolver& solver, const Island& island) {
  // The qualified name bypasses virtual dispatch. On lane 0 the solver is this object, and a
  // virtual call would land in the override above, which would store the island again instead of
  // solving it.
  return solver.btSequentialImpulseConstraintSolver::solveGroup(
      bodies_.data() + island.firstBody, island.bodies, manifolds_.data() + island.firstManifold, island.manifolds,
      constraints_.data() + island.firstConstraint, island.constraints, info_, nullptr, dispatcher_);
}

bool IslandSolver::touchesKinematicBody(const Island& island) const {
  auto kinematic = [](const btCollisionObject* o) { return btRigidBody::upcast(o) && o->isKinematicObject(); };
  // Contacts and constraints are searched because Bullet leaves kinematic bodies out of an
  // island's own body list.
  for (int i = 0; i < island.manifolds; ++i) {
    const btPersistentManifold* m = manifolds_[static_cast<std::size_t>(island.firstManifold + i)];
    if (kinematic(m->getBody0()) || kinematic(m->getBody1())) return true;
  }
  for (int i = 0; i < island.constraints; ++i) {
    const btTypedConstraint* c = constraints_[static_cast<std::size_t>(island.firstConstraint + i)];
    if (kinematic(&c->getRigidBodyA()) || kinematic(&c->getRigidBodyB())) return true;
  }
  return false;
}

void IslandSolver::allSolved(const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  if (!islands_.empty()) {
    apart_.clear();
    inTurn_.clear();
    // If islands 1 and 3 of five touch kinematic bodies, inTurn_ is {1, 3} and apart_ is {0, 2,
    // 4}. That makes four tasks, and task 2 solves apart_[1], island 2. With inTurn_ empty, task 0
    // simply does nothing.
    for (std::size_t i = 0; i < islands_.size(); ++i)
      (touchesKinematicBody(islands_[i]) ? inTurn_ : apart_).push_back(static_cast<int>(i));
    // Task 0 solves the islands that must take turns, the others one island each. Static bodies
    // map to each solver's own fixed body; a dynamic body is in one island only.
    workers_->runFollowing(static_cast<int>(apart_.size()) + 1, [this](int task, int lane) {
      // Lane 0 uses this solver and lane n uses laneSolvers_[n - 1], so setWorkers must have made
      // one for each helper.
      btSequentialImpulseConstraintSolver& solver = lane == 0 ? *this : *laneSolvers_[static_cast<std::size_t>(lane - 1)];
      if (task > 0) {
        solveOn(solver, islands_[static_cast<std::size_t>(apart_[static_cast<std::size_t>(task - 1)])]);
        return;
      }
      for (int i : inTurn_) solveOn(solver, islands_[static_cast<std::size_t>(i)]);
    });
    // The tasks read these arrays, so they are emptied only after the run; clear() keeps their
    // capacity for the next step.
    islands_.clear();
    bodies_.clear();
    manifolds_.clear();
    constraints_.clear();
  }
  btSequentialImpulseConstraintSolver::allSolved(info, debugDrawer);
}

}  // namespace roadvex::platform
