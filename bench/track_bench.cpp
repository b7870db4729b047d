// Cost of building a track from a road's midline: a straight line of N points, and the same line
// turning back on itself after its third point, so that the cleaning drops nearly every point.
#include <benchmark/benchmark.h>

#include <vector>

#include "track/track_info.hpp"

using namespace Kelvaro::Roadvex;

namespace {

std::vector<Vec3> line(std::size_t n, bool turnBack) {
  std::vector<Vec3> pts;
  pts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    pts.push_back(turnBack && i >= 3 ? Vec3{6.0f - x, 0.0f, 1.0f} : Vec3{x, 0.0f, 0.0f});
  }
  return pts;
}

void BM_TrackOfAStraightRoad(benchmark::State& state) {
  const auto pts = line(static_cast<std::size_t>(state.range(0)), false);
  for (auto _ : state) benchmark::DoNotOptimize(TrackInfo(pts).midline.size());
  state.SetComplexityN(state.range(0));
}

void BM_TrackOfARoadTurningBack(benchmark::State& state) {
  const auto pts = line(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(TrackInfo(pts).midline.size());
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_TrackOfAStraightRoad)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();
BENCHMARK(BM_TrackOfARoadTurningBack)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();
BENCHMARK_MAIN();
