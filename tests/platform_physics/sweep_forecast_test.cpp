#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <vector>

#include "physics_fixture.hpp"
#include "platform/physics/query_workers.hpp"
#include "platform/physics/sweep_forecast.hpp"

namespace roadvex::platform::testing_physics {
namespace {

constexpr int kLanes = 3;
constexpr int kHits = 6;

// Sweeps three boxes ahead of its object every step, as the traffic's steering does, and
// forecasts those sweeps at the start of the step. After its own sweep it sweeps the same again
// into a larger buffer, which no forecast names, for comparison.
struct Sweeper : Component, SweepForecast {
  std::uint32_t mask = kAllLayers;
  Vec3 shift;                          // added to the centres when sweeping, not when forecasting
  std::function<void()> beforeSweep;   // runs between the forecast and the sweep
  std::array<RaycastHit, kLanes * kHits> hits{};
  std::array<RaycastHit, kLanes*(kHits + 1)> direct{};
  std::array<int, kLanes> counts{}, directCounts{};
  std::uint64_t answersBefore = 0, answersAfter = 0;

  std::array<Vec3, kLanes> centers(const Vec3& extra) const {
    const Vec3 p = transform().position() + extra;
    return {p + Vec3{-1.5f, 0, 0}, p, p + Vec3{1.5f, 0, 0}};
  }
  bool forecastSweeps(SweepRequest& r) override {
    const auto c = centers({});
    std::copy(c.begin(), c.end(), r.centers.begin());
    r.centerCount = kLanes;
    r.halfExtents = {0.75f, 0.75f, 0.75f};
    r.direction = Vec3::forward();
    r.maxDistance = 12;
    r.layerMask = mask;
    r.hitsPerSweep = kHits;
    return true;
  }
  void onFixedStep() override {
    if (beforeSweep) beforeSweep();
    const auto c = centers(shift);
    answersBefore = forecastWorld() ? forecastWorld()->forecastAnswers() : 0;
    Physics::boxSweepAllMany(c, {0.75f, 0.75f, 0.75f}, Vec3::forward(), 12, mask, hits, counts);
    answersAfter = forecastWorld() ? forecastWorld()->forecastAnswers() : 0;
    Physics::boxSweepAllMany(c, {0.75f, 0.75f, 0.75f}, Vec3::forward(), 12, mask, direct, directCounts);
  }
  bool answeredFromForecast() const { return answersAfter == answersBefore + 1; }
};

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameBits(const Vec3& a, const Vec3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

void expectSameAsDirect(const Sweeper& s) {
  ASSERT_EQ(s.counts, s.directCounts);
  for (int lane = 0; lane < kLanes; ++lane) {
    ASSERT_LT(s.counts[static_cast<std::size_t>(lane)], kHits);  // else the larger buffer could keep more
    for (int i = 0; i < s.counts[static_cast<std::size_t>(lane)]; ++i) {
      const RaycastHit& a = s.hits[static_cast<std::size_t>(lane * kHits + i)];
      const RaycastHit& b = s.direct[static_cast<std::size_t>(lane * (kHits + 1) + i)];
      EXPECT_EQ(a.collider, b.collider);
      EXPECT_EQ(a.body, b.body);
      EXPECT_TRUE(sameBits(a.distance, b.distance) && sameBits(a.point, b.point) && sameBits(a.normal, b.normal))
          << "lane " << lane << " hit " << i;
    }
  }
}

class SweepForecastTest : public PhysicsTest {
 protected:
  void rebuild() {
    TearDown();
    SetUp();
  }
  // A column of sweepers among boxes and a static wall, the boxes drifting so that hits change.
  std::vector<Sweeper*> traffic(int sweepers) {
    std::vector<Sweeper*> out;
    for (int i = 0; i < sweepers; ++i) {
      SceneObject* o = object("sweeper" + std::to_string(i), {static_cast<float>(i % 4) * 6, 0, i * 3.0f});
      out.push_back(o->addComponent<Sweeper>());
      out.back()->forecastIn(world.get());
    }
    for (int i = 0; i < 12; ++i) {
      Body* b = boxBody("box" + std::to_string(i), {static_cast<float>(i % 5) * 4 - 2, 0, 4.0f + i * 2.5f});
      b->setVelocity({0.3f * static_cast<float>(i % 3), 0, -1});
    }
    box(object("wall", {6, 0, 30}), {20, 3, 1});
    return out;
  }
};

TEST_F(SweepForecastTest, ForecastAnswersMatchDirectSweepsBitForBitWithAnyThreadCount) {
  for (int helpers : {0, 1, 3}) {
    SCOPED_TRACE(helpers);
    rebuild();
    world->setQueryThreads(helpers);
    EXPECT_EQ(world->queryThreads(), helpers);
    auto sweepers = traffic(10);
    steps(1);  // takes the new colliders over: nothing to forecast from before
    int hits = 0;
    for (int step = 0; step < 40; ++step) {
      steps(1);
      for (Sweeper* s : sweepers) {
        EXPECT_TRUE(s->answeredFromForecast());
        expectSameAsDirect(*s);
        for (int c : s->counts) hits += c;
      }
    }
    EXPECT_GT(hits, 100);  // the sweeps do meet things, overlaps at the start included
  }
}

TEST_F(SweepForecastTest, ChangesAfterTheForecastAreSweptAfresh) {
  const std::function<void(Sweeper&)> changes[] = {
      [](Sweeper& s) { s.shift = {0, 0, 0.5f}; },  // sweeps from elsewhere than it said
      [this](Sweeper& s) { s.beforeSweep = [this] { world->syncTransforms(); }; },
      [this](Sweeper& s) {
        s.mask = layerBit(0);
        s.beforeSweep = [this] {
          SceneObject* wall = engine->findObject("wall");
          wall->setLayer(wall->layer() == 0 ? 9 : 0);
        };
      },
  };
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    SCOPED_TRACE(k);
    rebuild();
    world->setQueryThreads(2);
    auto sweepers = traffic(2);
    steps(1);
    changes[k](*sweepers[1]);
    for (int step = 0; step < 10; ++step) {
      steps(1);
      EXPECT_TRUE(sweepers[0]->answeredFromForecast());  // before the change
      EXPECT_FALSE(sweepers[1]->answeredFromForecast());
      expectSameAsDirect(*sweepers[0]);
      expectSameAsDirect(*sweepers[1]);
    }
  }
}

TEST_F(SweepForecastTest, EitherSideMayGoFirst) {
  auto sweepers = traffic(2);
  steps(1);
  engine->destroyImmediately(&sweepers[0]->object());  // leaves the world it forecast in
  steps(2);
  EXPECT_TRUE(sweepers[1]->answeredFromForecast());
  Sweeper* survivor = sweepers[1];
  world.reset();
  EXPECT_EQ(survivor->forecastWorld(), nullptr);
  survivor->forecastIn(nullptr);
}

// Batches, and batches following them within a step, alternate: each task runs exactly once.
TEST(QueryWorkersTest, EveryTaskRunsOnceOnAValidLanePerBatch) {
  QueryWorkers workers(3);
  std::vector<std::atomic<int>> runs(200);
  std::atomic<int> badLanes{0};
  for (int batch = 0; batch < 500; ++batch) {
    const int count = 1 + batch % 200;
    for (auto& r : runs) r.store(0);
    auto task = [&](int index, int lane) {
      runs[static_cast<std::size_t>(index)].fetch_add(1);
      if (lane < 0 || lane > workers.helperCount()) badLanes.fetch_add(1);
    };
    if (batch % 2 == 0) workers.run(count, task);
    else workers.runFollowing(count, task);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), i < count ? 1 : 0) << batch;
  }
  EXPECT_EQ(badLanes.load(), 0);
}

// Without batches back to back before it (60 frames per second), a following batch runs on the
// caller alone: the helpers are not woken for it.
TEST(QueryWorkersTest, AFollowingBatchStaysOnTheCallerWhileHelpersSleep) {
  QueryWorkers workers(3);
  int offLane = 0, ran = 0;
  workers.runFollowing(50, [&](int, int lane) {
    ++ran;
    if (lane != 0) ++offLane;
  });
  workers.run(4, [](int, int) {});  // the first batch: no cadence yet
  workers.runFollowing(50, [&](int, int lane) {
    ++ran;
    if (lane != 0) ++offLane;
  });
  EXPECT_EQ(ran, 100);
  EXPECT_EQ(offLane, 0);
}

}  // namespace
}  // namespace roadvex::platform::testing_physics
