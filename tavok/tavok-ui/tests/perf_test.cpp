// The frame statistics: switch values, the percentile rule, the report line and its segments,
// the boundary-hint period, and the counting allocator's arithmetic.
#include "alloc.h"
#include "eventloop/perf.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavok_ui::eventloop::perf {
namespace {

TEST(Perf, SwitchValues) {
  struct Case {
    std::optional<std::string_view> value;
    std::optional<std::uint64_t> want;
  };
  // Only the exact text "0", the unset and empty values, and the byte case turn the statistics
  // off. "00", "1" and anything unparsable, negative or too large fall back to the default period.
  // An explicit "+5" or "2" is used as given.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"\xff\xfe", std::nullopt},
      {"1", 60},
      {"00", 60},
      {"abc", 60},
      {"-3", 60},
      {"+5", 5},
      {"2", 2},
      {"99999999999999999999999", 60},
      {"++5", 60},
      {"5x", 60},
  };
  for (const auto& c : cases)
    EXPECT_EQ(period_of(c.value, 60), c.want) << (c.value ? *c.value : "<unset>");
  EXPECT_EQ(period_of("7", 120), 7u);
  // "1" always asks for the default, which here is 120.
  EXPECT_EQ(period_of("1", 120), 120u);
}

TEST(Perf, PercentileTakesTheFloorOfNinetyFivePercent) {
  std::vector<double> twenty, sixty;
  for (int i = 20; i >= 1; --i)
    twenty.push_back(i);
  for (int i = 1; i <= 60; ++i)
    sixty.push_back(i);
  // The twenty values arrive in descending order, so the statistic sorts them. floor(0.95 × 20) =
  // 19 picks the largest value, 20, and the mean of 1 to 20 is 10.5.
  EXPECT_EQ(statistic_of(twenty).p95, 20); // index 19, the largest
  EXPECT_EQ(statistic_of(twenty).mean, 10.5);
  // floor(0.95 × 60) = 57, which is the 58th smallest value.
  EXPECT_EQ(statistic_of(sixty).p95, 58); // index 57
  EXPECT_EQ(statistic_of({4}).p95, 4);
}

// View time is half the total and the node count defaults to 12, so a test only sets what it
// checks.
FrameSample sample(double total, double gap, double other) {
  FrameSample s;
  s.total_us = total;
  s.view_us = total / 2;
  s.entre_us = gap;
  s.otros_us = other;
  s.nodos = 12;
  return s;
}

TEST(Perf, ReportLineLeavesOutEmptySegments) {
  (void)report_line(std::vector<FrameSample>{sample(1, 0, 0)}); // settles the previous counts
  std::vector<FrameSample> m{sample(1000, 0, 0), sample(3000, 4000, 6000)};
  m[1].nodos = 30;
  // Means over the two samples: total 2000 with p95 3000 (index floor(1.9) = 1), view 1000/1500
  // and entre 2000/4000. Eventos is the mean of the other times, 0 and 6000, which is 3000. The
  // node count is the last sample's 30.
  const auto line = report_line(m);
  EXPECT_EQ(line.rfind("[tavok-perf] n=2 nodes=30 View=", 0), 0u) << line;
  EXPECT_NE(line.find(" | total 2000/3000 | view 1000/1500 "), std::string::npos) << line;
  // ocio = max(2000 − 3000, 0); pared = 2000 + 0 + 2000 → 250 fps.
  EXPECT_NE(line.find("| pared 4000 = entre 2000/4000 (eventos 3000 + ocio 0) + acquire 0/0 + "
                      "total 2000 ⇒ 250.0 fps | layout-reuso 0/2 mount-reciclo 0/2 "
                      "layout-reciclo 0/2"),
            std::string::npos)
      << line;
  // With no cache hits, skipped frames or over-layer paint, those segments are left out entirely.
  EXPECT_EQ(line.find("boundary"), std::string::npos);
  EXPECT_EQ(line.find("salteados"), std::string::npos);
  EXPECT_EQ(line.find("over-paint"), std::string::npos);
  // The allocation segment reads n/a only when the counting allocator saw no allocations in this
  // process.
  if (alloc::ASIGNACIONES.load() == 0) {
    EXPECT_TRUE(line.ends_with(" | alloc n/a (--features tavok-ui/perf-alloc)")) << line;
  }
}

TEST(Perf, ReportLineSegmentsWithData) {
  (void)report_line(std::vector<FrameSample>{sample(1, 0, 0)});
  std::vector<FrameSample> m{sample(10, 0, 0), sample(10, 0, 0), sample(10, 0, 0)};
  m[0].cache_hits = 5;
  m[2].cache_hits = 12;
  m[2].cache_misses = 3;
  m[1].over_paint_us = 30;
  m[1].over_cache = true;
  m[2].layout_reuso = true;
  RETENIDOS.fetch_add(4);
  OCLUIDOS.fetch_add(1);
  // Over-paint 10 is the mean of 30, 0 and 0, and over-cache 1/3 counts the frames with that flag.
  // The retained and occluded counters, 4 and 1, come from the globals added just above.
  const auto line = report_line(m);
  EXPECT_NE(line.find(" | salteados 0/3 retenidos 4 tapados 1 | boundary 7 hits / 3 miss | "
                      "over-paint 10 over-tex 0 over-raster 0 over-cache 1/3 submit 0"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("layout-reuso 1/3"), std::string::npos);
  // The next report counts from here.
  EXPECT_EQ(report_line(m).find("retenidos"), std::string::npos);
}

TEST(Perf, BoundaryHintsEveryNthFrame) {
  using tavok_compositor::sugerencia::SugerenciaBoundary;
  // The two suggestions hold 40 + 16 = 56 nodes, which is the count in the block's header.
  std::vector<SugerenciaBoundary> s{
      {.label = "Simulación", .index = 12, .nodes = 40, .rect = {0, 24, 320, 600}, .frames = 30},
      {.index = 80, .nodes = 16, .frames = 31}};
  (void)block_boundaries({}, 1); // restart the frame count
  for (int i = 1; i < 3; ++i)
    EXPECT_FALSE(block_boundaries(s, 3)) << i;
  const auto block = block_boundaries(s, 3);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->rfind("\n[tavok] 2 subárbol(es) quieto(s), 56 nodos que se repintan de gusto "
                         "— poneles .repaint_boundary(clave):\n  nodo 12 · 40 nodos",
                         0),
            0u)
      << *block;
  EXPECT_TRUE(block->ends_with("\n"));
  // A due frame without suggestions prints nothing and the count starts again.
  EXPECT_FALSE(block_boundaries(s, 3));
  EXPECT_FALSE(block_boundaries(s, 3));
  // This call is the third since the last block, so it is due, but with no suggestions it returns
  // nothing. The two after it then count again from the start, and the third one prints.
  EXPECT_FALSE(block_boundaries({}, 3));
  EXPECT_FALSE(block_boundaries(s, 3));
  EXPECT_FALSE(block_boundaries(s, 3));
  EXPECT_TRUE(block_boundaries(s, 3));
}

TEST(Perf, GapAndEventTime) {
  EXPECT_GE(hueco(), 0.0);
  sellar_fin();
  EXPECT_GE(hueco(), 0.0);
  (void)tomar_otros();
  EXPECT_EQ(tomar_otros(), 0.0);
}

// Traced: 64 zeroed bytes, 36 more from growing to 100, nothing from shrinking to 10, and 256 from
// the aligned block make 356 bytes. That takes four allocation calls and two frees.
TEST(ContadorAlloc, CountsCallsAndGrowth) {
  const auto a0 = alloc::ASIGNACIONES.load(), l0 = alloc::LIBERACIONES.load();
  const auto b0 = alloc::BYTES.load(), h0 = alloc::thread_allocations();
  void* p = alloc::ContadorAlloc::allocate_zeroed(64, 8);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(p)[63], 0);
  p = alloc::ContadorAlloc::reallocate(p, 64, 8, 100); // grows by 36
  p = alloc::ContadorAlloc::reallocate(p, 100, 8, 10); // shrinks: no bytes
  void* q = alloc::ContadorAlloc::allocate(256, 64);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(q) % 64, 0u);
  alloc::ContadorAlloc::deallocate(p, 8);
  alloc::ContadorAlloc::deallocate(q, 64);
  // The exact deltas are checked only when the counter is not the process's installed allocator.
  // Otherwise other allocations made in the meantime would move the same counters.
  if (!alloc::installed()) {
    EXPECT_EQ(alloc::ASIGNACIONES.load() - a0, 4u);
    EXPECT_EQ(alloc::BYTES.load() - b0, 64u + 36u + 256u);
    EXPECT_EQ(alloc::LIBERACIONES.load() - l0, 2u);
    EXPECT_EQ(alloc::thread_allocations() - h0, 4u);
  }
}

} // namespace
} // namespace tavok_ui::eventloop::perf
