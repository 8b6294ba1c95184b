// The 3D view revoxelised off the event-loop thread: a job takes the view's columns with a
// copy of the world and hands them back by message, one job at a time per view.
#include "handlers.h"

namespace velmorin_app_tavok::handlers {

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

} // namespace velmorin_app_tavok::handlers
