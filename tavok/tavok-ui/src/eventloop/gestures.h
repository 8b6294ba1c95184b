// The timing and geometry of the pointer gestures, as plain functions over plain values: the
// thresholds that cancel a click or a long press, double taps, the release velocity of a
// fling, the spring hover over a drop target, touchpad pinch and rotation steps, Ctrl+wheel
// zoom steps, and the platform cursor each cursor code selects.
#pragma once

#include "eventloop/platform.h"

#include <tavok_compositor/callbacks.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace tavok_ui::eventloop::gestures {

using namespace std::chrono_literals;

inline constexpr double kClickCancelSlop = tavok_compositor::kClickSlop; // farther drops the click
inline constexpr double kLongPressSlop = 8;  // px from the press: farther drops a long press
inline constexpr double kDoubleTapDist = 16; // px between the two taps, inclusive
inline constexpr std::chrono::milliseconds kDoubleTap{400}; // between the two taps, inclusive
inline constexpr std::chrono::milliseconds kLongPress{500}; // press to long press
inline constexpr std::chrono::milliseconds kSpeedWindow{100};
inline constexpr std::chrono::nanoseconds kSpringDelay{
    549'999'999}; // a hover longer than this springs
inline constexpr std::size_t kSamples = 8;

struct Point {
  double x = 0, y = 0;
};
double distance(Point a, Point b);

// The last tap on a double-tap node.
struct Touch {
  Instant when;
  Point where;
};
// Within 400 ms (a clock that went back counts as 0) and 16 px of the last tap.
bool double_tap_qualifies(const std::optional<Touch>& last, Instant now, Point p);

// One pointer step of a fling drag.
struct Sample {
  Instant when;
  float dx = 0, dy = 0;
};
// The last eight steps, oldest first.
class Samples {
public:
  void add(Sample m);
  std::span<const Sample> view() const { return {m_data.data(), m_n}; }

private:
  std::array<Sample, kSamples> m_data{};
  std::size_t m_n = 0;
};
// Pixels per second over the steps of the last 100 ms; (0, 0) without steps there or when they
// span under a millisecond.
std::pair<float, float> compute_drag_velocity(std::span<const Sample> samples, Instant now);

// The spring hover of a drag over a drop target.
struct Spring {
  std::optional<Instant> since; // when the pointer came over `target`
  std::size_t target = 0;
  bool fired = false;
};
// One pointer step: the target to spring, once per continuous hover, after 550 ms over it.
std::optional<std::size_t> paso_del_resorte(Spring& r, std::optional<std::size_t> target,
                                            Instant now);

// What a pinch or rotation handler is called with: phase 0 start, 1 change, 2 end.
struct GestureStep {
  std::uint8_t phase = 1;
  float value = 0;
  bool operator==(const GestureStep&) const = default;
};
GestureStep pinch_step(GesturePhase phase, double delta);      // factor: 1 + delta while changing
GestureStep rotation_step(GesturePhase phase, double degrees); // radians while changing
// A platform wheel step in lines, positive dy towards the content below, under the process's
// wheel-direction policy.
std::pair<float, float> wheel_lines(const ev::Wheel& r);
// The zoom factor of one Ctrl+wheel step of dy lines: 1.1^-dy.
float zoom_factor(float dy);

// The shapes the platform offers (SDL's system cursors, in their order). SDL has 12 against
// the toolkit's 21 codes, so several codes share one: see `system_cursor`.
enum class SystemCursor : std::uint8_t {
  Arrow,
  Text,
  Wait,
  Crosshair,
  WaitArrow,
  SizeNwse,
  SizeNesw,
  SizeWe,
  SizeNs,
  SizeAll,
  Forbidden,
  Hand,
};
// The closest platform shape for a cursor code; any unknown code is the default arrow.
SystemCursor system_cursor(std::uint8_t code);

} // namespace tavok_ui::eventloop::gestures
