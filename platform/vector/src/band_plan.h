#pragma once
// How an image is cut into bands for drawing on several threads: the rows of each band,
// whether a scene comes out the same in bands, and how far each of its steps reaches.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "draw_walk.h"
#include "platform/geom/pixel_box.h"
#include "platform/geom/shapes.h"

namespace platform::vector::detail {

// A band's rows [top, bottom) in the image's pixels.
struct BandRows {
  std::uint32_t top = 0, bottom = 0;
};

// The bands an image of `height` rows is drawn in, of about equal rows; one when it has few.
[[nodiscard]] std::vector<BandRows> bands_of(std::uint32_t height, std::size_t most_bands);
// Whether a band meets one of the boxes (every band does when there are none).
[[nodiscard]] bool band_meets(BandRows rows, std::span<const geom::PixelBox> boxes);

// Whether a drawn step's pixels may depend on the rows it is drawn in.
[[nodiscard]] bool band_sensitive(const DrawStep& step, const Encoding& encoding);

// By draw-tag index, the device box of the pixels each step of a replay may change; a layer's
// (on its BeginClip) is its clip's, cut to what it holds where an empty one changes nothing.
// Steps left out of a redraw (unmarked in a non-empty `redraw`) change nothing.
[[nodiscard]] std::vector<geom::Rect> layers_reach(const Encoding& encoding,
                                                   std::span<const std::uint8_t> redraw);

// The scale a blurred rectangle's mask is made at: device resolution, within limits.
[[nodiscard]] double shadow_mask_scale(const geom::Affine& t, const geom::Rect& bounds);

} // namespace platform::vector::detail
