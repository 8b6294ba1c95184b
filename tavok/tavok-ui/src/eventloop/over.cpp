/*
 * Geometry helpers and diagnostic text for the over-layer stage, as free functions with no shared
 * state. `merge` unions optional boxes. `rectangle` snaps the result outward to a 32-pixel grid
 * and clips it to the frame, and `texture_size` turns that float rectangle into texture
 * dimensions. The remaining functions build log text that describes the crop and compares section
 * hashes and path coordinates before and after.
 */
#include "eventloop/over.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tavok_ui::eventloop::over {

namespace {

// `std::to_chars` without a format gives the shortest text that reads back as the same float; if
// the 32-byte buffer were too small, "?" is returned instead.
std::string compact(float v) {
  char b[32];
  const auto [end, ec] = std::to_chars(b, b + sizeof b, v);
  return ec == std::errc{} ? std::string(b, end) : std::string("?");
}

std::uint32_t saturate(float v) {
  // Zero, negative values and NaN all fail `v > 0`, so they become 0.
  if (!(v > 0))
    return 0;
  // Values at or above the largest u32 clamp to it instead of overflowing the cast; the cast below
  // truncates, so 3.9 gives 3.
  if (v >= 4294967295.0f)
    return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

} // namespace

// Either side missing yields the other unchanged, and both missing yields no box.
std::optional<Region> merge(std::optional<Region> a, std::optional<Region> b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return tavok_compositor::render::capas::union_of(*a, *b);
}

OverBounds rectangle(std::optional<Region> box, std::uint32_t fw, std::uint32_t fh,
                     bool fullscreen) {
  const OverBounds integer{0, 0, static_cast<float>(fw), static_cast<float>(fh), false};
  if (fullscreen || !box)
    return integer;
  // Multiplying by 0.03125 divides by 32. For example, x0 = 45 gives floor(1.40) × 32 = 32, and x1
  // = 70 gives ceil(2.19) × 32 = 96, so the crop spans 32 to 96. The start is clamped at 0 and the
  // end at the frame size.
  const float x0 = std::max(std::floor(box->x0 * 0.03125f) * 32.0f, 0.0f);
  const float y0 = std::max(std::floor(box->y0 * 0.03125f) * 32.0f, 0.0f);
  const float x1 = std::min(std::ceil(box->x1 * 0.03125f) * 32.0f, static_cast<float>(fw));
  const float y1 = std::min(std::ceil(box->y1 * 0.03125f) * 32.0f, static_cast<float>(fh));
  // A box that lies wholly outside the frame snaps to an end at or before its start; it falls back
  // to the whole, unclipped frame.
  if (x1 > x0 && y1 > y0)
    return {x0, y0, x1 - x0, y1 - y0, true};
  return integer;
}

std::pair<std::uint32_t, std::uint32_t> texture_size(float w, float h) {
  // The max with 1 keeps a zero-sized or negative rectangle from asking for a zero-sized texture.
  return {saturate(std::max(w, 1.0f)), saturate(std::max(h, 1.0f))};
}

std::string clip_line(const OverBounds& r, std::uint32_t fw, std::uint32_t fh) {
  char pct[32];
  // The share is computed in double. For example, a 64x32 crop in a 640x480 frame is 2048 / 307200
  // × 100, which prints as "0.7".
  std::snprintf(pct, sizeof pct, "%.1f",
                static_cast<double>(r.w) * r.h / (static_cast<double>(fw) * fh) * 100.0);
  return "[over] recorte " + compact(r.w) + "x" + compact(r.h) + " en (" + compact(r.x0) + "," +
         compact(r.y0) + ") — " + pct + "% del frame " + std::to_string(fw) + "x" +
         std::to_string(fh);
}

// Slots are compared by index, and the names of those whose value differs are joined with commas.
std::string changed_sections(const std::array<std::pair<std::string_view, std::uint64_t>, 6>& after,
                             const std::array<std::uint64_t, 6>& before) {
  std::string s;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i].second == before[i])
      continue;
    if (!s.empty())
      s += ",";
    s += after[i].first;
  }
  return s.empty() ? "nada" : s;
}

std::string changed_coords(const std::vector<float>& before, const std::vector<float>& after) {
  std::string s;
  int count_ = 0;
  const std::size_t n = std::min(before.size(), after.size());
  // Only the overlapping prefix of the two lists is compared, and the scan stops after six
  // differences.
  for (std::size_t i = 0; i < n && count_ < 6; ++i) {
    const float a = before[i], b = after[i];
    // Equal pairs are skipped; a NaN on either side is always reported.
    if (a == b && !std::isnan(a) && !std::isnan(b))
      continue;
    // The differences after the first are separated by a space, for example "[3] 1→2 [7]
    // 0.5→0.25".
    if (count_++ > 0)
      s += " ";
    s += "[" + std::to_string(i) + "] " + compact(a) + "→" + compact(b);
  }
  return s;
}

} // namespace tavok_ui::eventloop::over
