/*
 * Builds the 3D map pane. An inner view paints the voxel view on the GPU, inside the pane's
 * rectangle only, with an orbit camera taken from the model, and turns drags and scrolls into
 * Orbit and Zoom3d messages. An outer flex container lets the pane take the remaining space and
 * clips it.
 */
#include "velmorin_app_tavok/pane_3d.h"

namespace velmorin_app_tavok {

namespace {
using tavok_compositor::DragPhase;
using tavok_compositor::pct;
using tavok_compositor::pt;
using View = tavok_compositor::View<Msg>;
} // namespace

// The camera orbits the origin at the model's yaw, pitch and distance.
tavok_3d::camera::Camera3d camera_3d(const Model& model) {
  return tavok_3d::camera::Camera3d::orbit({0, 0, 0}, model.cam_yaw, model.cam_pitch,
                                           model.cam_dist);
}

View canvas_pane_3d(const Model& model) {
  auto inner =
      View{}
          .width(pct(100))
          .height(pct(100))
          .gpu_paint_with(
              [cell = model.view3d, camera = camera_3d(model)](
                  const platform::gpu::Device& device, const platform::gpu::Queue& queue,
                  platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
                  tavok_compositor::PaintRect rect, std::uint32_t width, std::uint32_t height) {
                // Only the pane's own rectangle: the bars and the side panel stay as painted.
                const auto viewport =
                    view3d::target_rect(rect.x, rect.y, rect.w, rect.h, width, height);
                // Nothing is drawn without a shared cell, or when target_rect gives no viewport.
                if (!cell || !viewport)
                  return;
                // The lock keeps View3dReady from installing a view while this one renders.
                std::lock_guard lock(cell->mutex);
                // The view is still being made off the event loop: the pane stays as it is.
                if (cell->view)
                  cell->view->render(device, queue, encoder, target, width, height, camera,
                                     *viewport);
              })
          .draggable([](DragPhase phase, float dx, float dy) -> std::optional<Msg> {
            // Only Move produces a message; the other drag phases are ignored.
            if (phase != DragPhase::Move)
              return std::nullopt;
            return Msg{Msg::Orbit{dx, dy}};
          })
          .on_scroll([](float, float dy) -> std::optional<Msg> {
            // A purely horizontal scroll does not zoom.
            if (dy == 0.0f)
              return std::nullopt;
            return Msg{Msg::Zoom3d{dy}};
          });
  std::vector<View> children;
  children.push_back(std::move(inner));
  // A zero basis and zero minimum sizes let the pane shrink below its content instead of
  // overflowing the row.
  return View{}
      .flex_grow(1)
      .flex_shrink(1)
      .flex_basis(pt(0))
      .min_width(pt(0))
      .min_height(pt(0))
      .width(tavok_compositor::Dimension::auto_())
      .height(pct(100))
      .clip_children()
      .children(std::move(children));
}

} // namespace velmorin_app_tavok
