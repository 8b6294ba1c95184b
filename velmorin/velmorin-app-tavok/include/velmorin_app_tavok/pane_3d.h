#pragma once
// The 3D pane: the voxel world seen from the orbit camera, in place of the 2D canvas.
#include "tavok_3d/camera.h"
#include "tavok_compositor/view.h"
#include "velmorin_app_tavok/model.h"

namespace velmorin_app_tavok {

// The orbit camera of the model's yaw, pitch and distance around the grid's centre.
[[nodiscard]] tavok_3d::camera::Camera3d camera_3d(const Model& model);

// A flexible, clipping box whose GPU painter ray-marches the shared 3D view into the box's
// own rectangle; a drag orbits the camera and the wheel zooms it.
[[nodiscard]] tavok_compositor::View<Msg> canvas_pane_3d(const Model& model);

} // namespace velmorin_app_tavok
