/*
 * Runs coroutine routines on an engine stepped by hand and checks in which frame each kind of wait
 * resumes, how routines are stopped, and how the memory of their frames is reused. The components
 * write what they reached, often with the frame count, into a member that the test reads between
 * frames. A routine runs up to its first wait inside startRoutine, and later steps happen inside
 * runFrame. The pool tests compare allocation counts before and after, so whatever may grow has to
 * grow before the first reading.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"

using namespace roadvex::platform;

namespace {
class Runner : public Component {
 public:
  // Entries with a number carry the frame count at the moment of resuming, which lets a test check
  // the exact frame and not just the order.
  std::vector<std::string> log;
  bool flag = false;

  // Chains the waits one after another, so each starts counting where the one before it ended. An
  // early or late resume would shift the frame numbers logged after it.
  Routine Waits() {
    log.push_back("begin");
    co_await WaitSeconds{0.5f};
    log.push_back("game:" + std::to_string(Time::frameCount()));
    co_await WaitRealSeconds{1.0f};
    log.push_back("real:" + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    log.push_back("next:" + std::to_string(Time::frameCount()));
    // The predicate reads the member through this, so a flag set between two frames is seen when
    // the next frame asks.
    co_await WaitUntil{[this] { return flag; }};
    log.push_back("until");
    // Awaiting another routine runs it at once up to its own first wait. This routine goes on
    // after Inner has finished, in the same frame.
    co_await Inner();
    log.push_back("after-inner");
  }
  Routine Inner() {
    log.push_back("inner-begin");
    co_await NextFrame{};
    log.push_back("inner-end");
  }
  Routine EndOfFrame() {
    co_await WaitEndOfFrame{};
    log.push_back("eof:" + std::to_string(Time::frameCount()));
  }
};

// With steps of 0.1 s the frame count equals the elapsed tenths of a second at normal time scale.
// The engine has to be declared before runner, whose initialiser uses it.
class RoutineTest : public ::testing::Test {
 protected:
  Engine engine;
  Runner* runner = engine.createObject("R")->addComponent<Runner>();
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(0.1f);
  }
};
}  // namespace

// The 0.5 s wait ends in frame 5, the 1 s wait ten frames later in frame 15, and the single-frame
// wait in frame 16.
TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsResumeInOrder) {
  runner->startRoutine(runner->Waits());
  ASSERT_EQ(runner->log, (std::vector<std::string>{"begin"}));
  frames(5);
  EXPECT_EQ(runner->log.back(), "game:5");
  frames(10);
  EXPECT_EQ(runner->log.back(), "real:15");
  frames(1);
  EXPECT_EQ(runner->log.back(), "next:16");
  // The flag is still false, so three more frames add nothing to the log.
  frames(3);
  EXPECT_EQ(runner->log.back(), "next:16");
  runner->flag = true;
  // One frame passes the predicate, logs "until" and enters Inner as far as its NextFrame. The
  // following frame ends both routines, which leaves none running.
  frames(1);
  EXPECT_EQ(runner->log.back(), "inner-begin");
  frames(1);
  EXPECT_EQ(runner->log.back(), "after-inner");
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

// Each 0.1 s frame adds 0.05 s of game time, so the first wait ends in frame 10. The real-time
// wait of 1 s then takes ten frames, as it would at full speed.
TEST_F(RoutineTest, GameTimeWaitFollowsTimeScaleButRealTimeDoesNot) {
  Time::setTimeScale(0.5f);
  runner->startRoutine(runner->Waits());
  frames(5);
  EXPECT_EQ(runner->log.size(), 1u) << "0.5 s of game time takes 10 frames at half speed";
  frames(5);
  EXPECT_EQ(runner->log.back(), "game:10");
  frames(10);
  EXPECT_EQ(runner->log.back(), "real:20");
}

// The first frame moves the count to 1. The routine starts between frames, so the end it waits for
// is that of frame 2.
TEST_F(RoutineTest, EndOfFrameResumesInTheSameFrame) {
  engine.runFrame(0.1f);
  runner->startRoutine(runner->EndOfFrame());
  engine.runFrame(0.1f);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"eof:2"}));
}

// "begin" is logged by startRoutine itself, so a size of 1 after thirty frames shows that the
// disabled owner's routine never resumed. After destroy the check asks the engine, not the
// destroyed owner.
TEST_F(RoutineTest, DisablingOrDestroyingTheOwnerStopsRoutines) {
  runner->startRoutine(runner->Waits());
  runner->setEnabled(false);
  frames(30);
  EXPECT_EQ(runner->log.size(), 1u);
  runner->setEnabled(true);
  runner->startRoutine(runner->Waits());
  engine.destroy(&runner->object());
  frames(30);
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

// The first routine has logged "begin" before it is stopped. The other still reaches the end of
// frame 1.
TEST_F(RoutineTest, StopRoutineEndsOnlyThatRoutine) {
  RoutineId a = runner->startRoutine(runner->Waits());
  runner->startRoutine(runner->EndOfFrame());
  runner->stopRoutine(a);
  frames(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "eof:1"}));
}

namespace {
class Ticker : public Component {
 public:
  std::vector<long> frames;
  Routine Tenths() {
    for (int i = 0; i < 20; ++i) {
      co_await WaitSeconds{0.1f};
      frames.push_back(Time::frameCount());
    }
  }
};
}  // namespace

// Each wait starts when the last one ended, so a wait one frame too long through float rounding
// would push back all later entries. Twenty waits of six frames need 120 frames, and 130 leaves
// some to spare.
TEST(RoutineTimingTest, TenthOfASecondAtSixtyFramesIsSixFrames) {
  Engine engine;
  auto* t = engine.createObject("T")->addComponent<Ticker>();
  t->startRoutine(t->Tenths());
  for (int i = 0; i < 130; ++i) engine.runFrame(1.0f / 60.0f);
  ASSERT_EQ(t->frames.size(), 20u);
  for (std::size_t i = 0; i < t->frames.size(); ++i) EXPECT_EQ(t->frames[i], static_cast<long>(6 * (i + 1))) << i;
}

namespace {
class Repeater : public Component {
 public:
  int finished = 0;
  // scratch is read after the wait, so it has to live in the coroutine frame. Its elements are
  // zero, so each completed run adds exactly 1 to finished.
  Routine Short() {
    std::array<char, 200> scratch{};  // a frame larger than the smallest size class
    co_await NextFrame{};
    finished += scratch[0] + 1;
  }
};
}  // namespace

// Sizes 100 and 120 both round up to 128 bytes and share a class, while 300 rounds up to 320. The
// pooled count is read after the first allocation, so the release must raise it by one and the
// reuse must bring it back.
TEST(RoutineFramePoolTest, AFreedFrameServesTheNextFrameOfItsSizeClass) {
  if (!RoutineFramePool::pooling()) GTEST_SKIP() << "this build takes every frame from the heap";
  void* first = RoutineFramePool::allocate(100);
  const std::size_t pooled = RoutineFramePool::pooledFrames();
  RoutineFramePool::release(first, 100);
  EXPECT_EQ(RoutineFramePool::pooledFrames(), pooled + 1);
  const std::uint64_t before = AllocationCounter::count();
  void* again = RoutineFramePool::allocate(120);  // the same 64-byte class
  EXPECT_EQ(again, first);
  EXPECT_EQ(AllocationCounter::count(), before);
  EXPECT_EQ(RoutineFramePool::pooledFrames(), pooled);
  void* other = RoutineFramePool::allocate(300);  // another class: not the freed block
  EXPECT_NE(other, first);
  RoutineFramePool::release(other, 300);
  RoutineFramePool::release(again, 120);
  // Frames too large for the pools go back to the heap.
  const std::size_t held = RoutineFramePool::pooledFrames();
  RoutineFramePool::release(RoutineFramePool::allocate(64 * 1024), 64 * 1024);
  EXPECT_EQ(RoutineFramePool::pooledFrames(), held);
}

// A new peak of frames alive at once is cut from a chunk: a hundred frames cost at most the one
// heap allocation of a fresh chunk, not one each.
TEST(RoutineFramePoolTest, ANewPeakOfFramesIsCutFromAChunk) {
  if (!RoutineFramePool::pooling()) GTEST_SKIP() << "this build takes every frame from the heap";
  // A fixed array holds the pointers, because a growing vector would add heap allocations of its
  // own to the count.
  std::array<void*, 100> frames{};
  const std::uint64_t before = AllocationCounter::count();
  for (void*& f : frames) f = RoutineFramePool::allocate(500);
  EXPECT_LE(AllocationCounter::count(), before + 1);
  for (void* f : frames) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f) % 16, 0u);
  }
  for (void* f : frames) RoutineFramePool::release(f, 500);
}

TEST(RoutineFramePoolTest, RoutinesStartedAgainAndAgainAllocateNothingOnceWarm) {
  if (!RoutineFramePool::pooling()) GTEST_SKIP() << "this build takes every frame from the heap";
  Engine engine;
  Repeater* r = engine.createObject("R")->addComponent<Repeater>();
  // Both routines are started before a frame runs, so two coroutine frames are alive together and
  // the pool has to serve both.
  auto round = [&] {
    r->startRoutine(r->Short());
    r->startRoutine(r->Short());
    engine.runFrame(0.1f);
    engine.runFrame(0.1f);
  };
  round();  // the engine's lists and the pools grow to what two routines need
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 10; ++i) round();
  EXPECT_EQ(AllocationCounter::count(), before);
  // One warm-up round and ten measured ones, with two routines each, make 22.
  EXPECT_EQ(r->finished, 22);
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST(RoutineFramePoolTest, StoppingAllOfAComponentsRoutinesLeavesTheOthersRunning) {
  Engine engine;
  Repeater* a = engine.createObject("A")->addComponent<Repeater>();
  Repeater* b = engine.createObject("B")->addComponent<Repeater>();
  a->startRoutine(a->Short());
  const RoutineId kept = b->startRoutine(b->Short());
  b->startRoutine(b->Short());
  // Relies on ids being handed out consecutively: kept + 1 is the second routine of b. With that
  // one and a's routine stopped, just the kept one finishes.
  b->stopRoutine(kept + 1);
  a->stopAllRoutines();
  engine.runFrame(0.1f);
  engine.runFrame(0.1f);
  EXPECT_EQ(a->finished, 0);
  EXPECT_EQ(b->finished, 1);
}
