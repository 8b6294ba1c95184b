#include <gtest/gtest.h>

#include <sstream>

#include "platform/vector/dump.h"
#include "velmorin_app_tavok/lab_painters.h"

namespace velmorin_app_tavok {
namespace {

using platform::vector::Scene;

constexpr PaintRect kBox{10, 20, 104, 24}; // plot: x 12..112, y 22..42
const Color kInk{1, 0, 0, 1};

std::vector<std::string> lines(const Scene& scene) {
  std::vector<std::string> out;
  std::istringstream in(platform::vector::dump(scene));
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      out.push_back(line);
  return out;
}

std::string dump_of(auto paint) {
  Scene scene;
  paint(scene);
  return platform::vector::dump(scene);
}

TEST(Sparkline, PointsReferenceLineAndDot) {
  const std::vector<float> values{0.0f, 5.0f, 20.0f};
  Scene scene;
  paint_sparkline(scene, kBox, values, 0.0f, 10.0f, kInk, 5.0f);
  const auto out = lines(scene);
  ASSERT_EQ(out.size(), 3u) << platform::vector::dump(scene);
  // The reference at the middle of the range, faint grey.
  EXPECT_NE(out[0].find("M12,32 L112,32"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find("w=1 "), std::string::npos);
  // Low end on the bottom edge, above the high end on the top edge.
  EXPECT_NE(out[1].find("M12,42 L62,32 L112,22"), std::string::npos) << out[1];
  EXPECT_NE(out[1].find("w=1.5"), std::string::npos);
  EXPECT_EQ(out[2].rfind("fill", 0), 0u); // the dot at the newest point
}

TEST(Sparkline, EdgeCases) {
  const std::vector<float> one{3.0f};
  // A single value: no line, no dot, but the reference line.
  EXPECT_EQ(lines([&] {
              Scene s;
              paint_sparkline(s, kBox, one, 0, 10, kInk, 1.0f);
              return s;
            }())
                .size(),
            1u);
  // A reference outside the range draws nothing.
  EXPECT_TRUE(
      dump_of([&](Scene& s) { paint_sparkline(s, kBox, one, 0, 10, kInk, 11.0f); }).empty());
  // Equal ends: a span of 1e-6, so a value at the low end sits on the top edge.
  const std::vector<float> flat{2.0f, 2.0f};
  EXPECT_NE(dump_of([&](Scene& s) {
              paint_sparkline(s, kBox, flat, 2, 2, kInk, std::nullopt);
            }).find("M12,42 L112,42"),
            std::string::npos);
}

TEST(Band, ShorterListAndTooFewPoints) {
  const std::vector<float> mean{5, 5, 5}, sd{5, 5};
  Scene scene;
  paint_band(scene, kBox, mean, sd, 0, 10, kInk);
  const auto out = lines(scene);
  ASSERT_EQ(out.size(), 2u) << platform::vector::dump(scene);
  EXPECT_NE(out[0].find("color(1 0 0 0.2)"), std::string::npos) << out[0];
  EXPECT_NE(out[0].find("M12,22 L112,22 L112,42 L12,42 Z"), std::string::npos) << out[0];
  EXPECT_NE(out[1].find("color(1 0 0 0.55)"), std::string::npos) << out[1];
  const std::vector<float> single{1};
  EXPECT_TRUE(dump_of([&](Scene& s) { paint_band(s, kBox, single, single, 0, 10, kInk); }).empty());
}

TEST(Progress, NothingAtZeroAndTheWholeWidthAtOne) {
  EXPECT_TRUE(dump_of([](Scene& s) {
                paint_progress(s, {0, 0, 200, 8}, 0.0f, {1, 1, 1, 1});
              }).empty());
  EXPECT_TRUE(dump_of([](Scene& s) {
                paint_progress(s, {0, 0, 200, 8}, -1.0f, {1, 1, 1, 1});
              }).empty());
  const auto full = dump_of([](Scene& s) {
    paint_progress(s, {0, 0, 200, 8}, 1.0f, {1, 1, 1, 1});
  });
  EXPECT_NE(full.find("200,4"), std::string::npos) << full; // reaches the right edge
  EXPECT_EQ(full.find(" C"), std::string::npos) << full;    // flattened: no curves left
}

velmorin_sim::phase::PhaseMatrix matrix(std::uint32_t nx, std::uint32_t ny) {
  velmorin_sim::phase::PhaseMatrix m;
  m.x_steps = nx;
  m.y_steps = ny;
  m.mean.assign(ny, std::vector<float>(nx, 0.0f));
  m.std = m.mean;
  for (std::uint32_t j = 0; j < ny; ++j)
    for (std::uint32_t i = 0; i < nx; ++i)
      m.mean[j][i] = static_cast<float>(i + j);
  m.recompute_range();
  return m;
}

TEST(Heatmap, CellsRowZeroAtTheBottomWithRampColours) {
  Scene scene;
  paint_phase_heatmap(scene, {0, 0, 46, 26}, matrix(2, 2), false); // cells 20 × 10
  const auto out = lines(scene);
  ASSERT_EQ(out.size(), 4u);
  // (0, 0) is the minimum: the ramp's dark blue, in the bottom-left cell.
  EXPECT_NE(out[0].find("M3,13 L23.6,13 L23.6,23.6 L3,23.6 Z"), std::string::npos) << out[0];
  const Color low = mean_ramp(0);
  EXPECT_NEAR(low.r, 33 / 255.0f, 1e-6);
  EXPECT_NEAR(low.g, 41 / 255.0f, 1e-6);
  EXPECT_NEAR(low.b, 89 / 255.0f, 1e-6);
  const Color mid = mean_ramp(0.5f);
  EXPECT_NEAR(mid.g, 140 / 255.0f, 1e-6); // teal at the middle
  const Color high = deviation_ramp(1.0f);
  EXPECT_NEAR(high.r, 250 / 255.0f, 1e-6);
  EXPECT_TRUE(dump_of([](Scene& s) {
                paint_phase_heatmap(s, {0, 0, 50, 50}, matrix(1, 1), false);
              }).empty());
}

TEST(Heatmap, AFlatDifferenceIsUniformGrey) {
  auto current = matrix(3, 3);
  const auto diff = current.diff(current);
  ASSERT_TRUE(diff);
  Scene scene;
  paint_phase_diff(scene, {0, 0, 60, 60}, *diff);
  const auto out = lines(scene);
  ASSERT_EQ(out.size(), 9u);
  const Color grey = diff_ramp(0);
  EXPECT_NEAR(grey.r, 89 / 255.0f, 1e-6);
  EXPECT_NEAR(grey.b, 102 / 255.0f, 1e-6);
  for (const auto& l : out)
    EXPECT_NE(l.find("color(0.34902 0.34902 0.4 1)"), std::string::npos) << l;
}

} // namespace
} // namespace velmorin_app_tavok
