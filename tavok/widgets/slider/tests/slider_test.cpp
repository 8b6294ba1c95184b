#include "tavok_widget_slider/slider.h"

#include <tavok_widget_testkit/laid_out.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavok_widget_slider {
namespace {

using tavok_compositor::DragPhase;
using tavok_compositor::MountedNode;
using tavok_widget_testkit::LaidOut;

struct Changed {
  float total;
  bool starts;
};

LaidOut mounted(float value, float min, float max, const SliderPalette& p = {}) {
  return LaidOut(slider_view<Changed>("Difusión", value, min, max, p,
                                      [](SliderMove m) {
                                        return Changed{m.total, m.starts};
                                      }),
                 400, 40);
}

std::size_t track_of(const LaidOut& lo) {
  return lo.find([](const MountedNode& n) { return bool(n.rare_or_default().on_drag); }).value();
}

// What the track's drag handler sends for each (phase, dx); nullopt as NaN.
std::vector<float> drag(const LaidOut& lo, std::vector<std::pair<DragPhase, float>> events) {
  const auto& handler = *lo.node(track_of(lo)).rare_or_default().on_drag;
  std::vector<float> out;
  for (auto [phase, dx] : events) {
    const auto msg = tavok_compositor::take_msg<Changed>(handler(phase, dx, 3.0f));
    out.push_back(msg ? msg->total : NAN);
  }
  return out;
}

TEST(Slider, FormatValue) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, const char*> cases[] = {
      {1234.4f, "1234"},   {12.34f, "12.3"},   {0.5f, "+0.50"},   {-0.3f, "-0.30"},
      {0.0f, "+0.00"},     {9.999f, "+10.00"}, {10.0f, "10.0"},   {999.96f, "1000.0"},
      {-1500.0f, "-1500"}, {-0.004f, "-0.00"}, {-12.0f, "-12.0"}, {NAN, "NaN"},
      {-NAN, "NaN"},       {inf, "inf"},       {-inf, "-inf"},
  };
  for (const auto& [v, want] : cases)
    EXPECT_EQ(format_value(v), want) << v;
}

TEST(Slider, ValueFunctions) {
  EXPECT_FLOAT_EQ(value_at_x(30, 120, 0, 2), 0.5f);
  EXPECT_EQ(value_at_x(-5, 120, 1, 2), 1);
  EXPECT_EQ(value_at_x(500, 120, 1, 2), 2);
  EXPECT_EQ(value_at_x(0, 0, 1, 2), 1); // a width of 0: min up to x = 0, max beyond
  EXPECT_EQ(value_at_x(0.01f, 0, 1, 2), 2);
  EXPECT_FLOAT_EQ(valor_de_gesto(30, 30, 120, 0, 1), 0.5f);
  EXPECT_EQ(valor_de_gesto(100, 40, 120, 0, 1), 1); // press point plus movement beyond
  EXPECT_EQ(valor_de_gesto(10, -40, 120, 0, 1), 0);
  struct Step {
    float value, a, b, step;
    int steps;
    float want;
  } steps[] = {
      {0.5f, 0, 1, 0.1f, 2, 0.7f}, {0.5f, 1, 0, 0.1f, 9, 1},    {0.5f, 0, 1, 0.1f, -9, 0},
      {0.5f, NAN, 1, 0.1f, 9, 1},  {0.5f, 0, NAN, 0.1f, -9, 0}, {0.5f, NAN, NAN, 1, 2, 2.5f},
  };
  for (const auto& s : steps)
    EXPECT_FLOAT_EQ(step_value(s.value, s.a, s.b, s.step, s.steps), s.want) << s.value;
}

TEST(Slider, RowLayout) {
  const LaidOut lo = mounted(0.25f, 0, 1);
  const auto& row = lo.node(0);
  EXPECT_EQ(row.semantics->role, tavok_compositor::role::kSlider);
  EXPECT_EQ(*row.semantics->label, "Difusión");
  EXPECT_EQ(*row.semantics->value, "+0.25");
  const auto rr = lo.rect(0);
  EXPECT_EQ(rr.w, 400);
  EXPECT_EQ(rr.h, 26);
  // Label box 80, gap 8, track holder 120, gap 8, value box 56.
  const auto track = lo.rect(track_of(lo));
  EXPECT_EQ(track.x, 88);
  EXPECT_EQ(track.w, 120);
  EXPECT_EQ(track.y, 7);
  EXPECT_EQ(track.h, 12);
  const auto fill = lo.rect(track_of(lo) + 1);
  EXPECT_EQ(fill.x, 88);
  EXPECT_EQ(fill.w, 30);
  EXPECT_EQ(fill.h, 12);
  const auto value = lo.with_text("+0.25").value();
  EXPECT_EQ(lo.node(value).text->align, 2);
  EXPECT_EQ(lo.node(value).text->color, SliderPalette{}.value_color);
  EXPECT_EQ(lo.rect(value).x, 216);
  EXPECT_EQ(lo.rect(value).w, 56);
  const auto label = lo.with_text("Difusión").value();
  EXPECT_EQ(lo.node(label).text->size, 12);
  EXPECT_EQ(lo.rect(label).x, 0);
  EXPECT_NEAR(lo.rect(label).y + lo.rect(label).h / 2, 13, 1);
  const auto& t = lo.node(track_of(lo));
  EXPECT_EQ(t.fill, SliderPalette{}.track_color);
  EXPECT_EQ(t.hover_fill, SliderPalette{}.hover_color);
  EXPECT_EQ(t.corner_radius, 5);
}

TEST(Slider, FillFraction) {
  struct Case {
    float value, min, max, width;
  } cases[] = {
      {0, 0, 1, 0},    {-1, 0, 1, 0},     {2, 0, 1, 120}, {0.5f, 0, 1, 60},
      {3, 3, 3, 0},    {3.5f, 3, 3, 120}, // min = max: empty up to min, full above
      {0.5f, 1, 0, 0}, {1.5f, 1, 0, 120}, // max < min: likewise
      {NAN, 0, 1, 0},
  };
  for (const auto& c : cases) {
    const LaidOut lo = mounted(c.value, c.min, c.max);
    EXPECT_EQ(lo.rect(track_of(lo) + 1).w, c.width) << c.value << " " << c.min << " " << c.max;
  }
}

TEST(Slider, DragReportsTheRunningTotal) {
  const LaidOut lo = mounted(0.5f, 0, 1);
  const auto m = DragPhase::Move, e = DragPhase::End;
  const auto got = drag(lo, {{m, 6}, {m, 6}, {m, 6}, {e, 0}, {m, 12}});
  ASSERT_EQ(got.size(), 5u);
  EXPECT_FLOAT_EQ(got[0], 0.05f);
  EXPECT_FLOAT_EQ(got[1], 0.10f);
  EXPECT_FLOAT_EQ(got[2], 0.15f);
  EXPECT_TRUE(std::isnan(got[3])); // the release sends nothing and resets the total
  EXPECT_FLOAT_EQ(got[4], 0.10f);

  // Right and back: the last total is 0. A press and release alone send nothing.
  const LaidOut there = mounted(0.5f, 0, 2);
  EXPECT_EQ(drag(there, {{m, 10}, {m, -10}}).back(), 0);
  EXPECT_TRUE(std::isnan(drag(mounted(0.5f, 0, 1), {{e, 0}})[0]));

  // min = max reports 0; max < min makes a drag to the right negative.
  EXPECT_EQ(drag(mounted(3, 3, 3), {{m, 30}})[0], 0);
  EXPECT_FLOAT_EQ(drag(mounted(0.5f, 1, 0), {{m, 12}})[0], -0.1f);

  // A rebuilt view starts a fresh total.
  const LaidOut again = mounted(0.5f, 0, 1);
  EXPECT_FLOAT_EQ(drag(again, {{m, 6}})[0], 0.05f);
}

// The caller learns where each drag begins, so that drags of any length in any order start
// from the value the caller has then.
TEST(Slider, EachDragSaysWhereItStarts) {
  const LaidOut lo = mounted(0.5f, 0, 1);
  const auto& handler = *lo.node(track_of(lo)).rare_or_default().on_drag;
  const auto m = DragPhase::Move, e = DragPhase::End;
  struct Step {
    DragPhase phase;
    float dx;
    bool sends, starts;
  };
  // Back through the press point, a release, a press and release alone, then a new drag.
  const Step steps[] = {{m, 2, true, true},   {m, -2, true, false}, {m, -1, true, false},
                        {e, 0, false, false}, {e, 0, false, false}, {m, 3, true, true},
                        {m, 3, true, false}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto msg = tavok_compositor::take_msg<Changed>(handler(steps[i].phase, steps[i].dx, 0));
    ASSERT_EQ(msg.has_value(), steps[i].sends) << i;
    if (msg) {
      EXPECT_EQ(msg->starts, steps[i].starts) << i;
    }
  }
}

TEST(Slider, NarrowTrackIsOnePixel) {
  SliderPalette p;
  p.track_width = 0.25f;
  const LaidOut lo = mounted(0, 0, 1, p);
  EXPECT_EQ(lo.rect(track_of(lo)).w, 1);
  EXPECT_EQ(drag(lo, {{DragPhase::Move, 2}})[0], 2);
}

TEST(Slider, FillPainters) {
  // The plain fill: its background, then a gloss halfway down.
  const LaidOut plain = mounted(0.5f, 0, 1);
  const std::string text = plain.paint_one(track_of(plain) + 1);
  EXPECT_EQ(text.rfind("fill nonzero color(0.431373 0.54902 0.862745 1)", 0), 0u) << text;
  EXPECT_NE(text.find("linear(88 7 88 13) 0:(1 1 1 0.156863) 1:(1 1 1 0)"), std::string::npos)
      << text;

  SliderPalette p;
  p.gradient = std::array<Color, 4>{Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1},
                                    Color{1, 1, 1, 1}};
  // At t = 0.25 the gradient spans the whole track: 30 px of fill / 0.25 = 120.
  const LaidOut quarter = mounted(0.25f, 0, 1, p);
  const std::string g = quarter.paint_one(track_of(quarter) + 1);
  EXPECT_EQ(g.rfind("fill nonzero linear(88 7 208 19) 0:(1 0 0 1) 0.333333:(0 1 0 1) "
                    "0.666667:(0 0 1 1) 1:(1 1 1 1)",
                    0),
            0u)
      << g;
  EXPECT_NE(g.find("linear(88 7 88 13) 0:(1 1 1 0.133333) 1:(1 1 1 0)"), std::string::npos) << g;
  // At t = 0 the fill has no width and paints nothing.
  const LaidOut empty = mounted(0, 0, 1, p);
  EXPECT_EQ(empty.paint_one(track_of(empty) + 1), "");
}

} // namespace
} // namespace tavok_widget_slider
