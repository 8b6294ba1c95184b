/*
 * Tests `ordenar_por_depth` against `std::stable_sort` by depth for quads and polygons, over sizes
 * and depth spreads that the case names tie to different sorting paths. Each item's x or first
 * point records its emission index, so equality also proves that ties keep their input order. For
 * non-finite depths only the item set is checked, not the order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plan_fixture.h"
#include "velmorin_render_plan/depth_sort.h"

namespace plan_test {
namespace {

// Quads whose x records their emission order, with depths on a grid of `step` (many ties).
std::vector<Quad> numbered(std::size_t n, float span, float step, std::uint32_t seed) {
  // The fixed seed makes every run produce the same list.
  std::mt19937 rng(seed);
  // For example, span 50 and step 0.25 give 201 possible depths, so 1024 quads share many.
  std::uniform_int_distribution<int> pick(0, int(span / step));
  std::vector<Quad> qs(n);
  for (std::size_t i = 0; i < n; ++i) {
    qs[i].x = float(i);
    qs[i].depth = float(pick(rng)) * step;
  }
  return qs;
}

// Stable sort by depth alone, the order `ordenar_por_depth` must reproduce.
std::vector<Quad> reference(std::vector<Quad> qs) {
  std::stable_sort(qs.begin(), qs.end(),
                   [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
  return qs;
}

TEST(SortByDepth, MatchesAStableSortAcrossThePaths) {
  struct Case {
    const char* name;
    std::size_t n;
    float span, step;
  };
  // 1023 and 1024 straddle the size where the case names switch from merge sort to bucket pass.
  // Span 0 gives a single depth, and the last case spreads up to 1001 depths over a range of 1e30.
  const Case cases[] = {
      {"tiny list, insertion sort", 17, 10, 1},
      {"1023 items, merge sort", 1023, 50, 0.25f},
      {"1024 items, bucket pass", 1024, 50, 0.25f},
      {"grid-like plan, fine buckets", 100000, 480, 0.1f},
      {"one depth for all", 5000, 0, 1},
      {"range too wide for buckets: stable sort", 4000, 1e30f, 1e27f},
  };
  for (const Case& c : cases) {
    auto qs = numbered(c.n, c.span, c.step, 7);
    const auto want = reference(qs);
    ordenar_por_depth(qs);
    // `ASSERT_EQ` stops at the first failing case, whose name it reports.
    ASSERT_EQ(qs, want) << c.name;
  }
}

TEST(SortByDepth, NegativeAndFractionalDepthsInBuckets) {
  auto qs = numbered(3000, 20, 0.001f, 3);
  // The shift moves the depths into [−10.0005, 9.9995], negative and off the grid of 0.001.
  for (Quad& q : qs)
    q.depth -= 10.0005f;
  const auto want = reference(qs);
  ordenar_por_depth(qs);
  EXPECT_EQ(qs, want);
}

TEST(SortByDepth, NonFiniteDepthsFallBackWithoutLosingItems) {
  for (float odd :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    auto qs = numbered(2048, 100, 1, 11);
    qs[500].depth = odd;
    ordenar_por_depth(qs);
    std::vector<float> xs;
    for (const Quad& q : qs)
      xs.push_back(q.x);
    // Sorting the recorded indices and matching them against 0 to 2047 proves the output is a
    // permutation, with nothing lost or duplicated.
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i < xs.size(); ++i)
      ASSERT_EQ(xs[i], float(i));
  }
}

TEST(SortByDepth, PolygonsSortAsQuadsDo) {
  std::vector<Polygon> ps(1500);
  for (std::size_t i = 0; i < ps.size(); ++i) {
    // 7919 steps the depths through 300 values 0.5 apart, from 0 to 149.5, giving five polygons
    // per depth.
    ps[i].depth = float((i * 7919) % 300) * 0.5f;
    ps[i].points[0].x = float(i);
  }
  auto want = ps;
  std::stable_sort(want.begin(), want.end(),
                   [](const Polygon& a, const Polygon& b) { return a.depth < b.depth; });
  ordenar_por_depth(ps);
  EXPECT_EQ(ps, want);
}

} // namespace
} // namespace plan_test
