/*
 * Checks that the engine learns from a component's class which step and frame hooks it overrides,
 * and that it calls just those. The small component types override hooks at different access
 * levels or inherit them, and write to a shared log that the tests compare with the expected order
 * of calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"

using namespace roadvex::platform;

namespace {

// Shared by all the components here, so a test clears it before each stretch it compares.
std::vector<std::string> g_log;

struct NoHooks : Component {
  void onStart() override { g_log.push_back("nohooks.start"); }  // not a step or frame hook
};
struct PublicUpdate : Component {
  void onUpdate() override { g_log.push_back("public.update"); }
};
// The override is private, so detection must not depend on being able to name the hook from
// outside.
class PrivateLate : public Component {
  void onLateUpdate() override { g_log.push_back("private.late"); }
};
class ProtectedStep : public Component {
 protected:
  void onFixedStep() override { g_log.push_back("step.fixed"); }
};
// Has no override of its own; the inherited one must still count.
struct InheritsStep : ProtectedStep {};
struct SpawnsInUpdate : Component {
  SceneObject* spawned = nullptr;
  void onUpdate() override {
    g_log.push_back("spawner.update");
    if (!spawned) {
      spawned = engine().createObject("late");
      spawned->addComponent<PublicUpdate>();
    }
  }
};

TEST(ComponentHooksTest, ClassesTellWhichHooksTheyHave) {
  EXPECT_EQ(SceneObject::ownHooks<NoHooks>(), 0);
  EXPECT_EQ(SceneObject::ownHooks<PublicUpdate>(), kHookUpdate);
  EXPECT_EQ(SceneObject::ownHooks<PrivateLate>(), kHookLateUpdate);
  EXPECT_EQ(SceneObject::ownHooks<ProtectedStep>(), kHookFixedStep);
  EXPECT_EQ(SceneObject::ownHooks<InheritsStep>(), kHookFixedStep);
}

TEST(ComponentHooksTest, EveryOwnHookRunsInCreationOrderAndStopsAtDestruction) {
  g_log.clear();
  Time::reset();
  Engine engine;
  SceneObject* o = engine.createObject("o");
  o->addComponent<NoHooks>();
  o->addComponent<InheritsStep>();
  o->addComponent<SpawnsInUpdate>();
  o->addComponent<PrivateLate>();
  auto* update = engine.createObject("p")->addComponent<PublicUpdate>();
  // A frame exactly one fixed step long, so the fixed hook runs once.
  engine.runFrame(Time::fixedDeltaTime());
  // The single public update comes from object "p". The component spawned during this frame's
  // updates does not run yet.
  EXPECT_EQ(g_log, (std::vector<std::string>{"nohooks.start", "step.fixed", "spawner.update", "public.update",
                                             "private.late"}));
  g_log.clear();
  engine.destroy(&update->object());  // stops its hooks at once
  engine.runFrame(Time::fixedDeltaTime());  // the one spawned last frame runs from now on
  // The public update logged here is the spawned component's, since the one on "p" is gone. The
  // start hook does not come again.
  EXPECT_EQ(g_log, (std::vector<std::string>{"step.fixed", "spawner.update", "public.update", "private.late"}));
  g_log.clear();
  engine.runFrame(Time::fixedDeltaTime());
  EXPECT_EQ(g_log, (std::vector<std::string>{"step.fixed", "spawner.update", "public.update", "private.late"}));
}

}  // namespace
