/*
 * Checks the easing curves on their own, then steps the tween registry by hand and looks at
 * values, handles and callbacks after each step. Direct calls to Tweens::update pass the same step
 * for both arguments; the time-scale test goes through frame() instead. The registry is static and
 * shared between tests, so the fixture's set-up and tear-down stop all tweens to keep one test
 * from leaking into the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/tween.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

// One curve with its expected value at the midpoint. The in curves give a power of one half, such
// as 0.5 cubed = 0.125, and the matching out curves give one minus that, 0.875.
struct EaseCase {
  const char* name;
  float (*f)(float);
  float atHalf;
};

TEST(Easing, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
  const EaseCase cases[] = {
      {"linear", Ease::linear, 0.5f},       {"inQuad", Ease::inQuad, 0.25f},     {"outQuad", Ease::outQuad, 0.75f},
      {"inOutQuad", Ease::inOutQuad, 0.5f}, {"inCubic", Ease::inCubic, 0.125f}, {"outCubic", Ease::outCubic, 0.875f},
      {"inOutCubic", Ease::inOutCubic, 0.5f}, {"inQuint", Ease::inQuint, 0.03125f},
      {"outQuint", Ease::outQuint, 0.96875f}, {"inOutSine", Ease::inOutSine, 0.5f},
      {"outBounce", Ease::outBounce, 0.765625f},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(c.f(0), 0, 1e-5) << c.name;
    EXPECT_NEAR(c.f(1), 1, 1e-5) << c.name;
    EXPECT_NEAR(c.f(0.5f), c.atHalf, 1e-5) << c.name;
  }
  EXPECT_GT(Ease::outBack(0.8f), 1.0f) << "overshoots";
  // The first half of the curve is 4t³: 4 * 0.015625 = 0.0625.
  EXPECT_NEAR(Ease::inOutCubic(0.25f), 0.0625f, 1e-6);
}

class TweenTest : public UiTest {};

TEST_F(TweenTest, ValueTweenEasesDelaysAndCompletesOnce) {
  std::vector<float> seen;
  int completed = 0;
  Tweens::value(10, 20, 1.0f, [&](float v) { seen.push_back(v); })
      .setEase(Ease::inQuad)
      .setDelay(0.5f)
      .onComplete([&] { ++completed; });
  Tweens::update(0.25f, 0.25f);
  EXPECT_TRUE(seen.empty()) << "still in the delay";
  Tweens::update(0.75f, 0.75f);  // 0.5 s into the motion
  ASSERT_EQ(seen.size(), 1u);
  // Of the 0.75 s step, 0.25 s uses up the delay and 0.5 s goes into the motion. inQuad(0.5) is
  // 0.25, and 10 + 10 * 0.25 = 12.5.
  EXPECT_FLOAT_EQ(seen.back(), 12.5f);
  // This step runs past the end of the motion; the value must stop at exactly 20.
  Tweens::update(1.0f, 1.0f);
  EXPECT_FLOAT_EQ(seen.back(), 20);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tweens::activeCount(), 0u);
  Tweens::update(1.0f, 1.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleUnlessIgnored) {
  float scaled = 0, unscaled = 0;
  Tweens::value(0, 1, 1, [&](float v) { scaled = v; });
  Tweens::value(0, 1, 1, [&](float v) { unscaled = v; }).setIgnoreTimeScale();
  Time::setTimeScale(0.5f);
  for (int i = 0; i < 30; ++i) frame(1.0f / 60);  // half a real second
  // Half a second at scale 0.5 is 0.25 s of game time. The tolerance is a little over one frame of
  // 1/60 s.
  EXPECT_NEAR(scaled, 0.25f, 0.02f);
  EXPECT_NEAR(unscaled, 0.5f, 0.02f);
}

TEST_F(TweenTest, StopOneAllOrAnObjectsTweens) {
  SceneObject* a = engine().createObject("a");
  SceneObject* b = engine().createObject("b");
  TweenHandle ha = Tweens::moveAxis(a->transform(), Axis::X, 10, 1);
  TweenHandle hb = Tweens::moveAxis(b->transform(), Axis::Y, 10, 1);
  // No setter is given, so this tween only runs as a timer, and it has no target object for
  // stopAll(*a) to match.
  TweenHandle free = Tweens::value(0, 1, 1, nullptr);
  bool completed = false;
  free.onComplete([&] { completed = true; });
  Tweens::update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(a->transform().position().x, 5);
  Tweens::stopAll(*a);
  EXPECT_FALSE(ha.isPlaying());
  EXPECT_TRUE(hb.isPlaying());
  free.stop();
  EXPECT_FALSE(free.isPlaying());
  // The total is now 1.1 s, past every duration here, so a tween that had not really stopped would
  // show it by moving or completing.
  Tweens::update(0.6f, 0.6f);
  EXPECT_FLOAT_EQ(a->transform().position().x, 5) << "a stopped tween leaves the value where it was";
  EXPECT_FLOAT_EQ(b->transform().position().y, 10);
  EXPECT_FALSE(completed) << "stopping does not complete";
  TweenHandle again = Tweens::value(0, 1, 1, nullptr);
  Tweens::stopAll();
  EXPECT_FALSE(again.isPlaying());
}

TEST_F(TweenTest, AxisTweensStartFromWhereTheTargetIsAndEndWithIt) {
  SceneObject* o = engine().createObject("o");
  o->transform().setPosition({1, 2, 3});
  Tweens::moveAxis(o->transform(), Axis::Z, 5, 1).setDelay(0.5f);
  Tweens::update(0.4f, 0.4f);
  o->transform().setPosition({1, 2, 4});  // moved during the delay: the tween starts from here
  Tweens::update(0.6f, 0.6f);  // half way through the motion
  // After 1.0 s the motion is 0.5 s in, half way from 4 to 5. A start value taken at creation
  // would give 4 instead, half way from 3 to 5.
  EXPECT_NEAR(o->transform().position().z, 4.5f, 1e-4);
  EXPECT_EQ(o->transform().position().x, 1);

  Canvas* cv = canvas();
  UiRect* r = Ui::createWidget("glint", cv->transform());
  r->setAnchoredPosition({-100, 0});
  TweenHandle h = Tweens::anchoredPosition(*r, {100, 50}, 1);
  Tweens::update(0.5f, 0.5f);
  EXPECT_EQ(r->anchoredPosition(), Vec2(0, 25));
  engine().destroy(&r->object());
  frame();  // destroyed at the end of the frame; the tween goes with it
  Tweens::update(0.1f, 0.1f);
  EXPECT_FALSE(h.isPlaying());
}

TEST_F(TweenTest, CallbacksMayStartAndStopTweens) {
  int second = 0;
  TweenHandle other = Tweens::value(0, 1, 5, nullptr);
  Tweens::value(0, 1, 0.1f, nullptr).onComplete([&] {
    // Runs inside Tweens::update, so the registry must cope with one tween being stopped and
    // another added while it is being walked.
    other.stop();
    Tweens::value(0, 1, 0.1f, nullptr).onComplete([&] { ++second; });
  });
  Tweens::update(0.2f, 0.2f);
  EXPECT_FALSE(other.isPlaying());
  // Only the tween started in the callback is left, and it has not been run to its end within the
  // same update.
  EXPECT_EQ(Tweens::activeCount(), 1u);
  Tweens::update(0.2f, 0.2f);
  EXPECT_EQ(second, 1);
}

// Back-and-forth motion as decorations use it: each finished tween starts the next from its
// completion callback. Once the first round has filled the registry, no tween allocates.
struct Bob {
  SceneObject* object;
  int legs = 0;
  // Starts one leg towards the given height, and its completion starts the next, alternating
  // between 1 and 0. The callback keeps this, so a Bob must stay at its address while its motion
  // runs.
  void leg(float to) {
    Tweens::moveAxis(object->transform(), Axis::Y, to, 0.25f)
        .setEase(Ease::inOutSine)
        .setTarget(object)
        .onComplete([this, to] {  // small enough for the callback's own storage
          ++legs;
          leg(to > 0 ? 0.0f : 1.0f);
        });
  }
};

TEST_F(TweenTest, LoopingMotionReusesFinishedTweensWithoutAllocating) {
  Bob bob{engine().createObject("bob")};
  bob.leg(1.0f);
  TweenHandle steady = Tweens::value(0, 1, 100, [](float) {});
  // Two full legs run before counting starts, so the storage that finished tweens hand on is
  // already there.
  for (int i = 0; i < 4; ++i) Tweens::update(0.125f, 0.125f);
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 41; ++i) Tweens::update(0.125f, 0.125f);
  EXPECT_EQ(AllocationCounter::count(), before);
  // 45 updates of 0.125 s are 5.625 s; at 0.25 s a leg that is 22 finished and half of the 23rd.
  EXPECT_EQ(bob.legs, 22);  // one leg every two updates
  EXPECT_EQ(Tweens::activeCount(), 2u);
  EXPECT_TRUE(steady.isPlaying());
  EXPECT_NEAR(bob.object->transform().position().y, 0.5f, 1e-4f) << "half way up the 23rd leg";
}

}  // namespace
