// The over-layer stage's geometry and diagnostics: content that must lie above what GPU
// painters draw is painted into a small scene over a crop snapped to a 32-pixel grid,
// rendered into a cached scratch texture and composited after the painters.
#pragma once

#include <tavok_compositor/render/capas.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_ui::eventloop::over {

using tavok_compositor::render::capas::Region;

// The over rectangle in frame pixels; `recortado` when it is a crop of the frame.
struct OverBounds {
  float x0 = 0, y0 = 0, w = 0, h = 0;
  bool clipped = false;
  bool operator==(const OverBounds&) const = default;
};

// The union of two boxes; a coordinate that is not a number gives way to the other side's.
std::optional<Region> merge(std::optional<Region> a, std::optional<Region> b);
// The box snapped outward to 32 pixels and clipped to the frame; the whole frame without a
// box, with `fullscreen`, or when the snapped box is empty.
OverBounds rectangle(std::optional<Region> box, std::uint32_t fw, std::uint32_t fh,
                     bool fullscreen);
// The scratch texture's size: at least 1, truncated and saturated to u32.
std::pair<std::uint32_t, std::uint32_t> texture_size(float w, float h);

// "[over] recorte …" for a cropped rectangle.
std::string clip_line(const OverBounds& r, std::uint32_t fw, std::uint32_t fh);
// The changed sections ("nada" when none) and the first six differing path coordinates.
std::string changed_sections(const std::array<std::pair<std::string_view, std::uint64_t>, 6>& after,
                             const std::array<std::uint64_t, 6>& before);
std::string changed_coords(const std::vector<float>& before, const std::vector<float>& after);

} // namespace tavok_ui::eventloop::over
