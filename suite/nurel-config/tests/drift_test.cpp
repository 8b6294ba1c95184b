#include "nurel_config/drift.h"
#include "nurel_config/power.h"
#include "nurel_config/record.h"
#include "nurel_config/watcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nurel_config {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

system_clock::time_point at_seconds(double s) {
  return system_clock::time_point(
      std::chrono::duration_cast<system_clock::duration>(std::chrono::duration<double>(s)));
}

TEST(Drift, HourCycleSteps) {
  const struct {
    std::uint64_t seconds;
    std::uint32_t hours;
    std::uint32_t step;
  } cases[] = {
      {1700000000, 24, 666}, {1700000000, 0, 160}, {3599, 0, 719}, {3600, 1, 0},
      {86399, 24, 719},      {43200, 24, 360},     {119, 24, 0},   {120, 24, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paso_de_deriva(c.seconds, c.hours), c.step) << c.seconds << "/" << c.hours;
  EXPECT_LT(paso_de_deriva(18446744073709551615ull, 4294967295u), 720u);
}

TEST(Drift, GradientWave) {
  EXPECT_DOUBLE_EQ(gradient_wave(0.0), 4.669583595476274);
  EXPECT_DOUBLE_EQ(gradient_wave(1091.0), -0.3403653451021178);
  const struct {
    double t;
    float turn;
  } cases[] = {{0, 4.5f},     {100, 11.0f},  {1000, -14.0f},
               {1091, -0.5f}, {3600, 22.0f}, {86400, 19.5f}};
  for (const auto& c : cases)
    EXPECT_EQ(giro_del_gradiente(c.t), c.turn) << c.t;
  EXPECT_NEAR(static_cast<float>(gradient_wave(1.0)), 4.744682f, 1e-5f);
  EXPECT_EQ(giro_del_gradiente(1.0), 4.5f);
  for (double t = -50000; t < 50000; t += 37.3) {
    const float g = giro_del_gradiente(t);
    EXPECT_LE(std::abs(g), 35.5f);
    EXPECT_EQ(g * 2, std::round(g * 2));
  }
}

TEST(Drift, StepForAMoment) {
  NurelConfig c;
  // Gradient time 0 at the default speed: step 100009.
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(0), .en_corriente = true, .reloj = {}}),
      100009u);
  // A recording drives the gradient time: (1010 - 1000) * 2 + 50 = 70.
  reloj::RelojDeGrabacion r{
      .grabando = true, .real_inicio = 1000.0, .gradiente_inicio = 50.0, .velocidad = 2.0};
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(1010), .en_corriente = true, .reloj = r}),
      static_cast<std::uint32_t>(100000 + 2 * giro_del_gradiente(70.0)));
  // The speed factor scales the gradient time: 50 s at 200 % is gradient time 100.
  c.accent_gradient_speed = 200;
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(50), .en_corriente = true, .reloj = {}}),
      100022u);

  // On battery or with drift off: none, in both modes.
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(50), .en_corriente = false, .reloj = {}}),
      std::nullopt);
  c.theme_drift = false;
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(50), .en_corriente = true, .reloj = {}}),
      std::nullopt);

  // A palette accent leaves gradient mode: the hour cycle.
  NurelConfig h;
  h.palette["accent"] = "#fff";
  EXPECT_EQ(drift_step_at(
                h, Instant{.now = at_seconds(1700000000), .en_corriente = true, .reloj = {}}),
            666u);
  EXPECT_EQ(
      drift_step_at(h, Instant{.now = at_seconds(-5), .en_corriente = true, .reloj = {}}),
      std::nullopt);
  h.theme_drift = false;
  EXPECT_EQ(drift_step_at(
                h, Instant{.now = at_seconds(1700000000), .en_corriente = true, .reloj = {}}),
            std::nullopt);
}

TEST(Drift, AGradientTimeBeyondTheDoublesTurnsAsTimeZero) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const double t : {inf, -inf, std::nan("")})
    EXPECT_EQ(giro_del_gradiente(t), giro_del_gradiente(0.0)) << t;
  // A recording clock read from a file may hold any finite speed.
  NurelConfig c;
  const reloj::RelojDeGrabacion r{
      .grabando = true, .real_inicio = 0.0, .gradiente_inicio = 0.0, .velocidad = 1e308};
  EXPECT_EQ(
      drift_step_at(c, Instant{.now = at_seconds(1010), .en_corriente = true, .reloj = r}),
      100009u);
}

TEST(Drift, WakeIntervals) {
  const auto secs = [](std::chrono::nanoseconds d) {
    return std::chrono::duration<double>(d).count();
  };
  NurelConfig g;
  EXPECT_DOUBLE_EQ(secs(wake_interval(g, 0.0)), 1.5);
  g.accent_gradient_speed = 400;
  EXPECT_DOUBLE_EQ(secs(wake_interval(g, 0.0)), 0.375);
  for (std::uint32_t speed : {600u, 1000u, 5000u}) {
    g.accent_gradient_speed = speed;
    EXPECT_DOUBLE_EQ(secs(wake_interval(g, 0.0)), 0.25);
  }
  g.accent_gradient_speed = 50;
  EXPECT_DOUBLE_EQ(secs(wake_interval(g, 0.0)), 1.5);
  g.accent_gradient_speed = 100;
  EXPECT_DOUBLE_EQ(secs(wake_interval(g, 3.0)), 0.5);

  NurelConfig h;
  h.palette["accent"] = "#fff"; // hour cycle even though "accent" says gradient
  EXPECT_EQ(wake_interval(h, 3.0), 60s);
  h.theme_drift_hours = 0;
  EXPECT_EQ(wake_interval(h, 0.0), 2s);
  h.theme_drift_hours = 1;
  EXPECT_EQ(wake_interval(h, 0.0), 2s);
  h.theme_drift_hours = 3;
  EXPECT_EQ(wake_interval(h, 0.0), 7s);
  // Half a step of the longest cycles lies beyond what nanoseconds hold: the longest wait.
  h.theme_drift_hours = 3600000000u;
  EXPECT_EQ(wake_interval(h, 0.0), 9000000000s);
  h.theme_drift_hours = 4294967295u;
  EXPECT_EQ(wake_interval(h, 0.0), std::chrono::nanoseconds::max());
}

TEST(Drift, NewStepIsSeenOncePerChange) {
  if (!en_corriente())
    GTEST_SKIP() << "the machine runs on battery";
  NurelConfig off;
  off.theme_drift = false;
  EXPECT_FALSE(deriva_paso_nuevo(off)); // no step: the cell is not touched
  NurelConfig hour;
  hour.palette["accent"] = "#fff";
  hour.theme_drift_hours = 4294967295u;  // a step that stays put for the length of the test
  EXPECT_FALSE(deriva_paso_nuevo(hour)); // first step seen
  EXPECT_FALSE(deriva_paso_nuevo(hour)); // the same step
  EXPECT_FALSE(deriva_paso_nuevo(off));
  NurelConfig grad;
  grad.accent_gradient_speed = 0; // gradient time 0: step 100009, unlike the hour step
  EXPECT_TRUE(deriva_paso_nuevo(grad));
  EXPECT_FALSE(deriva_paso_nuevo(grad));
}

} // namespace
} // namespace nurel_config
