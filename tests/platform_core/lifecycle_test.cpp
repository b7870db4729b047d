/*
 * Checks when the engine calls a component's hooks through creation, activation, frames, failures,
 * scene loads and destruction. A recording component appends its name and the hook to a shared
 * list, and the tests compare that list with the expected order. Time moves only by the seconds
 * passed to runFrame(), so the number of fixed steps is predictable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

using namespace roadvex::platform;

namespace {
// Outlives each test, so the fixture empties it first; tests also clear it midway to look at one
// phase alone.
std::vector<std::string> g_calls;

class Recorder : public Component {
 public:
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  // Makes the update hook throw after it has been counted and logged, so a failing call still
  // shows in both.
  bool failInUpdate = false;
  int updates = 0;

 protected:
  void onCreate() override { g_calls.push_back(name + ".create"); }
  void onEnable() override { g_calls.push_back(name + ".enable"); }
  void onStart() override { g_calls.push_back(name + ".start"); }
  void onFixedStep() override { g_calls.push_back(name + ".fixed"); }
  void onUpdate() override {
    ++updates;
    g_calls.push_back(name + ".update");
    if (failInUpdate) throw Failure("No data set up for type {0}", "Widget");
  }
  void onLateUpdate() override { g_calls.push_back(name + ".late"); }
  void onDisable() override { g_calls.push_back(name + ".disable"); }
  void onDestroy() override { g_calls.push_back(name + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    Log::setEchoToStderr(false);
  }
  void TearDown() override { Log::setEchoToStderr(true); }
  Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, HooksRunInLifeCycleOrder) {
  SceneObject* o = engine.createObject("A");
  o->addComponent<Recorder>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable"}));
  g_calls.clear();
  // The new component has not started yet; the frame runs its start hook first, then the fixed
  // step, the update and the late update.
  engine.runFrame(0.02f);  // exactly one fixed step
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.late"}));
  g_calls.clear();
  engine.destroy(o);
  EXPECT_TRUE(g_calls.empty()) << "destruction is deferred to the end of the frame";
  // A frame of zero seconds is enough to carry out the pending destruction.
  engine.runFrame(0.0f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.disable", "a.destroy"}));
  EXPECT_EQ(engine.objectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveParentDelaysCreationAndActivationEnables) {
  SceneObject* parent = engine.createObject("P");
  parent->setActive(false);
  SceneObject* child = engine.createObject("C", &parent->transform());
  // Under an inactive parent even the create hook waits; it runs once the parent becomes active,
  // just before the enable hook.
  child->addComponent<Recorder>("c");
  EXPECT_TRUE(g_calls.empty());
  parent->setActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create", "c.enable"}));
  g_calls.clear();
  parent->setActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.disable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  // The object's own flag is untouched by its parent, so it would return with it.
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(LifecycleTest, ConstructionScopeWakesTreeTogether) {
  {
    // While the scope is open, new components receive no hooks, so a whole tree can be built
    // before any of its code runs.
    Engine::ConstructionScope scope(engine);
    SceneObject* a = engine.createObject("A");
    a->addComponent<Recorder>("a");
    SceneObject* b = engine.createObject("B", &a->transform());
    b->addComponent<Recorder>("b");
    EXPECT_TRUE(g_calls.empty());
  }
  // Each component is created and enabled before the next one is touched, parent first.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
}

TEST_F(LifecycleTest, FailingComponentIsLoggedAndFrameLoopGoesOn) {
  std::vector<std::string> errors;
  int id = Log::addListener([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  auto* bad = engine.createObject("Bad")->addComponent<Recorder>("bad");
  auto* good = engine.createObject("Good")->addComponent<Recorder>("good");
  bad->failInUpdate = true;
  engine.runFrame(1 / 60.0f);
  engine.runFrame(1 / 60.0f);
  // The listener holds a reference to the local vector, so it must be gone before the test
  // returns.
  Log::removeListener(id);
  EXPECT_EQ(good->updates, 2);
  // A throwing update does not switch the component off: it is called again in the next frame,
  // giving one logged error per frame.
  EXPECT_EQ(bad->updates, 2);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "No data set up for type Widget");
}

TEST_F(LifecycleTest, FixedStepsFollowTimeScale) {
  auto* r = engine.createObject("A")->addComponent<Recorder>("a");
  (void)r;
  auto countFixed = [] {
    return std::count(g_calls.begin(), g_calls.end(), std::string("a.fixed"));
  };
  for (int i = 0; i < 60; ++i) engine.runFrame(1 / 60.0f);
  EXPECT_EQ(countFixed(), 50);  // one second at 0.02 s
  g_calls.clear();
  Time::setTimeScale(0.4f);
  for (int i = 0; i < 60; ++i) engine.runFrame(1 / 60.0f);
  // One real second at scale 0.4 is 0.4 s of game time, and 0.4 / 0.02 gives 20 steps.
  EXPECT_EQ(countFixed(), 20);  // slow motion slows the physics steps too
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0f, 1e-4f);
  // Game time is 1.0 s at full speed plus 0.4 s slowed, while real time counts both seconds in
  // full.
  EXPECT_NEAR(Time::time(), 1.4f, 1e-4f);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdates) {
  auto* r = engine.createObject("A")->addComponent<Recorder>("a");
  engine.runFrame(0.01f);
  r->setEnabled(false);
  int before = r->updates;
  engine.runFrame(0.01f);
  EXPECT_EQ(r->updates, before);
  r->setEnabled(true);
  engine.runFrame(0.01f);
  EXPECT_EQ(r->updates, before + 1);
}

TEST_F(LifecycleTest, SceneLoadHappensAfterFrameAndKeepsSurvivors) {
  int builds = 0;
  engine.registerScene(1, "One", [&](Engine& e) {
    ++builds;
    // The build number goes into the name, so the first scene's component is "s1" and can be told
    // from its successor.
    e.createObject("SceneThing")->addComponent<Recorder>("s" + std::to_string(builds));
  });
  engine.loadSceneNow(1);
  SceneObject* keeper = engine.createObject("Keeper");
  keeper->addComponent<Recorder>("k");
  engine.keepAcrossSceneLoads(keeper);
  g_calls.clear();
  engine.reloadActiveScene();
  // The reload is only requested here; the scene is built again by the end of the next frame.
  EXPECT_EQ(builds, 1);
  engine.runFrame(0.01f);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "s1.destroy"), g_calls.end());
  // The kept object must not be destroyed along with the old scene.
  EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "k.destroy"), g_calls.end());
  EXPECT_NE(engine.findObject("Keeper"), nullptr);
  EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(LifecycleTest, RefReadsNullAfterDestruction) {
  SceneObject* o = engine.createObject("A");
  Ref<Recorder> ref(o->addComponent<Recorder>("a"));
  EXPECT_TRUE(ref);
  // Destruction completes at the end of the frame, so the reference is checked after one has run.
  engine.destroy(o);
  engine.runFrame(0.0f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, StartComesOnceBeforeTheFirstUpdateHoweverEnablingComesAndGoes) {
  // Frames skip the search for components to start when none waits: every way of becoming and
  // ceasing to be live before the first frame must keep that count right.
  SceneObject* parent = engine.createObject("P");
  auto* a = engine.createObject("A", &parent->transform())->addComponent<Recorder>("a");
  auto* b = engine.createObject("B")->addComponent<Recorder>("b");
  // Off and on again before the first frame must leave this component counted once, not twice or
  // never.
  a->setEnabled(false);
  a->setEnabled(true);
  // Both components now stop waiting in different ways: one through its parent, the other by being
  // destroyed.
  parent->setActive(false);
  engine.destroy(b);
  engine.runFrame(0.0f);  // nothing live is waiting now
  g_calls.clear();
  parent->setActive(true);
  auto* c = engine.createObject("C")->addComponent<Recorder>("c");
  engine.runFrame(0.0f);
  // The first component was created earlier, so it is only enabled again here. Each phase runs
  // through all components before the next begins, and a frame of zero seconds has no fixed step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.enable", "c.create", "c.enable", "a.start", "c.start", "a.update",
                                               "c.update", "a.late", "c.late"}));
  g_calls.clear();
  c->setEnabled(false);
  c->setEnabled(true);
  engine.runFrame(0.0f);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "c.start"), 0) << "once only";
  // One update for each of the last two frames; during the first frame its parent was inactive.
  EXPECT_EQ(a->updates, 2);
}
