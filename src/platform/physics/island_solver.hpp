#pragma once
// Bullet's sequential impulse solver with the world's islands solved side by side (internal to the
// physics library). With query threads, the world hands the solver one island at a time (rather
// than Bullet's batches of islands); each is kept (its bodies, contacts and constraints) and all
// are solved when the world says every island is in, each on one lane with a solver of that
// lane's own. Islands share no dynamic body and an island's result does not depend on what else
// is solved with it, so the results are the same bit for bit as Bullet's. Bullet (built without
// its thread support) marks a kinematic body with the solver's index while an island that touches
// it is solved, so the islands that touch kinematic bodies are solved one after another, in order,
// as one task of the batch.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace roadvex::platform {

class QueryWorkers;

class IslandSolver : public btSequentialImpulseConstraintSolver {
 public:
  IslandSolver();
  ~IslandSolver() override;
  // The lanes to solve on and the world's solver settings (whose island batching it sets); null
  // (the default) leaves Bullet's batching and solves each batch as it comes.
  void setWorkers(QueryWorkers* workers, btContactSolverInfo& info);

  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;
  void allSolved(const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

 private:
  // An island kept for the batch: its part of each array.
  struct Island {
    int firstBody, bodies, firstManifold, manifolds, firstConstraint, constraints;
  };
  btScalar solveOn(btSequentialImpulseConstraintSolver& solver, const Island& island);
  bool touchesKinematicBody(const Island& island) const;

  QueryWorkers* workers_ = nullptr;
  // This step's islands, and copies of what the world passed for them (it reuses its arrays).
  std::vector<Island> islands_;
  std::vector<btCollisionObject*> bodies_;
  std::vector<btPersistentManifold*> manifolds_;
  std::vector<btTypedConstraint*> constraints_;
  btContactSolverInfo info_;
  btDispatcher* dispatcher_ = nullptr;
  std::vector<int> apart_, inTurn_;  // islands solved side by side / one after another
  int batchedIslands_ = -1;          // Bullet's batch size, while islands come one at a time
  std::vector<std::unique_ptr<btSequentialImpulseConstraintSolver>> laneSolvers_;  // lanes 1..n
};

}  // namespace roadvex::platform
