/*
 * Renders a PhaseMatrix as text in two forms: a long-format CSV with one line per grid cell, and
 * an ASCII heat map that draws each cell's mean as a character from a ten-step ramp. Both rebuild
 * grid coordinates from each axis's min, max and step count with axis_value, and format numbers
 * with fixed(), which prints non-finite values as words. The heat map scales cells by the matrix's
 * min and max fields and reports max_std, so recompute_range must have set those first.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

// ramp_char indexes positions 0 to 9 of this string, so it must keep exactly ten characters.
constexpr std::string_view kRamp = " .:-=+*#%@";

// Fixed-point text with the given decimals; non-numbers as "NaN", "inf", "-inf".
std::string fixed(float value, int decimals) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "inf" : "-inf";
  char buffer[64];
  // With the decimals used here (at most 6), even the largest float in fixed notation stays well
  // under 64 bytes.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  return buffer;
}

std::string padded_left(std::string text, std::size_t width) {
  // Shorter text gets leading spaces so it is right-aligned; longer text is returned whole rather
  // than cut.
  if (text.size() < width)
    text.insert(0, width - text.size(), ' ');
  return text;
}

// Grid coordinate i of an axis: the lower end when the axis has a single point.
float axis_value(float lo, float hi, std::uint32_t steps, std::size_t i) {
  if (steps <= 1)
    return lo;
  // Example: lo 0, hi 1, steps 5, i 2 gives 2/4 * 1 = 0.5; the guard above keeps a single-point
  // axis from dividing by zero.
  return lo + static_cast<float>(i) / static_cast<float>(steps - 1) * (hi - lo);
}

// Two equal ramp characters for a mean; a non-number is blank.
char ramp_char(float mean, float lo, float hi) {
  if (std::isnan(mean))
    return kRamp[0];
  // The 1e-9 floor stops a flat or inverted range from dividing by zero; infinite bounds can still
  // yield NaN, which clamp passes through, hence the second check.
  const float v = std::clamp((mean - lo) / std::max(hi - lo, 1e-9f), 0.0f, 1.0f);
  if (std::isnan(v))
    return kRamp[0];
  // v * 9 is rounded to an index from 0 to 9; for example, a mean of 0.5 in [0, 1] gives 4.5,
  // which rounds to 5.
  return kRamp[static_cast<std::size_t>(std::round(v * 9.0f))];
}

} // namespace

std::string PhaseMatrix::to_csv_long() const {
  // Rows follow with y in the outer loop, so y stays constant across each run of x_steps lines.
  std::string out = x_param + "_x," + y_param + "_y," + order_label + ",std\n";
  for (std::size_t iy = 0; iy < mean.size(); ++iy) {
    const float y = axis_value(y_min, y_max, y_steps, iy);
    for (std::size_t ix = 0; ix < mean[iy].size(); ++ix) {
      const float x = axis_value(x_min, x_max, x_steps, ix);
      // std is read at the same indices as mean, so both need the same shape.
      out += fixed(x, 6) + ',' + fixed(y, 6) + ',' + fixed(mean[iy][ix], 6) + ',' +
             fixed(std[iy][ix], 6) + '\n';
    }
  }
  return out;
}

std::string PhaseMatrix::to_ascii() const {
  std::string out = "\n";
  out += "  DIAGRAMA DE FASES · orden = " + order_label + " · [" + fixed(min, 4) + " … " +
         fixed(max, 4) + "]\n";
  out += "  y = " + y_param + "  (arriba = " + fixed(y_max, 3) + ")\n";
  out += "  x = " + x_param + "  (derecha = " + fixed(x_max, 3) + ")\n";
  out += "\n";
  // Rows are printed from last to first so that y_max is at the top; `row-- > 0` tests before
  // decrementing, so an empty matrix prints no rows.
  for (std::size_t row = mean.size(); row-- > 0;) {
    out += "  " + padded_left(fixed(axis_value(y_min, y_max, y_steps, row), 3), 7) + " │";
    for (float v : mean[row])
      out.append(2, ramp_char(v, min, max));
    out += '\n';
  }
  // Ten spaces match the width of a row prefix (two spaces, the 7-wide label, one space), so the
  // corner sits under the │.
  out += "          └";
  for (std::uint32_t i = 0; i < 2 * x_steps; ++i)
    out += "─";
  out += '\n';
  const std::string left = fixed(x_min, 3);
  // Example: x_steps 20 and left "0.000" give gap 40 - 5 - 7 = 28, so a 7-character x_max label
  // ends on the last axis column; narrow grids clamp the gap to 0.
  const long gap = 2 * static_cast<long>(x_steps) - static_cast<long>(left.size()) - 7;
  out += std::string(11, ' ') + left + std::string(gap > 0 ? gap : 0, ' ') + fixed(x_max, 3) + '\n';
  out += "\n";
  out += "  rampa baja→alta: `" + std::string(kRamp) + "`\n";
  // With a single replica every cell's deviation is zero, so the line is left out.
  if (reps > 1) {
    out += "  ensemble: " + std::to_string(reps) + " reps/celda · σ máx = " + fixed(max_std, 4) +
           " (alto = frontera crítica / ruido)\n";
  }
  out += "\n";
  return out;
}

} // namespace velmorin_sim::phase
