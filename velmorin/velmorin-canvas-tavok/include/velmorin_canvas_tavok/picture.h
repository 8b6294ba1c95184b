#pragma once

// The plan's quads and polygons drawn on the CPU into one picture, for adapters that
// rasterise in software: there a worker draws the picture once per plan and the painter only
// uploads and composites it, where the triangle batch would hold the UI thread for every
// frame. The picture matches the batch: 4 samples a pixel, the same depth order and
// quantised colours, blended per sample and averaged.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "velmorin_canvas_tavok/painter.h"

namespace velmorin_canvas_tavok {

// A rectangle of whole pixels in the node's coordinates (the target's pixels).
struct PictureArea {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool operator==(const PictureArea&) const = default;
};

struct PlanPicture {
  PictureArea area;  // where it lies for `offset`
  PlanOffset offset; // the plan offset it was drawn with
  // Premultiplied RGBA, rows top first, area.width × area.height pixels; transparent where
  // the plan draws nothing.
  std::vector<std::uint8_t> rgba;
};

// Draws the quads and polygons of `plan`, moved by `offset`, that meet `area`, into the
// pixels of `storage` (overwritten whole). Rows are drawn in bands by a pool of worker
// threads kept for the process; the caller waits.
[[nodiscard]] PlanPicture draw_plan_picture(const RenderPlan& plan, PlanOffset offset,
                                            PictureArea area, PlanPicture storage = {});

// Pixels drawn around the node's rectangle, so that a pan within them needs no new picture.
inline constexpr std::int32_t kPictureMargin = 160;

// The area a picture for a node at `rect` should cover: the rectangle grown by the margin
// on every side, limited to the plan's bounds moved by `offset` (nothing is drawn outside
// them); empty when they miss each other.
[[nodiscard]] PictureArea picture_area(const RenderPlan& plan, PlanOffset offset, CanvasRect rect);

// The picture of `plan` for a node at `rect` panned by (pan_x, pan_y): drawn at the plan
// offset the painter uses there, over the picture_area of it.
[[nodiscard]] PlanPicture draw_pane_picture(const RenderPlan& plan, CanvasRect rect, float pan_x,
                                            float pan_y, PlanPicture storage = {});

// Where the picture lies when the plan is painted at `offset` instead: moved by the
// difference, rounded to whole pixels.
[[nodiscard]] PictureArea placed_area(const PlanPicture& picture, PlanOffset offset);

// True when the picture, painted at `offset`, leaves no part of `rect` that the plan could
// draw on undrawn.
[[nodiscard]] bool picture_covers(const PlanPicture& picture, const RenderPlan& plan,
                                  PlanOffset offset, CanvasRect rect);

// Which path paints quads and polygons: the picture drawn on a worker (software adapters)
// or the triangle batch (hardware adapters). VELMORIN_MAP_RASTER=cpu or =gpu forces one;
// otherwise the kind of the adapter the painter last saw decides, and before any the picture
// path is taken (so the first plan of a software adapter already has its picture).
enum class MapRaster : std::uint8_t { Picture, Batch };
[[nodiscard]] MapRaster map_raster();
// The choice for a device of this kind, the environment first.
[[nodiscard]] MapRaster map_raster_for(platform::gpu::DeviceType type);

} // namespace velmorin_canvas_tavok
