#pragma once
// The engine core: owns every scene object, delivers component hooks, runs routines, steps the
// clock and the fixed physics steps, loads scenes after the frame and destroys objects at frame end.
//
// One frame (runFrame):
//   1. clock advances; systems' onFrameStart (input is read here)
//   2. onStart for components that have not started
//   3. zero or more physics steps: systems' onFixedStepStart, onFixedStep of every component, then
//      each system's onPhysicsStep
//   4. onUpdate of every component, then routines waiting in game or real time or for a frame
//   5. onLateUpdate of every component; systems' onLateUpdate
//   6. systems' onRender
//   7. routines waiting for the end of the frame; systems' onFrameEnd
//   8. deferred destruction, then a requested scene load
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_index.hpp"
#include "platform/core/component_range.hpp"
#include "platform/core/function_ref.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

// A service the engine steps every frame (physics, rendering, input, audio). All hooks are optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void onFrameStart() {}
  // A physics step begins: before any component's onFixedStep.
  virtual void onFixedStepStart() {}
  virtual void onPhysicsStep(float /*stepSeconds*/) {}
  virtual void onLateUpdate() {}
  virtual void onRender() {}
  virtual void onFrameEnd() {}
  // A scene finished loading.
  virtual void onSceneLoaded(int /*buildIndex*/) {}
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this run (the most recently constructed live one).
  static Engine& current();
  static bool exists();

  // ---- objects
  SceneObject* createObject(std::string name, Transform* parent = nullptr);
  // Marks the object and its subtree for destruction at the end of the frame.
  void destroy(SceneObject* object);
  void destroy(Component* component);
  // Destroys now (used by scene loads and shutdown); not for use inside component hooks.
  void destroyImmediately(SceneObject* object);
  void keepAcrossSceneLoads(SceneObject* object);
  // Root objects in creation order.
  std::vector<SceneObject*> rootObjects() const;
  SceneObject* findObject(const std::string& name) const;
  // Components of a type through the index the engine keeps per looked-up type: no scan over
  // every object. The walk builds no vector (it converts to one where a copy is wanted).
  template <class T>
  T* findComponent(bool includeInactive = false) const {
    for (T* t : findComponents<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  IndexedComponents<T> findComponents(bool includeInactive = false) const {
    return IndexedComponents<T>(indexOf<T>(), includeInactive);
  }
  // The same into a caller's buffer (cleared first), whose storage is reused from call to call.
  template <class T>
  void findComponents(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    for (T* t : findComponents<T>(includeInactive)) out.push_back(t);
  }
  std::size_t objectCount() const { return objects_.size(); }

  // While a construction scope is open, new components receive onCreate/onEnable only when the
  // outermost scope closes, so a template's components can find each other when they wake.
  class ConstructionScope {
   public:
    explicit ConstructionScope(Engine& e);
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
   private:
    Engine& engine_;
  };

  // ---- systems
  void addSystem(EngineSystem* system);
  void removeSystem(EngineSystem* system);

  // ---- scenes
  void registerScene(int buildIndex, std::string name, SceneBuilder builder);
  bool hasScene(int buildIndex) const;
  // Loaded after the current frame; the old scene's objects are destroyed, survivors stay.
  void loadScene(int buildIndex);
  void reloadActiveScene();
  // Loads at once (start-up and tests).
  void loadSceneNow(int buildIndex);
  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  bool sceneLoadPending() const { return pendingScene_ >= 0; }
  std::function<void(int)> onSceneLoaded;
  // When set: told the wall-clock seconds of every fixed step (components' steps and systems'
  // physics), for measurements.
  std::function<void(double)> onFixedStepTimed;

  // ---- the loop
  void runFrame(float unscaledSeconds);
  // Delivers onApplicationQuit to every live component, then destroys everything.
  void shutdown();
  bool quitRequested() const { return quitRequested_; }
  void requestQuit() { quitRequested_ = true; }

  // Runs fn, logging a failure instead of letting it escape. Returns false on failure.
  static bool guard(const char* where, FunctionRef<void()> fn);
  // Called with the text of every failure guard() catches (the app watches start-up with it).
  static inline std::function<void(const std::string&)> onFailure;

  // ---- routines (used by Component)
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutinesOf(const Component& owner);
  std::size_t runningRoutineCount() const;

 private:
  friend class SceneObject;
  friend class Component;

  struct RoutineEntry {
    RoutineId id;
    Component* owner;
    std::weak_ptr<bool> ownerAlive;
    Routine::Handle handle{};
    bool ended = false;
  };
  enum class RoutinePhase { Frame, EndOfFrame };

  // `hooks`: the ComponentHook bits whose hooks the component's class has of its own.
  void registerComponent(Component* c, std::uint8_t hooks);
  // Takes a destroyed component out of the loops (its places become null until compacted).
  void forgetComponent(Component* c);
  // The same for many at once (sorts `gone`): one pass over each list.
  void forgetComponents(std::vector<Component*>& gone);
  void unindex(Component* c);
  template <class T>
  ComponentIndex& indexOf() const {
    const std::size_t id = ComponentQuery::id<T>();
    if (id >= indices_.size()) indices_.resize(id + 1);
    if (!indices_[id])
      indices_[id] = buildIndex([](Component* c) -> void* { return static_cast<void*>(componentAs<T>(c)); });
    return *indices_[id];
  }
  std::unique_ptr<ComponentIndex> buildIndex(ComponentIndex::Matcher matcher) const;
  void wake(Component* c);               // onCreate once, then onEnable if active and enabled
  void enableHook(Component* c);
  void disableHook(Component* c);
  void flushConstruction();
  void runStarts();
  void runFixedSteps();
  void runRoutines(RoutinePhase phase);
  // Returns false when the routine ended (finished, failed, or its owner went away).
  bool stepRoutine(RoutineEntry& entry, RoutinePhase phase);
  void compactRoutines();
  void finishDestruction();
  void destroySubtreeNow(SceneObject* object);
  void performSceneLoad(int buildIndex);
  template <class Hook>
  void forEachLiveComponent(const std::vector<Component*>& list, Hook hook);

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;   // creation order; null once destroyed
  // The components whose class has its own onFixedStep, onUpdate, onLateUpdate: the same order, a
  // subset (most scene components have no work per step or frame).
  std::vector<Component*> fixedSteppers_, updaters_, lateUpdaters_;
  mutable std::vector<std::unique_ptr<ComponentIndex>> indices_;  // by ComponentQuery id
  std::uint64_t nextObjectSerial_ = 1, nextComponentSerial_ = 1;
  std::size_t awaitingStart_ = 0;  // live components not yet started: runStarts has work
  std::vector<Component*> pendingWake_;
  int constructionDepth_ = 0;
  std::vector<SceneObject*> pendingDestroyObjects_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<EngineSystem*> systems_;
  // The systems as they are now, to walk while a system adds or removes systems; kept inline (no
  // heap) for the few systems a run has.
  struct SystemSnapshot {
    static constexpr std::size_t kInline = 16;
    EngineSystem* inlined[kInline];
    std::vector<EngineSystem*> more;
    std::size_t count = 0;
    EngineSystem* const* begin() const { return count <= kInline ? inlined : more.data(); }
    EngineSystem* const* end() const { return begin() + count; }
  };
  SystemSnapshot snapshotSystems() const {
    SystemSnapshot s;
    s.count = systems_.size();
    if (s.count <= SystemSnapshot::kInline) std::copy(systems_.begin(), systems_.end(), s.inlined);
    else s.more = systems_;
    return s;
  }
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<RoutineEntry>> spareRoutines_;  // ended entries, reused by startRoutine
  RoutineId nextRoutineId_ = 1;
  float fixedAccumulator_ = 0;

  struct SceneInfo {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneInfo> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

template <class T>
bool IndexedComponents<T>::accepts(std::size_t i) const {
  const Component* c = index_.entries()[i].component;
  if (!c || c->isDestroyed()) return false;
  const SceneObject& o = c->object();
  return !o.isDestroyed() && (includeInactive_ || o.activeInHierarchy());
}

}  // namespace roadvex::platform
