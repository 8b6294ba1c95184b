#pragma once
// Where the pictures of two scenes may differ. The draw objects of both are matched in
// order by their keys; each object left without a partner (added, removed or changed) damages
// the pixels its box covers, before and after. Every other pixel is drawn by the same objects
// in the same order in both scenes, so it keeps its value.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"

namespace tavok_raster {

using platform::geom::PixelBox;

struct DamageLimits {
  // More boxes than this are merged, the pair whose union adds the least area first.
  std::size_t max_boxes = 8;
  // Past this share of the frame's pixels, drawing everything costs no more.
  double max_share = 0.5;
  // Past this many added and removed objects, drawing everything is cheaper than matching.
  std::size_t max_edits = 400;
};

struct Damage {
  // Too much changed to draw in parts; `boxes` is then empty.
  bool everything = false;
  // Disjoint whole-pixel boxes inside the frame; none when nothing changed.
  std::vector<PixelBox> boxes;
  // By object of the new scene, 1 where its box meets the boxes: what a redraw of the boxes
  // replays (a layer's BeginClip and EndClip together). Empty when `boxes` is.
  std::vector<std::uint8_t> redraw;

  [[nodiscard]] std::uint64_t area() const;
};

// A scene's objects and the boxes known for them. Boxes of the new scene's objects that
// match objects of the old are taken from the old scene's cache.
struct SceneObjects {
  const platform::vector::Encoding& encoding;
  std::span<const platform::vector::DrawObject> objects;
  platform::vector::BoundsCache& bounds;
};

[[nodiscard]] Damage damage_between(SceneObjects before, SceneObjects after, std::uint32_t width,
                                    std::uint32_t height, const DamageLimits& limits = {});

// Merges boxes until none overlap or touch and at most `max_boxes` remain.
[[nodiscard]] std::vector<PixelBox> merge_boxes(std::vector<PixelBox> boxes, std::size_t max_boxes);

} // namespace tavok_raster
