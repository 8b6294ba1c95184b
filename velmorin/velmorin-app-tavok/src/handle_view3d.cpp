// The 3D view: made by a job the first time it opens, then revoxelised off the event-loop
// thread (a job takes the view's columns with a copy of the world and hands them back by
// message, one job at a time per view), and its camera.
#include <algorithm>

#include "handlers.h"

namespace velmorin_app_tavok::handlers {

void apply(Model& model, Msg::ToggleMode3d&, const Handle& handle) {
  model.mode_3d = !model.mode_3d;
  if (!model.mode_3d)
    return;
  auto& cell = *model.view3d;
  {
    std::lock_guard lock(cell.mutex);
    if (!cell.view) {
      // The first time: the whole world is voxelised by a job, from a copy of it.
      if (!cell.requested) {
        cell.requested = true;
        handle.spawn([world = model.sim.world, palette = model.plan_config.palette,
                      epoch = model.sim.epoch, ticks = model.sim.ticks] {
          return Msg{Msg::View3dReady{
              std::make_shared<view3d::View3d>(view3d::make_view(world, palette)), epoch,
              ticks}};
        });
      }
      return;
    }
  }
  revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::View3dReady& msg, const Handle& handle) {
  if (!msg.view)
    return;
  auto& cell = *model.view3d;
  {
    std::lock_guard lock(cell.mutex);
    if (cell.view)
      return;
    cell.view = std::move(*msg.view);
    // A message after the wait brings the frame that draws the view.
    cell.view->redraw_when_ready = [handle](std::function<void()> wait) {
      handle.spawn([wait = std::move(wait)] {
        wait();
        return Msg{Msg::Noop{}};
      });
    };
  }
  // The world went on while the job ran: only the columns that changed since are rewritten.
  if (model.mode_3d && (msg.epoch != model.sim.epoch || msg.ticks != model.sim.ticks))
    revoxelize_in_job(model, handle);
}

void revoxelize_in_job(Model& model, const Handle& handle) {
  auto lent = view3d::lend_columns(*model.view3d, model.sim.world, model.sim.epoch);
  if (!lent)
    return;
  handle.spawn([columns = std::make_shared<view3d::LentColumns>(std::move(*lent)),
                palette = model.plan_config.palette]() mutable {
    view3d::revoxelize_lent(*columns, palette);
    return Msg{Msg::View3dRevoxelized{std::move(columns)}};
  });
}

void apply(Model& model, Msg::View3dRevoxelized& msg, const Handle& handle) {
  if (!msg.columns)
    return;
  auto& cell = *model.view3d;
  // Columns of a world replaced since the job began, or for a 3D view closed meanwhile, are
  // not shown; the grid and the cache come back all the same, being the view's own.
  const bool current = model.mode_3d && msg.columns->epoch == model.sim.epoch;
  view3d::return_columns(cell, std::move(*msg.columns),
                         current ? view3d::ShowColumns::Yes : view3d::ShowColumns::No);
  bool wanted = false;
  {
    std::lock_guard lock(cell.mutex);
    wanted = std::exchange(cell.revoxelization_pending, false);
  }
  if (model.mode_3d && (wanted || !current))
    revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::Orbit& msg, const Handle&) {
  model.cam_yaw -= 0.008f * msg.dx;
  model.cam_pitch = std::clamp(model.cam_pitch + 0.008f * msg.dy, -1.45f, 1.45f);
}

void apply(Model& model, Msg::Zoom3d& msg, const Handle&) {
  const float factor = std::clamp(1.0f + 0.1f * msg.v, 0.5f, 1.5f);
  model.cam_dist = std::clamp(model.cam_dist * factor, 96.0f, 720.0f);
}

} // namespace velmorin_app_tavok::handlers
