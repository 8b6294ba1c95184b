#pragma once

// The world canvas as a view node: a leaf that fills its parent and paints a shared plan.

#include <cmath>
#include <memory>
#include <optional>

#include "platform/geom/color.h"
#include "tavok_compositor/view.h"
#include "velmorin_canvas_tavok/painter.h"
#include "velmorin_canvas_tavok/picture.h"

namespace velmorin_canvas_tavok {

// The stretch a plan shown at `zoom` (the map's scale over the plan's, while a zoom's plan is
// on its way) is painted with: only a picture is stretched, on the picture path; 1 otherwise,
// and for a zoom that is not a positive finite number. What a press on the map finds must be
// placed the same way.
[[nodiscard]] inline float painted_stretch(bool has_picture, float zoom) {
  return has_picture && zoom > 0 && std::isfinite(zoom) && map_raster() == MapRaster::Picture
             ? zoom
             : 1.0f;
}

// A node of width and height 100 %, filled with `background` when given. Under
// VELMORIN_RENDER_LEGACY (read at every call) one vector painter draws the whole plan;
// otherwise a GPU painter draws quads and polygons (the plan's picture where the adapter
// rasterises in software and the plan has one, else the triangle batch) and an
// over painter draws sprites and glyphs above them. Each painter holds the plan and the pan.
// A `zoom` other than 1 (the map's scale over the plan's, while a zoom's plan is on its way)
// stretches the picture and the sprites and glyphs about the zoom's fixed point (see
// zoom_about_centre); without a picture nothing is stretched.
template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg>
canvas_view_arc(std::shared_ptr<const RenderPlan> plan, std::shared_ptr<const PlanPicture> picture,
                std::optional<platform::geom::Color> background, float pan_x, float pan_y,
                float zoom = 1) {
  // The triangle batch always draws the plan at its own scale; the sprites stay on it.
  if (!picture || !(zoom > 0) || !std::isfinite(zoom))
    zoom = 1;
  using tavok_compositor::pct;
  auto view = tavok_compositor::View<Msg>{}.width(pct(100)).height(pct(100));
  if (background)
    view = std::move(view).fill(*background);
  if (legacy_path())
    return std::move(view).paint_with([plan, pan_x, pan_y](platform::vector::Scene& scene,
                                                           tavok_text::Typesetter& ts,
                                                           tavok_compositor::PaintRect rect) {
      paint_vector_full(*plan, scene, ts, rect, pan_x, pan_y);
    });
  auto over_plan = plan;
  return std::move(view)
      .gpu_paint_with([plan = std::move(plan), picture = std::move(picture), pan_x, pan_y,
                       zoom](const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                              platform::gpu::CommandEncoder& encoder,
                              const platform::gpu::TextureView& target,
                              tavok_compositor::PaintRect rect, std::uint32_t surface_width,
                              std::uint32_t surface_height) {
        paint_gpu_or_picture(plan, picture, device, queue, encoder, target, rect, surface_width,
                             surface_height, pan_x, pan_y, zoom);
      })
      .paint_over([plan = std::move(over_plan), pan_x, pan_y, zoom](
                      platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                      tavok_compositor::PaintRect rect) {
        // Stretched only over the picture, as the GPU painter stretches nothing else.
        paint_over(*plan, scene, ts, rect, pan_x, pan_y, painted_stretch(true, zoom));
      });
}

// The same without a picture: quads and polygons always through the triangle batch.
template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg>
canvas_view_arc(std::shared_ptr<const RenderPlan> plan,
                std::optional<platform::geom::Color> background, float pan_x, float pan_y) {
  return canvas_view_arc<Msg>(std::move(plan), nullptr, background, pan_x, pan_y);
}

} // namespace velmorin_canvas_tavok
