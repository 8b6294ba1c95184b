/*
 * Checks each scroll function against worked values, including clamped and degenerate inputs, and
 * checks that copies of the visible-size handles share one cell across threads.
 */
#include "tavok_widget_scroll/scroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tavok_widget_scroll {
namespace {

struct Case3 {
  float a, b, c, want;
};

TEST(Scroll, ClampOffset) {
  // Content of 300 inside a viewport of 400 leaves no scroll, so every offset becomes 0.
  const Case3 cases[] = {
      {-5, 1000, 400, 0}, {700, 1000, 400, 600}, {300, 1000, 400, 300},
      {50, 300, 400, 0},  {-1, 300, 400, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clamp_offset(c.a, c.b, c.c), c.want) << c.a;
}

TEST(Scroll, FlingStep) {
  const auto [v, d] = fling_step(1000, 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(v, 500);
  // 0.25^0.5 halves the velocity, and the distance is 1000·(1 − 0.5)/ln 4.
  EXPECT_NEAR(d, 1000 * 0.5 / std::log(4.0), 0.01);
  EXPECT_NEAR(d, 360.67, 0.01);
  // No decay: the velocity is kept and travels velocity × dt.
  EXPECT_EQ(fling_step(200, 0.25f, 1), (std::pair{200.0f, 50.0f}));
  // A decay above 1 is clamped to 1, which gives the same result as no decay.
  EXPECT_EQ(fling_step(200, 0.25f, 3), (std::pair{200.0f, 50.0f}));
  // A decay of 0 is taken as one millionth.
  EXPECT_EQ(fling_step(1000, 0.5f, 0), fling_step(1000, 0.5f, 0.000001f));
  // With decay 1e-6, half a time unit leaves 1000·0.001 = 1.
  EXPECT_LT(fling_step(1000, 0.5f, 0).first, 1.01f);
  // dt = 0 keeps the velocity and travels nothing; a negative dt counts as 0 for the decay.
  EXPECT_EQ(fling_step(700, 0, 0.25f), (std::pair{700.0f, 0.0f}));
  EXPECT_EQ(fling_step(700, -1, 0.25f).first, 700.0f);
}

TEST(Scroll, Approach) {
  // Rates outside [0, 1] are clamped: 3 jumps straight to the target and −1 stays put. 99.7 at
  // rate 0.1 gives 99.73, which is within half a pixel, so the result is 100.
  const Case3 cases[] = {
      {0, 100, 0.2f, 20}, {99.7f, 100, 0.1f, 100}, {0, 100, 3, 100},   {0, 100, 0, 0},
      {0, 100, -1, 0},    {99.8f, 100, 0, 100},    {100, 0, 0.5f, 50},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(approach(c.a, c.b, c.c), c.want) << c.a << " " << c.c;
}

TEST(Scroll, ThumbGeometry) {
  EXPECT_EQ(thumb_geometry(300, 1000, 400), (ThumbGeometry{160, 120, 2.5f}));
  // A viewport of 400 over content of 100000 would give a 1.6 px thumb; it is raised to 28,
  // leaving 372 px of travel for 99600 of scroll.
  EXPECT_EQ(thumb_geometry(0, 100000, 400), (ThumbGeometry{28, 0, 99600.0f / 372.0f}));
  // The far end: the thumb sits at the track's end.
  EXPECT_EQ(thumb_geometry(99600, 100000, 400), (ThumbGeometry{28, 372, 99600.0f / 372.0f}));
  // A viewport shorter than the minimum thumb: a thumb that fills it and cannot move.
  EXPECT_EQ(thumb_geometry(500, 100000, 20), (ThumbGeometry{20, 0, 0}));
  // Content that fits, is empty or is negative gives a fixed thumb the length of the viewport.
  EXPECT_EQ(thumb_geometry(50, 300, 400), (ThumbGeometry{400, 0, 0}));
  EXPECT_EQ(thumb_geometry(50, 0, 400), (ThumbGeometry{400, 0, 0}));
  EXPECT_EQ(thumb_geometry(50, -10, 400), (ThumbGeometry{400, 0, 0}));
}

TEST(Scroll, ThumbAutohide) {
  EXPECT_EQ(thumb_autohide_alpha(0), 1.0f);
  EXPECT_EQ(thumb_autohide_alpha(1.2f), 1.0f);
  EXPECT_EQ(thumb_autohide_alpha(-3), 1.0f);
  // Between 1.2 s and 1.6 s the alpha falls linearly, so 1.4 s is halfway.
  EXPECT_NEAR(thumb_autohide_alpha(1.4f), 0.5f, 1e-6);
  EXPECT_NEAR(thumb_autohide_alpha(1.6f), 0.0f, 1e-6);
  EXPECT_EQ(thumb_autohide_alpha(2), 0.0f);
  EXPECT_EQ(thumb_autohide_alpha(100), 0.0f);
}

TEST(Scroll, CollapsingHeaderAndPull) {
  // Offset 50 takes 50 off the expanded 200; offset 500 stops at the minimum of 60; a negative
  // offset counts as 0.
  EXPECT_EQ(collapsed_height(50, 200, 60), 150);
  EXPECT_EQ(collapsed_height(500, 200, 60), 60);
  EXPECT_EQ(collapsed_height(-20, 200, 60), 200);
  EXPECT_FLOAT_EQ(collapse_fraction(50, 200, 60), 50.0f / 140.0f);
  EXPECT_EQ(collapse_fraction(500, 200, 60), 1);
  EXPECT_EQ(collapse_fraction(-5, 200, 60), 0);
  // When expanded equals minimum there is no range, and the header counts as fully collapsed.
  EXPECT_EQ(collapse_fraction(0, 60, 60), 1);
  EXPECT_EQ(pull_progress(30, 60), 0.5f);
  EXPECT_EQ(pull_progress(-30, 60), 0);
  EXPECT_EQ(pull_progress(90, 60), 1);
  // A threshold of 0 or less gives no progress rather than dividing by it.
  EXPECT_EQ(pull_progress(30, 0), 0);
  EXPECT_EQ(pull_progress(30, -5), 0);
}

TEST(Scroll, VisibleSizeCells) {
  const AltoVisible height;
  EXPECT_EQ(height.px(), 0);
  const AltoVisible copy = height;
  copy.escribir(312.5f);
  EXPECT_EQ(height.px(), 312.5f); // copies share the cell
  height.escribir(-3);
  EXPECT_EQ(copy.px(), 0);
  height.escribir(NAN);
  EXPECT_EQ(copy.px(), 0);
  EXPECT_EQ(AltoVisible{}.px(), 0); // a new handle is a new cell

  const TamanoVisible size;
  EXPECT_EQ(size.px(), (std::pair{0.0f, 0.0f}));
  {
    const TamanoVisible writer = size;
    // The lambda captures the copy by value, so the thread writes the same cell the original
    // reads; the negative height is stored as 0.
    std::thread t([writer] { writer.escribir(640, -1); });
    t.join();
  }
  EXPECT_EQ(size.px(), (std::pair{640.0f, 0.0f}));
}

TEST(Scroll, PaletteDefaults) {
  const ScrollPalette p;
  EXPECT_EQ(p.track, Color::rgba8(18, 22, 30));
  EXPECT_EQ(p.thumb, Color::rgba8(46, 54, 70));
  EXPECT_EQ(p.thumb_active, Color::rgba8(110, 140, 220));
  EXPECT_EQ(p.thumb_width, 10);
  EXPECT_EQ(p.header_height, 48);
  EXPECT_EQ(p.thumb_idle_alpha, 0.55f);
}

} // namespace
} // namespace tavok_widget_scroll
