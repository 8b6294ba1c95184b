#pragma once

// Painting a render plan inside a node's rectangle. Two paths: the GPU path puts quads and
// polygons into the immediate triangle batch (culled against the rectangle) and leaves the
// sprites and glyphs to the vector scene's over layer; the vector-only path draws all of it
// as vector paths. Both merge quads and polygons by depth (a quad first on equal depths) and
// quantise every colour to 8 bits per channel.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/geom/color.h"
#include "platform/gpu/gpu.h"
#include "platform/vector/scene.h"
#include "tavok_compositor/callbacks.h"
#include "tavok_raster/gpu.h"
#include "tavok_text/typesetter.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_canvas_tavok {

using velmorin_render_plan::RenderPlan;
using velmorin_render_plan::Rgba;

// A node's laid-out rectangle, logical pixels of the window.
using CanvasRect = tavok_compositor::PaintRect;

// Translation from plan space into the node: the centre of the plan's bounds on the centre
// of the rectangle, moved by the pan. Computed in f32.
struct PlanOffset {
  float x = 0, y = 0;
  bool operator==(const PlanOffset&) const = default;
};
[[nodiscard]] PlanOffset plan_offset(const RenderPlan& plan, CanvasRect rect, float pan_x,
                                     float pan_y);

// 8 bits per channel: above 1 gives 255, otherwise clamp below at 0, scale by 255 and round
// half away from zero.
[[nodiscard]] std::array<std::uint8_t, 4> quantize(const Rgba& c);
// The quantised colour as v / 255 per channel, for the vector scene.
[[nodiscard]] platform::geom::Color scene_color(const Rgba& c);
// The quantised colour as v × 0.003921569 per channel, for the triangle batch.
[[nodiscard]] platform::geom::Color vertex_color(const Rgba& c);

// True exactly when VELMORIN_RENDER_LEGACY is present in the environment, empty included.
// Read on every call.
[[nodiscard]] bool legacy_path();

// Appends two triangles per visible quad and a fan of two per visible polygon, in depth
// order. Items whose box misses the rectangle (inclusive) are skipped.
void emit_geometry_tris(const RenderPlan& plan, CanvasRect rect, tavok_raster::gpu::GpuBatch& batch,
                        float pan_x, float pan_y);

// The whole plan as vector paths: quads and polygons merged by depth, then the sprites,
// then the glyphs. Nothing is culled. An empty plan paints nothing.
void paint_vector_full(const RenderPlan& plan, platform::vector::Scene& scene,
                       tavok_text::Typesetter& ts, CanvasRect rect, float pan_x, float pan_y);

// Every sprite primitive in list order (fills of fewer than 3 points and strokes of fewer
// than 2 draw nothing), moved by the offset.
void paint_sprites(const RenderPlan& plan, platform::vector::Scene& scene, double ox, double oy);

// Every glyph in list order as a one-character text block at its top-left corner.
void paint_glyphs(const RenderPlan& plan, platform::vector::Scene& scene,
                  tavok_text::Typesetter& ts, double ox, double oy);

// The batch pipelines for the device (the frame's Rgba8Unorm target), shared with whoever
// holds them (the runtime drawing with the device does) and made again for a new device, so
// a device rebuilt after a loss never gets pipelines of the lost one.
[[nodiscard]] std::shared_ptr<const tavok_raster::gpu::GpuPipelines>
pipelines_for(const platform::gpu::Device& device);

// The GPU painter's work: nothing without quads and polygons; otherwise the triangles of
// the plan into a new batch clipped to the node's rectangle (so they never cover the
// neighbouring panels), flushed onto the target keeping its content.
void paint_gpu(const RenderPlan& plan, const platform::gpu::Device& device,
               const platform::gpu::Queue& queue, platform::gpu::CommandEncoder& encoder,
               const platform::gpu::TextureView& target, CanvasRect rect,
               std::uint32_t surface_width, std::uint32_t surface_height, float pan_x, float pan_y);

struct PlanPicture;

// A plan shown at `zoom` times the scale it was built for (a zoom whose plan has not landed
// yet) is stretched about the zoom's fixed point: the centre of the plan's bounds, which the
// plan offset puts on the centre of the node moved by the pan. The map's projection is linear
// in its scale, so this is where the new plan will draw, only softer.
[[nodiscard]] platform::geom::Affine zoom_about_centre(CanvasRect rect, float pan_x, float pan_y,
                                                       float zoom);

// The plan's picture composited into the node instead of its triangles (stretched by `zoom`,
// see zoom_about_centre); false (nothing recorded) without a picture. Where a pan has gone
// past the picture's margin the node shows its background until the plan job's next picture,
// which the pan asks for at once: the triangles would hold the UI thread far longer than that.
bool paint_picture(const std::shared_ptr<const PlanPicture>& picture, const RenderPlan& plan,
                   const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                   platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
                   CanvasRect rect, std::uint32_t surface_width, std::uint32_t surface_height,
                   float pan_x, float pan_y, float zoom = 1);

// The GPU painter: on the picture path (see map_raster) the picture when the plan has one,
// stretched by `zoom`, otherwise the triangle batch (which never stretches).
void paint_gpu_or_picture(const std::shared_ptr<const RenderPlan>& plan,
                          const std::shared_ptr<const PlanPicture>& picture,
                          const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                          platform::gpu::CommandEncoder& encoder,
                          const platform::gpu::TextureView& target, CanvasRect rect,
                          std::uint32_t surface_width, std::uint32_t surface_height, float pan_x,
                          float pan_y, float zoom = 1);

// The over painter's work: sprites, then glyphs, at the plan offset, stretched by `zoom` as
// the picture beneath them is.
void paint_over(const RenderPlan& plan, platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                CanvasRect rect, float pan_x, float pan_y, float zoom = 1);

} // namespace velmorin_canvas_tavok
