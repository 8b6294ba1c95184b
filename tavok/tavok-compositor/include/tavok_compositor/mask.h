#pragma once
// The mask records of a view node: how extra mask images combine, and where mask images go.

#include <cstdint>
#include <optional>

namespace tavok_compositor {

// How an extra mask image combines with the mask drawn so far.
enum class MaskCompose : std::uint8_t { Add = 0, Subtract = 1, Intersect = 2, Exclude = 3 };

// Insets top, right, bottom, left.
struct Insets {
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;
  bool operator==(const Insets&) const = default;
};

struct MaskPlacement {
  std::optional<Insets> layer_clip;  // shrinks the mask layer's clip rectangle
  std::optional<Insets> mask_area;   // shrinks the area the images are sized and placed in
  // Position of the image in the area: kind 0 zero, 1 pixels, 2 percent.
  std::uint32_t position_x_kind = 0;
  float position_x = 0;
  std::uint32_t position_y_kind = 0;
  float position_y = 0;
  // Kind 0, 1, 2: explicit size, width auto, pixels or percent of the area width; 3 natural
  // size; 4 cover; 5 contain. Height kind 1 pixels, 2 percent of the area height, else auto.
  std::uint32_t size_kind = 0;
  float size_width = 0;
  std::uint32_t size_height_kind = 0;
  float size_height = 0;
  bool repeat_x = false;
  bool repeat_y = false;
  bool alpha_mode = false;  // mask by alpha; false: by luminance
};

}  // namespace tavok_compositor
