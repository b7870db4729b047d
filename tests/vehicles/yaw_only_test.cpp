#include "vehicles/yaw_only.hpp"

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vehicles_test {
namespace {

using Kelvaro::Roadvex::EulerYaw;
using Kelvaro::Roadvex::YawRotation;
using roadvex::platform::Quat;

// The shortcuts must give the very bits of the general conversions: car motion is chaotic, and a
// last-bit difference becomes a different run.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
void ExpectSameBits(const Quat& a, const Quat& b) {
  EXPECT_EQ(Bits(a.x), Bits(b.x));
  EXPECT_EQ(Bits(a.y), Bits(b.y));
  EXPECT_EQ(Bits(a.z), Bits(b.z));
  EXPECT_EQ(Bits(a.w), Bits(b.w));
}

std::vector<Quat> Rotations() {
  std::vector<Quat> qs = {Quat::identity(), {0, 1, 0, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0},
                          {-0.0f, 0.7f, -0.0f, -0.7f}, {0.0f, -0.0f, 0.0f, 1.0f}, {0, 0, 0, 0},
                          {0.5f, 0.5f, 0.5f, 0.5f},  // pitch ±90: the gimbal branch
                          {0.7071068f, 0, 0, 0.7071068f}, {-0.7071068f, 0, 0, 0.7071068f},
                          {0.70710677f, 0.0001f, 0, 0.70710677f}, {3, 4, 0, 0}};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-1.0f, 1.0f), small(-0.02f, 0.02f);
  for (int i = 0; i < 4000; ++i) qs.push_back({any(random), any(random), any(random), any(random)});
  // Nearly level rotations, the cars' usual case, and exactly level ones.
  for (int i = 0; i < 4000; ++i) qs.push_back(Quat::yaw(any(random) * 400.0f) * Quat{small(random), 0, small(random), 1});
  for (int i = 0; i < 1000; ++i) qs.push_back(Quat::euler(0.0f, any(random) * 720.0f, 0.0f));
  return qs;
}

TEST(YawOnlyTest, EulerYawIsTheYawOfEulerAngles) {
  for (const Quat& q : Rotations()) {
    SCOPED_TRACE(testing::Message() << q.x << ' ' << q.y << ' ' << q.z << ' ' << q.w);
    EXPECT_EQ(Bits(EulerYaw(q)), Bits(q.eulerAngles().y));
  }
}

TEST(YawOnlyTest, YawRotationIsEulerWithZeroPitchAndRoll) {
  std::vector<float> angles = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 359.99997f, 360.0f, 720.0f, 1e-30f,
                               -1e-30f, 1e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
  for (int i = 0; i < 5000; ++i) angles.push_back(any(random));
  for (const Quat& q : Rotations()) angles.push_back(q.eulerAngles().y);
  for (float a : angles) {
    SCOPED_TRACE(a);
    ExpectSameBits(YawRotation(a), Quat::euler(0.0f, a, 0.0f));
  }
}

TEST(YawOnlyTest, YawKeeperLevelsATiltAndLeavesALevelRotationUnwritten) {
  roadvex::platform::Engine engine;
  Kelvaro::Roadvex::YawKeeper keeper;
  roadvex::platform::Transform& t = engine.createObject("Car")->transform();
  t.setLocalRotation(Quat::euler(10.0f, 70.0f, -5.0f));
  const Quat tilted = t.localRotation();
  std::uint64_t version = t.placementVersion();
  keeper.Apply(t);
  EXPECT_GT(t.placementVersion(), version);
  ExpectSameBits(t.localRotation(), Quat::euler(0.0f, tilted.eulerAngles().y, 0.0f).normalized());
  // A level rotation whose conversion gives its own bits back is not written again.
  t.setLocalRotation(Quat::identity());
  version = t.placementVersion();
  keeper.Apply(t);
  EXPECT_EQ(t.placementVersion(), version);
  ExpectSameBits(t.localRotation(), Quat::identity());
  // A zero of the other sign is a different rotation to the bit: it is written.
  t.setLocalRotation(Quat{-0.0f, 0.0f, 0.0f, 1.0f});
  version = t.placementVersion();
  keeper.Apply(t);
  EXPECT_GT(t.placementVersion(), version);
  ExpectSameBits(t.localRotation(), Quat::euler(0.0f, 0.0f, 0.0f).normalized());
}

TEST(YawOnlyTest, YawKeeperAnswersEachNewRotationAfresh) {
  // One keeper serves a transform step after step: a rotation seen before gets the answer it got
  // then, and any other rotation, however close, its own.
  roadvex::platform::Engine engine;
  roadvex::platform::Transform& t = engine.createObject("Car")->transform();
  Kelvaro::Roadvex::YawKeeper keeper;
  const Quat rotations[] = {Quat::euler(3.0f, 40.0f, 1.0f), Quat::euler(3.0f, 40.0f, 1.0f), Quat::euler(3.0f, 40.0001f, 1.0f),
                            Quat::euler(-8.0f, 200.0f, 0.0f), Quat::euler(3.0f, 40.0f, 1.0f)};
  for (const Quat& q : rotations) {
    t.setLocalRotation(q);
    const Quat set = t.localRotation();
    keeper.Apply(t);
    ExpectSameBits(t.localRotation(), Quat::euler(0.0f, set.eulerAngles().y, 0.0f).normalized());
  }
}

}  // namespace
}  // namespace vehicles_test
