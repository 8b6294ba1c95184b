// The gesture arithmetic on its own: double-tap bounds, fling velocity over the last 100 ms,
// the spring hover, pinch and rotation steps, zoom steps and the cursor shapes.
#include "eventloop/gestures.h"

#include <tavok_compositor/codes.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tavok_ui::eventloop::gestures {
namespace {

using namespace std::chrono_literals;
// Placing T0 an hour after the clock's zero leaves room for the samples placed up to 300 ms before
// it and for the gap of minus five seconds added to it.
const Instant T0 = Instant{} + 1h;

TEST(Gestures, DoubleTapBoundsAreInclusive) {
  struct Case {
    const char* name;
    std::chrono::nanoseconds after;
    Point where;
    bool double_tap;
  };
  // Each bound is inclusive: 400 ms and 16 px still qualify. The diagonal is about 15.98 px, since
  // sqrt(11.3² + 11.3²) ≈ 15.98, so it passes. A negative gap is treated as no time at all.
  const Case cases[] = {
      {"400 ms and 16 px", 400ms, {16, 0}, true},
      {"401 ms", 401ms, {0, 0}, false},
      {"16.1 px", 10ms, {0, 16.1}, false},
      {"diagonal within 16 px", 100ms, {11.3, 11.3}, true},
      {"a clock that went back counts as 0", -5s, {0, 0}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(double_tap_qualifies(Touch{T0, {0, 0}}, T0 + c.after, c.where), c.double_tap)
        << c.name;
  // Without an earlier touch, no second tap can qualify.
  EXPECT_FALSE(double_tap_qualifies(std::nullopt, T0, {0, 0}));
}

TEST(Gestures, FlingVelocityOverTheLast100ms) {
  // Each step is stamped `before` ahead of T0 with dy equal to -dx, so one expected vx checks both
  // axes with opposite signs.
  auto samples = [](std::initializer_list<std::pair<std::chrono::milliseconds, float>> l) {
    Samples m;
    for (auto [before, dx] : l)
      m.add({T0 - before, dx, -dx});
    return m;
  };
  struct Case {
    const char* name;
    Samples m;
    float vx;
  };
  // Only steps at most 100 ms old count. Thirty pixels over 90 ms gives 30 / 0.09 ≈ 333.3 px/s,
  // and 20 px over 50 ms gives 400. A lone step exactly 100 ms old gives 10 / 0.1 = 100. When the
  // newest step is 120 ms old, or the span is under a millisecond, the velocity is 0.
  const Case cases[] = {
      {"none", samples({}), 0},
      {"three steps over 90 ms", samples({{90ms, 10}, {60ms, 10}, {30ms, 10}}), 30 / 0.09f},
      {"older steps are left out", samples({{300ms, 500}, {50ms, 10}, {10ms, 10}}), 20 / 0.05f},
      {"a step at the cutoff counts", samples({{100ms, 10}}), 100},
      {"released after a pause", samples({{150ms, 10}, {120ms, 10}}), 0},
      {"under a millisecond", samples({{0ms, 10}}), 0},
  };
  for (const auto& c : cases) {
    const auto [vx, vy] = compute_drag_velocity(c.m.view(), T0);
    EXPECT_NEAR(vx, c.vx, 0.01f) << c.name;
    EXPECT_NEAR(vy, -c.vx, 0.01f) << c.name;
  }
  // Only the last eight steps are kept.
  Samples m;
  // Twelve steps with dx 0 to 11 drop the oldest four, so 4 through 11 remain in order.
  for (int i = 0; i < 12; ++i)
    m.add({T0 + std::chrono::milliseconds(i), static_cast<float>(i), 0});
  ASSERT_EQ(m.view().size(), kSamples);
  EXPECT_EQ(m.view().front().dx, 4);
  EXPECT_EQ(m.view().back().dx, 11);
}

TEST(Gestures, SpringFiresOncePerContinuousHoverAfter550ms) {
  Spring r;
  // The first sighting only starts the clock. One nanosecond short of 550 ms does not fire, and
  // exactly 550 ms does. After firing, the same target stays silent for as long as the hover
  // continues.
  EXPECT_EQ(paso_del_resorte(r, 3, T0), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 549'999'999ns), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 550ms), 3u);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 2s), std::nullopt);
  // Another target restarts the count; so does leaving and coming back.
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 2s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 2s + 551ms), 4u);
  // A nullopt target ends the hover, so returning to target 4 at 4 s waits a fresh 550 ms.
  EXPECT_EQ(paso_del_resorte(r, std::nullopt, T0 + 3s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 4s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 4s + 551ms), 4u);
}

TEST(Gestures, PinchAndRotationSteps) {
  using F = GesturePhase;
  const double inf = INFINITY;
  // Started reports phase 0 with the neutral value whatever the input. Change turns a pinch delta
  // of 0.25 into a factor of 1.25 and converts rotation degrees to radians. Non-finite input
  // yields the neutral value. Ended and Cancelled both report phase 2.
  EXPECT_EQ(pinch_step(F::Started, 0.3), (GestureStep{0, 1.0f}));
  EXPECT_EQ(pinch_step(F::Change, 0.25), (GestureStep{1, 1.25f}));
  EXPECT_EQ(pinch_step(F::Change, NAN), (GestureStep{1, 1.0f}));
  EXPECT_EQ(pinch_step(F::Ended, 0.3), (GestureStep{2, 1.0f}));
  EXPECT_EQ(pinch_step(F::Cancelled, 0.3), (GestureStep{2, 1.0f}));
  EXPECT_EQ(rotation_step(F::Started, 10), (GestureStep{0, 0.0f}));
  EXPECT_NEAR(rotation_step(F::Change, 90).value, 1.5708f, 1e-4f);
  EXPECT_EQ(rotation_step(F::Change, inf), (GestureStep{1, 0.0f}));
  EXPECT_EQ(rotation_step(F::Cancelled, 10), (GestureStep{2, 0.0f}));
}

TEST(Gestures, ZoomStepOfOneNotch) {
  // A positive notch divides by 1.1, a negative one multiplies by 1.1, and zero leaves the scale
  // at 1.
  EXPECT_NEAR(zoom_factor(1), 1 / 1.1f, 1e-6f);
  EXPECT_NEAR(zoom_factor(-1), 1.1f, 1e-6f);
  EXPECT_EQ(zoom_factor(0), 1.0f);
}

TEST(Gestures, EveryCursorCodeHasAPlatformShape) {
  namespace c = tavok_compositor::cursor;
  using C = SystemCursor;
  struct Case {
    std::uint8_t code;
    C shape;
  };
  // Codes with no closer platform shape, including the out-of-range 200, fall back to Arrow. Grab
  // maps to Hand, and Grabbing maps to SizeAll.
  const Case cases[] = {
      {c::kDefault, C::Arrow},
      {c::kPointer, C::Hand},
      {c::kText, C::Text},
      {c::kCrosshair, C::Crosshair},
      {c::kMove, C::SizeAll},
      {c::kGrab, C::Hand},
      {c::kGrabbing, C::SizeAll},
      {c::kNotAllowed, C::Forbidden},
      {c::kCopy, C::Arrow},
      {c::kNoDrop, C::Forbidden},
      {c::kWait, C::Wait},
      {c::kProgress, C::WaitArrow},
      {c::kHelp, C::Arrow},
      {c::kColResize, C::SizeWe},
      {c::kRowResize, C::SizeNs},
      {c::kEwResize, C::SizeWe},
      {c::kNsResize, C::SizeNs},
      {c::kNeswResize, C::SizeNesw},
      {c::kNwseResize, C::SizeNwse},
      {c::kZoomIn, C::Arrow},
      {c::kZoomOut, C::Arrow},
      {c::kAbsent, C::Arrow},
      {200, C::Arrow},
  };
  for (const auto& k : cases)
    EXPECT_EQ(system_cursor(k.code), k.shape) << int(k.code);
}

} // namespace
} // namespace tavok_ui::eventloop::gestures
