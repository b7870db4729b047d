// Cost of importing street maps: parsing a generated grid town of N x N street corners (two-way
// grid of residential streets), and turning its longest street into a road.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "track/map_import/osm2vialith.hpp"
#include "track/map_import/osm_parser.hpp"

using namespace Kelvaro::Roadvex;

namespace {

// Writes OSM XML with n * n nodes and 2n streets of n nodes each: n = 50 gives 2,500 nodes and 100
// streets.
std::string gridTown(int n) {
  std::ostringstream o;
  o.precision(9);
  o << "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n";
  // Ids run row by row from 1: with n = 50, corner (2, 3) is 104.
  auto id = [n](int i, int j) { return 1 + i * n + j; };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      o << "  <node id=\"" << id(i, j) << "\" lat=\"" << 48.0 + i * 0.0008 << "\" lon=\"" << 11.0 + j * 0.0011
        << "\" version=\"1\"/>\n";
  int way = 1000000;
  // Each pass writes two streets, row i and, with the arguments of id swapped, column i. They
  // share the node at (i, i), and every row crosses every column at one common node.
  for (int i = 0; i < n; ++i) {
    o << "  <way id=\"" << way++ << "\">";
    for (int j = 0; j < n; ++j) o << "<nd ref=\"" << id(i, j) << "\"/>";
    o << "<tag k=\"highway\" v=\"residential\"/></way>\n  <way id=\"" << way++ << "\">";
    for (int j = 0; j < n; ++j) o << "<nd ref=\"" << id(j, i) << "\"/>";
    o << "<tag k=\"highway\" v=\"residential\"/></way>\n";
  }
  o << "</osm>\n";
  return o.str();
}

void BM_ParseGridTown(benchmark::State& state) {
  // The text is built before the timed loop, so only parsing is measured.
  const std::string text = gridTown(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OSMParser map(text);
    benchmark::DoNotOptimize(map.center);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["nodes"] = static_cast<double>(state.range(0) * state.range(0));
}
BENCHMARK(BM_ParseGridTown)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_LongestStreetToRoad(benchmark::State& state) {
  // Parsed once, outside the timing; each iteration covers both the search for the longest street
  // and its conversion.
  const OSMParser map(gridTown(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    const OsmWay* way = OSM2Vialith::LongestRoad(map);
    RoadData road = OSM2Vialith::ToRoad(map, *way, 1.0f, 12.0f);
    benchmark::DoNotOptimize(road.markers.data());
  }
}
BENCHMARK(BM_LongestStreetToRoad)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
