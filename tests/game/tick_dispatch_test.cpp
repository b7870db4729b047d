/*
 * Checks that the two update managers call their registered objects in order, once per frame or
 * once per physics step. The fixture puts both managers on one engine object, and the tickers
 * write their names to a shared trace, so comparing the trace after runFrame shows who ran and
 * when.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/update_manager.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Engine;
using roadvex::platform::Log;
using roadvex::platform::LogLevel;

namespace {

// The name is recorded before the throw, so a failing ticker still shows in the trace.
struct Ticker : ITickable, IFixedTickable {
  std::vector<std::string>* trace;
  std::string name;
  bool fail = false;
  Ticker(std::vector<std::string>* t, std::string n) : trace(t), name(std::move(n)) {}
  void Tick() override {
    trace->push_back(name);
    if (fail) throw roadvex::platform::Failure("{0} broke", name);
  }
  void FixedTick() override { trace->push_back("fixed:" + name); }
};

class TickDispatchTest : public ::testing::Test {
 protected:
  Engine engine;
  std::vector<std::string> trace;
  Ticker a{&trace, "a"}, b{&trace, "b"}, c{&trace, "c"};
  // The initialisers run in declaration order: this one needs engine, and fixed needs updates.
  UpdateManager* updates = engine.createObject("Ticks")->addComponent<UpdateManager>();
  FixedUpdateManager* fixed = updates->object().addComponent<FixedUpdateManager>();
};

}  // namespace

TEST_F(TickDispatchTest, TicksInRegistrationOrderOncePerFrame) {
  updates->Register(&c);
  updates->Register(&a);
  updates->Register(&c);  // already present: stays where it is
  updates->Register(&b);
  engine.runFrame(0.01f);  // shorter than a physics step
  EXPECT_EQ(trace, (std::vector<std::string>{"c", "a", "b"}));
  updates->UnRegister(&a);
  Ticker stranger{&trace, "x"};
  // Removing an object that was never registered changes nothing.
  updates->UnRegister(&stranger);
  trace.clear();
  engine.runFrame(0.01f);
  EXPECT_EQ(trace, (std::vector<std::string>{"c", "b"}));
}

TEST_F(TickDispatchTest, FixedTicksFollowThePhysicsSteps) {
  fixed->Register(&b);
  fixed->Register(&a);
  fixed->Register(&b);
  engine.runFrame(0.045f);  // two 0.02 s steps
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed:b", "fixed:a", "fixed:b", "fixed:a"}));
  fixed->UnRegister(&b);
  trace.clear();
  // The 0.005 s left over plus 0.02 s is enough for one step, not two.
  engine.runFrame(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"fixed:a"}));
}

// When b throws, c is skipped for that frame. The next frame starts again at a, and b stays
// registered.
TEST_F(TickDispatchTest, AFailureEndsThatFrameAndIsLogged) {
  std::vector<std::string> logged;
  int id = Log::addListener([&](LogLevel, const std::string& s) { logged.push_back(s); });
  Log::setEchoToStderr(false);
  updates->Register(&a);
  updates->Register(&b);
  updates->Register(&c);
  b.fail = true;
  engine.runFrame(0.01f);
  engine.runFrame(0.01f);
  Log::removeListener(id);
  Log::setEchoToStderr(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_EQ(logged, (std::vector<std::string>{"b broke", "b broke"}));
}

TEST_F(TickDispatchTest, EmptyManagersDispatchNothing) {
  EXPECT_NO_THROW(updates->Dispatch());
  EXPECT_NO_THROW(fixed->Dispatch());
  engine.runFrame(0.1f);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(updates->hashTickables.size(), 0u);
}

TEST_F(TickDispatchTest, ADestroyedManagerStopsDispatching) {
  updates->Register(&a);
  engine.destroy(&updates->object());
  engine.runFrame(0.01f);  // destroyed at the end of this frame
  // The manager may still tick during the frame that destroys it, so only the frame after this
  // counts.
  trace.clear();
  engine.runFrame(0.01f);
  EXPECT_TRUE(trace.empty());
}
