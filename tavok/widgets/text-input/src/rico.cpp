/*
 * Works out when a blinking caret is shown, moves a caret smoothly toward its target one frame at
 * a time, and appends width-change warnings to a log file. The blink and chase functions are pure
 * and take all their timing from the caller and a CaretEstilo. The warning log shares one
 * process-wide atomic counter, which caps how many lines are ever written.
 */
#include "tavok_widget_text_input/rico.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/dirs/write_file.h"

namespace tavok_widget_text_input::rico {

bool CaretEstilo::visible_en(std::uint64_t now_ms, std::uint64_t last_activity_ms) const {
  if (!parpadeo)
    return true;
  // A clock reading behind the last activity counts as zero elapsed, so the caret stays visible
  // instead of the subtraction wrapping.
  const std::uint64_t e = now_ms > last_activity_ms ? now_ms - last_activity_ms : 0;
  if (e < espera_ms)
    return true;
  // A period of 0 is treated as 1 ms. With espera 500 and period 1: at 600 ms elapsed, 100 / 1 =
  // 100 is even, so the caret is visible; at 601 ms it is hidden.
  return ((e - espera_ms) / std::max<std::uint64_t>(periodo_ms, 1)) % 2 == 0;
}

Step perseguir(double a, double b, double c, double d, bool in_progress, float dt_ms,
               const CaretEstilo& style, bool jump) {
  if ((!in_progress && std::abs(a - c) < 0.5) || jump || std::abs(b - d) > 0.5 ||
      !style.persecucion)
    return {a, b, false};
  // (a, b) is the target and (c, d) the current spot. Nearness q runs from 0 to 1 and blends tau
  // from tau_cerca to tau_lejos, and tau is kept at least 1 ms.
  const double q = std::min(std::abs(a - c) / std::max<double>(style.escala, 1.0), 1.0);
  const double tau =
      std::max((static_cast<double>(style.tau_lejos) - style.tau_cerca) * q + style.tau_cerca, 1.0);
  // The fraction is capped at 0.5, so one step covers at most half the remaining gap.
  const double k = std::min(1.0 - std::exp(-static_cast<double>(dt_ms) / tau), 0.5);
  const double x = c + (a - c) * k;
  const double y = d + (b - d) * k;
  if (std::abs(a - x) <= 0.5 && std::abs(b - y) <= 0.5)
    return {a, b, false};
  return {x, y, true};
}

namespace {

std::atomic<std::uint32_t> g_jitter_lines{0};

} // namespace

void warn_unstable_width_at(const std::filesystem::path& path, float p, float q) {
  if (p <= 1 || std::abs(p - q) < 1)
    return;
  // The counter advances before the write is tried, so writes that fail still use up one of the
  // 200 numbered lines.
  const std::uint32_t n = g_jitter_lines.fetch_add(1, std::memory_order_relaxed);
  if (n > 199)
    return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "#%u ancho %.1f -> %.1f\n", n, static_cast<double>(p),
                static_cast<double>(q));
  // The log lies in the shared temporary folder, where a planted link or file is not written;
  // failures are ignored.
  (void)platform::dirs::append_to_private_file(path, buf);
}

void avisar_ancho_inestable(float p, float q) {
  warn_unstable_width_at("/tmp/tavok-input-jitter.log", p, q);
}

} // namespace tavok_widget_text_input::rico
