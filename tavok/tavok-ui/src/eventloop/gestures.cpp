/*
 * Pure gesture arithmetic over plain values and a monotonic Instant. The functions test double
 * taps, keep a fixed window of drag steps for fling velocity, and step a caller-owned Spring once
 * per pointer move. They also turn platform pinch, rotation and wheel events into toolkit steps
 * and map compositor cursor codes onto SDL's twelve system shapes. No state lives here: Samples
 * and Spring belong to the caller, who must feed them in time order.
 */
#include "eventloop/gestures.h"

#include <tavok_compositor/codes.h>
#include <tavok_entrada/rueda.h>

#include <cmath>
#include <limits>

namespace tavok_ui::eventloop::gestures {

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool double_tap_qualifies(const std::optional<Touch>& last, Instant now, Point p) {
  if (!last)
    return false;
  // The ternary keeps a backwards clock from yielding a negative duration, so such a tap is judged
  // on distance alone.
  const auto past = now > last->when ? now - last->when : Instant::duration::zero();
  return past <= kDoubleTap && distance(last->where, p) <= kDoubleTapDist;
}

void Samples::add(Sample m) {
  // When the array is full, everything shifts left by one and the oldest step drops, which keeps
  // the order oldest first at a cost of kSamples moves per add.
  if (m_n == kSamples) {
    for (std::size_t i = 1; i < kSamples; ++i)
      m_data[i - 1] = m_data[i];
    --m_n;
  }
  m_data[m_n++] = m;
}

std::pair<float, float> compute_drag_velocity(std::span<const Sample> samples, Instant now) {
  if (samples.empty())
    return {0, 0};
  // Subtracting the window from a now closer than 100 ms to Instant::min() would underflow. In
  // that case the cutoff is now itself, and only steps stamped at or after now count.
  const auto minimum = Instant::min() + kSpeedWindow;
  const Instant cutoff = now >= minimum ? now - kSpeedWindow : now;
  std::optional<Instant> first;
  double sx = 0, sy = 0;
  for (const auto& m : samples) {
    if (m.when < cutoff)
      continue;
    if (!first)
      first = m.when;
    sx += m.dx;
    sy += m.dy;
  }
  if (!first)
    return {0, 0};
  // The span runs from the first step inside the window up to now, not to the last step. For
  // example, 30 px summed over steps starting 50 ms before now gives 600 px/s.
  const float span = std::chrono::duration<float>(now - *first).count();
  // A span under 1 ms is treated as no motion rather than dividing by almost zero.
  if (span < 0.001f)
    return {0, 0};
  return {static_cast<float>(sx) / span, static_cast<float>(sy) / span};
}

std::optional<std::size_t> paso_del_resorte(Spring& r, std::optional<std::size_t> target,
                                            Instant now) {
  if (!target) {
    r.since.reset();
    return std::nullopt;
  }
  // A new hover, or a move onto a different target, restarts the timer and re-arms the spring
  // without firing.
  if (!r.since || r.target != *target) {
    r.since = now;
    r.target = *target;
    r.fired = false;
    return std::nullopt;
  }
  // The comparison is strict against 549 999 999 ns, so a hover of exactly 550 ms already fires.
  // After that, `fired` holds it off until the target changes or the pointer leaves.
  if (!r.fired && now - *r.since > kSpringDelay) {
    r.fired = true;
    return r.target;
  }
  return std::nullopt;
}

namespace {
// Ended and Cancelled both report 2. The trailing return covers values outside the listed
// enumerators.
std::uint8_t phase_of(GesturePhase f) {
  switch (f) {
  case GesturePhase::Started:
    return 0;
  case GesturePhase::Change:
    return 1;
  case GesturePhase::Ended:
  case GesturePhase::Cancelled:
    return 2;
  }
  return 2;
}
} // namespace

GestureStep pinch_step(GesturePhase phase, double delta) {
  const std::uint8_t f = phase_of(phase);
  if (f != 1)
    return {f, 1.0f};
  // Start and end carry the neutral factor 1. A delta of 0.05 gives 1.05, and a non-finite delta
  // also gives 1.
  return {f, std::isfinite(delta) ? 1.0f + static_cast<float>(delta) : 1.0f};
}

GestureStep rotation_step(GesturePhase phase, double degrees) {
  const std::uint8_t f = phase_of(phase);
  if (f != 1 || !std::isfinite(degrees))
    return {f, 0.0f};
  // The constant is π/180, so 90 degrees becomes about 1.5708 radians.
  return {f, static_cast<float>(degrees) * 0.017453292f};
}

std::pair<float, float> wheel_lines(const ev::Wheel& r) {
  // The wheel-direction policy is read again on every call.
  const auto policy = tavok_entrada::politica_rueda();
  return r.in_pixels ? tavok_entrada::wheel_lines_from_pixels(r.x, r.y, policy)
                     : tavok_entrada::wheel_lines_from_lines(r.x, r.y, policy);
}

float zoom_factor(float dy) {
  // One line down (dy = 1) gives about 0.909, which zooms out. dy = -1 gives 1.1.
  return std::pow(1.1f, -dy);
}

SystemCursor system_cursor(std::uint8_t code) {
  namespace c = tavok_compositor::cursor;
  using C = SystemCursor;
  switch (code) {
  case c::kDefault:
    return C::Arrow;
  case c::kPointer:
  case c::kGrab:
    return C::Hand;
  case c::kText:
    return C::Text;
  case c::kCrosshair:
    return C::Crosshair;
  case c::kMove:
  case c::kGrabbing: // no closed hand: the four arrows of moving
    return C::SizeAll;
  case c::kNotAllowed:
  case c::kNoDrop:
    return C::Forbidden;
  case c::kWait:
    return C::Wait;
  case c::kProgress:
    return C::WaitArrow;
  case c::kColResize:
  case c::kEwResize:
    return C::SizeWe;
  case c::kRowResize:
  case c::kNsResize:
    return C::SizeNs;
  case c::kNeswResize:
    return C::SizeNesw;
  case c::kNwseResize:
    return C::SizeNwse;
  case c::kCopy: // no copy, help or zoom shapes: the plain arrow
  case c::kHelp:
  case c::kZoomIn:
  case c::kZoomOut:
  default:
    return C::Arrow;
  }
}

} // namespace tavok_ui::eventloop::gestures
