/*
 * Owns the scene objects and drives their life from creation to destruction. registerComponent
 * files a component in the hook lists and type indices and wakes it at once or when the outermost
 * ConstructionScope closes. runFrame then starts components, runs fixed steps, updates, routines
 * and rendering, and finally frees what destroy only marked. Hook lists are walked by position and
 * removals leave nulls, so hooks can add or destroy components during a walk; finishDestruction
 * closes the gaps. Component hooks run through guard, so one that throws does not end the frame.
 */
#include "platform/core/engine.hpp"

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace roadvex::platform {
namespace {
Engine* g_current = nullptr;
}

// Engines nest: each remembers the one that was current before it and restores it on destruction,
// so they must end in reverse order of creation.
Engine::Engine() : previous_(g_current) {
  g_current = this;
  Time::reset();
}

Engine::~Engine() {
  // Runs while this engine is still the current one, because the hooks it calls may use
  // Engine::current().
  shutdown();
  g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) throw Failure("No engine is running");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

// Turns an exception from fn into a log entry and, when set, an onFailure call. The result tells
// whether fn finished, which stepRoutine uses to end a routine. onFailure runs outside the try
// block, so an exception of its own reaches the caller.
bool Engine::guard(const char* where, FunctionRef<void()> fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::error(e.what());
    if (onFailure) onFailure(e.what());
  } catch (...) {
    const std::string text = std::string("unknown failure in ") + where;
    Log::error(text);
    if (onFailure) onFailure(text);
  }
  return false;
}

// ---- objects ------------------------------------------------------------------------------

SceneObject* Engine::createObject(std::string name, Transform* parent) {
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = o.get();
  raw->sceneIndex_ = activeScene_;
  // Serials only go up; the type indices sort by them to get creation order.
  raw->serial_ = nextObjectSerial_++;
  SceneObject::noteHierarchyChange();
  objects_.push_back(std::move(o));
  if (parent) raw->transform().setParent(parent, false);
  return raw;
}

// Marks now and frees later: the memory stays valid until finishDestruction. Only the top object
// is queued, since destroySubtreeNow collects the rest, and an object already marked is not queued
// again.
void Engine::destroy(SceneObject* object) {
  if (!object || object->destroyRequested_) return;
  SceneObject::noteHierarchyChange();
  // Mark the whole subtree, so that lookups stop finding it at once.
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->destroyRequested_ = true;
    for (auto& c : o->components_) c->destroyRequested_ = true;
    for (Transform* t : o->transform().children()) stack.push_back(&t->object());
  }
  pendingDestroyObjects_.push_back(object);
}

void Engine::destroy(Component* component) {
  if (!component || component->destroyRequested_) return;
  SceneObject::noteHierarchyChange();
  component->destroyRequested_ = true;
  pendingDestroyComponents_.push_back(component);
}

void Engine::destroyImmediately(SceneObject* object) {
  if (!object) return;
  destroySubtreeNow(object);
}

void Engine::keepAcrossSceneLoads(SceneObject* object) {
  // The mark goes on the root because performSceneLoad keeps or destroys whole trees by their
  // root.
  if (object) object->transform().root()->object().survivesSceneLoads_ = true;
}

// Returns a separate list, so callers can destroy the roots while they go through it.
std::vector<SceneObject*> Engine::rootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->transform().parent() && !o->destroyRequested_) out.push_back(o.get());
  return out;
}

SceneObject* Engine::findObject(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyRequested_ && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

Engine::ConstructionScope::ConstructionScope(Engine& e) : engine_(e) { ++engine_.constructionDepth_; }

// Scopes nest, and only the outermost one wakes the components that were held back.
Engine::ConstructionScope::~ConstructionScope() {
  if (--engine_.constructionDepth_ == 0) engine_.flushConstruction();
}

void Engine::registerComponent(Component* c, std::uint8_t hooks) {
  // The serial must be set before the indices see the component, because they sort by it.
  c->serial_ = nextComponentSerial_++;
  components_.push_back(c);
  if (hooks & kHookFixedStep) fixedSteppers_.push_back(c);
  if (hooks & kHookUpdate) updaters_.push_back(c);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(c);
  for (auto& index : indices_)
    if (index) index->add(c);
  // Inside a construction scope waking waits, so hooks find the objects and components that the
  // scope adds later.
  if (constructionDepth_ > 0) {
    c->pendingConstruction_ = true;
    pendingWake_.push_back(c);
  } else if (c->object().activeInHierarchy()) {
    wake(c);
  }
}

// Nulls the entries instead of erasing them, so a loop that walks a list by position neither skips
// nor repeats a neighbour.
void Engine::forgetComponent(Component* c) {
  for (auto* list : {&components_, &fixedSteppers_, &updaters_, &lateUpdaters_})
    std::replace(list->begin(), list->end(), c, static_cast<Component*>(nullptr));
}

// Does for a whole subtree what forgetComponent does for one component, in a single pass per list.
// It sorts the caller's vector so that each entry can be looked up by binary search.
void Engine::forgetComponents(std::vector<Component*>& gone) {
  std::sort(gone.begin(), gone.end());
  auto isGone = [&gone](Component* c) { return c && std::binary_search(gone.begin(), gone.end(), c); };
  for (auto* list : {&components_, &fixedSteppers_, &updaters_, &lateUpdaters_})
    std::replace_if(list->begin(), list->end(), isGone, static_cast<Component*>(nullptr));
}

void Engine::unindex(Component* c) {
  for (auto& index : indices_)
    if (index) index->remove(c);
}

// components_ is in attachment order, which can differ from scene order: if object 2 gets
// component 5 and object 1 then gets component 6, the index places component 6 first.
std::unique_ptr<ComponentIndex> Engine::buildIndex(ComponentIndex::Matcher matcher) const {
  auto index = std::make_unique<ComponentIndex>(matcher);
  for (Component* c : components_)
    if (c) index->add(c);
  return index;
}

void Engine::flushConstruction() {
  // Wake in creation order; a hook may create more objects (those wake at once, depth is 0 now).
  auto pending = std::move(pendingWake_);
  // The batch has been moved out, so a hook that opens a construction scope of its own fills a
  // fresh list and leaves the loop below undisturbed.
  pendingWake_.clear();
  // All flags are cleared before the first hook runs, so no component of the batch still reads as
  // pending when another one's onCreate looks at it.
  for (Component* c : pending) c->pendingConstruction_ = false;
  for (Component* c : pending)
    if (!c->destroyRequested_ && c->object().activeInHierarchy()) wake(c);
}

// onCreate runs once, even on a disabled component. The conditions for enabling are tested after
// it, because onCreate itself may disable, deactivate or destroy the component.
void Engine::wake(Component* c) {
  if (!c->created_) {
    c->created_ = true;
    guard("onCreate", [c] { c->onCreate(); });
  }
  if (!c->live_ && c->enabled_ && !c->destroyRequested_ && c->object().activeInHierarchy()) enableHook(c);
}

void Engine::enableHook(Component* c) {
  // Set before the hook, because a routine started from onEnable takes its first step at once and
  // stepRoutine ends routines whose owner is not live.
  c->live_ = true;
  // awaitingStart_ counts the components that are live but not started. disableHook and runStarts
  // lower it, and at zero runStarts skips its scan.
  if (!c->started_) ++awaitingStart_;
  guard("onEnable", [c] { c->onEnable(); });
}

void Engine::disableHook(Component* c) {
  c->live_ = false;
  if (!c->started_) --awaitingStart_;
  c->stopAllRoutines();
  guard("onDisable", [c] { c->onDisable(); });
}

// Works in passes over the whole subtree: disable everything, then call onDestroy, then unlink and
// free. Hooks can thus still reach the other components of the subtree.
void Engine::destroySubtreeNow(SceneObject* object) {
  SceneObject::noteHierarchyChange();
  // Collect the subtree (parents before children).
  std::vector<SceneObject*> subtree;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    o->destroyRequested_ = true;
    const auto& kids = o->transform().children();
    // Pushed in reverse so that children pop in order: for A with children B and C this gives A,
    // B, B's descendants, then C.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->object());
  }
  for (SceneObject* o : subtree)
    for (auto& c : o->components_) {
      c->destroyRequested_ = true;
      if (c->live_) disableHook(c.get());
    }
  for (SceneObject* o : subtree)
    for (auto& c : o->components_) {
      c->stopAllRoutines();
      // A component that was never woken had no onCreate and gets no onDestroy.
      if (c->created_) guard("onDestroy", [&c] { c->onDestroy(); });
    }
  object->transform().detachFromParent();
  std::vector<Component*> gone;
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      // Must come before the free: removal calls the matcher on the component and reads its
      // object's serial.
      unindex(c.get());
      gone.push_back(c.get());
    }
    // Otherwise flushConstruction would later touch freed components when the destruction happens
    // inside a construction scope.
    pendingWake_.erase(std::remove_if(pendingWake_.begin(), pendingWake_.end(),
                                      [o](Component* c) { return &c->object() == o; }),
                       pendingWake_.end());
  }
  forgetComponents(gone);
  // One pass over the objects takes the subtree's out, in the subtree's order; then they are freed
  // children before parents: a child's transform points at its parent's.
  std::vector<std::pair<SceneObject*, std::size_t>> place(subtree.size());
  for (std::size_t i = 0; i < subtree.size(); ++i) place[i] = {subtree[i], i};
  std::sort(place.begin(), place.end());
  std::vector<std::unique_ptr<SceneObject>> owned(subtree.size());
  for (auto& p : objects_) {
    // Position 0 is the lowest a pair can have, so the search lands on the pair with this address
    // if there is one.
    auto it = std::lower_bound(place.begin(), place.end(), std::pair{p.get(), std::size_t{0}});
    if (it != place.end() && it->first == p.get()) owned[it->second] = std::move(p);
  }
  std::erase_if(objects_, [](const auto& p) { return !p; });
  // Counts from size - 1 down to 0 without the unsigned index wrapping inside the loop.
  for (std::size_t i = subtree.size(); i-- > 0;) {
    SceneObject* o = subtree[i];
    // The children were freed in earlier rounds, so these pointers dangle and must be gone before
    // the object's destructor runs.
    o->transform_.children_.clear();
    o->transform_.parent_ = nullptr;
    owned[i].reset();
  }
}

// Repeats until both queues are empty, because onDisable and onDestroy may ask for more
// destruction.
void Engine::finishDestruction() {
  while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (Component* c : comps) {
      // Skip components whose whole object is going too (handled below).
      SceneObject& o = c->object();
      if (std::find(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end(), &o) != pendingDestroyObjects_.end())
        continue;
      if (c->live_) disableHook(c);
      c->stopAllRoutines();
      if (c->created_) guard("onDestroy", [c] { c->onDestroy(); });
      unindex(c);
      forgetComponent(c);
      pendingWake_.erase(std::remove(pendingWake_.begin(), pendingWake_.end(), c), pendingWake_.end());
      auto& list = o.components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
    }
    auto objs = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    for (SceneObject* o : objs) {
      // An object queued along with its ancestor may already have been freed with it. The pointer
      // is only compared here, not followed.
      bool stillThere = std::any_of(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
      if (stillThere) destroySubtreeNow(o);
    }
  }
  // Positions shift here, so no hook list may be in the middle of a walk.
  for (auto* list : {&components_, &fixedSteppers_, &updaters_, &lateUpdaters_}) std::erase(*list, nullptr);
}

// ---- systems ------------------------------------------------------------------------------

void Engine::addSystem(EngineSystem* system) {
  // Null and repeated systems are ignored; the others are kept in the order they were added.
  if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::removeSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---- scenes -------------------------------------------------------------------------------

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
  // Registering an index again replaces its earlier scene.
  scenes_[buildIndex] = SceneInfo{std::move(name), std::move(builder)};
}

bool Engine::hasScene(int buildIndex) const { return scenes_.count(buildIndex) > 0; }

// Only records the request, which runFrame carries out at the end of the frame; a later request
// replaces an earlier one. An unknown index fails here, in the caller.
void Engine::loadScene(int buildIndex) {
  if (!hasScene(buildIndex)) throw Failure("Scene with build index {0} is not in the build", buildIndex);
  pendingScene_ = buildIndex;
}

void Engine::reloadActiveScene() {
  if (activeScene_ >= 0) loadScene(activeScene_);
}

void Engine::loadSceneNow(int buildIndex) {
  if (!hasScene(buildIndex)) throw Failure("Scene with build index {0} is not in the build", buildIndex);
  performSceneLoad(buildIndex);
}

std::string Engine::activeSceneName() const {
  auto it = scenes_.find(activeScene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void Engine::performSceneLoad(int buildIndex) {
  for (SceneObject* root : rootObjects())
    if (!root->survivesSceneLoads_) destroySubtreeNow(root);
  finishDestruction();
  // Changes after the old scene's hooks have run and before the builder, because createObject
  // stamps new objects with this index.
  activeScene_ = buildIndex;
  {
    // Closes before the systems are told, so the builder's active components are awake by then
    // unless an outer scope is still open.
    ConstructionScope scope(*this);
    guard("scene builder", [&] { scenes_.at(buildIndex).builder(*this); });
  }
  for (EngineSystem* s : snapshotSystems()) s->onSceneLoaded(buildIndex);
  if (onSceneLoaded) guard("scene loaded", [&] { onSceneLoaded(buildIndex); });
}

// ---- the loop -----------------------------------------------------------------------------

// Indexes, not iterators: a hook may add components (appended; they start before their first call).
template <class Hook>
void Engine::forEachLiveComponent(const std::vector<Component*>& list, Hook hook) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    // Tested right before each call, since an earlier hook in the same pass may have disabled or
    // destroyed this component.
    if (c && c->live_ && c->started_ && !c->destroyRequested_) hook(c);
  }
}

void Engine::runStarts() {
  if (awaitingStart_ == 0) return;
  // The size is read anew each round, so components that an onStart adds and wakes are started in
  // the same pass.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->live_ && !c->started_ && !c->destroyRequested_) {
      // Set before the hook: an onStart that throws is not repeated, and one that disables its
      // component does not make disableHook lower the count a second time.
      c->started_ = true;
      --awaitingStart_;
      guard("onStart", [c] { c->onStart(); });
    }
  }
}

void Engine::runFixedSteps() {
  const float step = Time::fixedDeltaTime();
  fixedAccumulator_ += Time::deltaTime();
  // Time left over carries into the next frame: with a step of 0.02 s, a 0.05 s frame runs two
  // steps and keeps 0.01 s. The small allowance lets a step run when rounding leaves the sum just
  // short.
  while (fixedAccumulator_ + 1e-6f >= step) {
    fixedAccumulator_ -= step;
    const auto started = std::chrono::steady_clock::now();
    Time::beginFixedStep();
    for (EngineSystem* s : snapshotSystems()) guard("physics step start", [s] { s->onFixedStepStart(); });
    // Component hooks come before onPhysicsStep, so what they change is in place for the same
    // step.
    forEachLiveComponent(fixedSteppers_, [](Component* c) { guard("onFixedStep", [c] { c->onFixedStep(); }); });
    for (EngineSystem* s : snapshotSystems())
      guard("physics step", [s, step] { s->onPhysicsStep(step); });
    Time::endFixedStep();
    if (onFixedStepTimed)
      onFixedStepTimed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

void Engine::runFrame(float unscaledSeconds) {
  Time::beginFrame(unscaledSeconds);
  for (EngineSystem* s : snapshotSystems()) guard("frame start", [s] { s->onFrameStart(); });
  // Comes before the update passes, so a component's onStart precedes its first onUpdate. One that
  // is added by an update hook waits for the next frame.
  runStarts();
  runFixedSteps();
  forEachLiveComponent(updaters_, [](Component* c) { guard("onUpdate", [c] { c->onUpdate(); }); });
  runRoutines(RoutinePhase::Frame);
  forEachLiveComponent(lateUpdaters_, [](Component* c) { guard("onLateUpdate", [c] { c->onLateUpdate(); }); });
  for (EngineSystem* s : snapshotSystems()) guard("late update", [s] { s->onLateUpdate(); });
  for (EngineSystem* s : snapshotSystems()) guard("render", [s] { s->onRender(); });
  runRoutines(RoutinePhase::EndOfFrame);
  for (EngineSystem* s : snapshotSystems()) guard("frame end", [s] { s->onFrameEnd(); });
  // Comes after rendering and the end-of-frame routines, so objects passed to destroy during the
  // frame stay in memory until here.
  finishDestruction();
  compactRoutines();
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before the load, so a loadScene call made by the new scene's builder or hooks is
    // kept for the end of the next frame.
    pendingScene_ = -1;
    performSceneLoad(index);
  }
}

// Calls the quit hooks while the scene is still whole, then frees everything. The containers end
// up empty, so the destructor's call after an explicit one finds nothing left.
void Engine::shutdown() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->created_ && !c->destroyRequested_) guard("onApplicationQuit", [c] { c->onApplicationQuit(); });
  }
  for (SceneObject* root : rootObjects()) destroySubtreeNow(root);
  // The queued pointers may already be freed with their roots; objects that remain are still in
  // objects_ and go in the loop below.
  pendingDestroyObjects_.clear();
  pendingDestroyComponents_.clear();
  // Objects marked earlier but not yet freed.
  while (!objects_.empty()) destroySubtreeNow(&objects_.front()->transform().root()->object());
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  components_.clear();
  fixedSteppers_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
}

// ---- routines -----------------------------------------------------------------------------

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
  // A refused routine gives the id 0.
  if (!owner.isActiveAndEnabled() || owner.destroyRequested_) {
    Log::warning("A routine cannot start on an inactive or destroyed component");
    return 0;
  }
  std::unique_ptr<RoutineEntry> entry;
  if (spareRoutines_.empty()) {
    entry = std::make_unique<RoutineEntry>();
  } else {
    entry = std::move(spareRoutines_.back());
    spareRoutines_.pop_back();
  }
  entry->id = nextRoutineId_++;
  entry->owner = &owner;
  // Lets stepRoutine find out that the owner is gone before it follows the owner pointer.
  entry->ownerAlive = owner.aliveToken();
  // The entry now owns the coroutine frame, which compactRoutines or shutdown destroys.
  entry->handle = routine.release();
  // Stays valid if the first step starts more routines: growing routines_ moves the pointers, not
  // the entries.
  RoutineEntry* raw = entry.get();
  routines_.push_back(std::move(entry));
  // The first step runs at once, so the returned id may belong to a routine that has already
  // ended.
  if (!stepRoutine(*raw, RoutinePhase::Frame)) raw->ended = true;
  return raw->id;
}

// Only sets a flag, because the routine may be stopping itself and its frame cannot be destroyed
// while it runs.
void Engine::stopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) r->ended = true;
}

void Engine::stopRoutinesOf(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->ended = true;
}

std::size_t Engine::runningRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r->ended; }));
}

namespace {
bool waitIsOver(const Routine::promise_type& p, bool endOfFramePhase) {
  switch (p.wait) {
    case RoutineWait::Start: return true;
    case RoutineWait::Child: return false;
    case RoutineWait::EndOfFrame: return endOfFramePhase;
    default: break;
  }
  // These waits end only in the frame phase and never in the frame they began: one suspended in
  // frame 10 is first tested in frame 11. An end-of-frame wait is decided above and can end in its
  // own frame.
  if (endOfFramePhase || Time::frameCount() <= p.suspendedFrame) return false;
  // Half a millisecond of slack: a wait of 0.1 s at 1/60 s frames ends after six frames even when
  // the summed frame times fall a rounding error short.
  constexpr double kSlack = 5e-4;
  switch (p.wait) {
    case RoutineWait::GameTime: return Time::time() + kSlack >= p.until;
    case RoutineWait::RealTime: return Time::realtimeSinceStartup() + kSlack >= p.until;
    case RoutineWait::NextFrame: return true;
    // A missing condition counts as met. One that throws is caught by the guard in stepRoutine,
    // which ends the routine.
    case RoutineWait::Until: return p.condition ? p.condition() : true;
    default: return false;
  }
}
}  // namespace

// Advances the innermost routine of a chain of nested ones as far as it goes without waiting.
// False means that the whole entry is over, and the callers then mark it ended.
bool Engine::stepRoutine(RoutineEntry& entry, RoutinePhase phase) {
  // The token is tested first, since the owner may only be followed while it exists.
  if (entry.ownerAlive.expired() || entry.owner->destroyRequested_ || !entry.owner->live_) return false;
  Routine::Handle h = entry.handle;
  while (h.promise().wait == RoutineWait::Child && h.promise().child) h = h.promise().child;
  bool over = false;
  if (!guard("routine", [&] { over = waitIsOver(h.promise(), phase == RoutinePhase::EndOfFrame); })) return false;
  if (!over) return true;
  for (;;) {
    // Clears the old wait, so what is read after the resume was set by this step.
    h.promise().wait = RoutineWait::Start;
    h.resume();
    if (entry.ended) return false;  // stopped from inside its own step
    // An exception ends the whole chain; it is logged here and not passed to the parent routine.
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        Log::error(e.what());
      } catch (...) {
        Log::error("unknown failure in a routine");
      }
      return false;
    }
    if (h.done()) {
      if (h == entry.handle) return false;
      // Children hold no link to their parent, so it is found from the top: if A waits for B and B
      // for C, a finished C leads through A to B.
      Routine::Handle parent = entry.handle;
      while (parent.promise().child != h) parent = parent.promise().child;
      parent.promise().child = {};
      h = parent;  // resume the parent at once; its awaiter frees the finished child
      continue;
    }
    if (h.promise().wait == RoutineWait::Child && h.promise().child) {
      h = h.promise().child;  // a nested routine's first step runs at once
      continue;
    }
    return true;
  }
}

void Engine::runRoutines(RoutinePhase phase) {
  // Fixed at the start: routines started during this pass have already taken their first step in
  // startRoutine.
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->ended) continue;
    if (!stepRoutine(*e, phase)) e->ended = true;
  }
}

// Runs when no step is in progress, so frames can be destroyed. With live, ended, live, ended, the
// third entry moves to slot 1 and the list shrinks to two.
void Engine::compactRoutines() {
  // In place and in order: live entries close up, ended ones are freed and kept for the next start.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    if (!routines_[i]->ended) {
      if (kept != i) routines_[kept] = std::move(routines_[i]);
      ++kept;
      continue;
    }
    std::unique_ptr<RoutineEntry> entry = std::move(routines_[i]);
    // The handle does not free its frame by itself, so this must come before the entry is reset.
    if (entry->handle) entry->handle.destroy();
    *entry = RoutineEntry{};
    spareRoutines_.push_back(std::move(entry));
  }
  routines_.resize(kept);
}

}  // namespace roadvex::platform
