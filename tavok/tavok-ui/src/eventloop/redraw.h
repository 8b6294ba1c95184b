// The frame of the main window. A redraw request runs `handle_redraw`; every applied message
// discards the last frame's render cache through `invalidar_render`.
//
// Two roads: the fast path presents the kept scene again when nothing can have changed since
// the last full frame; the full path asks the application for its views, mounts them onto
// last frame's storage, lays them out, paints through the repaint cache, renders, runs the
// GPU passes and the over-layers, presents and keeps the frame as the render cache. The
// steps that call the application (views) are `handle_redraw`; the rest is `build_frame`.
#pragma once

#include "eventloop/helpers.h"
#include "eventloop/perf.h"
#include "eventloop/vigia.h"
#include "runtime_state.h"
#include <tavok_ui/fatal.h>

#include "alloc.h"

#include <tavok_compositor/anim/size_anim.h>
#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/view.h>

namespace tavok_ui::eventloop {
class HandlerContext;
}

namespace tavok_ui::eventloop::redraw {

// The cached main tree goes back to the state, where the next frame's mount re-uses it; the
// cached overlay is released.
inline void invalidar_render(WindowState& state) {
  if (!state.render_cache)
    return;
  RenderCache cache = std::move(*state.render_cache);
  state.render_cache.reset();
  state.mounted = std::move(cache.mounted);
  state.computed_layout = std::move(cache.computed_layout);
}

// The phase marks of one full frame, taken only while statistics are on.
struct Marks {
  using Clock = std::chrono::steady_clock;
  bool active = false;
  Clock::time_point start, view_end, mount_end, layout_end, paint_end;
  double entre_us = 0, acquire_us = 0;
  alloc::Reading a_start, a_view, a_mount, a_layout, a_paint;

  void mark(Clock::time_point& t, alloc::Reading* a = nullptr) {
    if (!active)
      return;
    t = Clock::now();
    if (a)
      *a = alloc::take_reading();
  }
};

// Whether the kept scene may be presented again (besides the surface size, checked inside).
bool fast_path_possible(const WindowState& s, bool long_press_pending);
// Presents the kept scene; false when the full path must run instead.
bool fast_path(WindowState& s, ActiveLoop& loop);
// Acquires a frame under the failure policy; false when this frame is not to be built.
bool acquire_frame(WindowState& s, ActiveLoop& loop);
// The size of the frame being built, or between frames the size the next one will have.
std::pair<std::uint32_t, std::uint32_t> frame_size(const WindowState& s, ActiveLoop& loop);
// Everything after the views: mount, layout, memos, animations, hit tests, paint, render,
// GPU passes, over-layers, present, and the frame kept as the render cache.
void build_frame(WindowState& s, ActiveLoop& loop, tavok_compositor::ViewNode main_view,
                 std::optional<tavok_compositor::ViewNode> overlay,
                 std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                 bool sizes_animating, Instant frame_time, Marks& marks);

// A redraw request of the main window: the fast path when it may run, else a full frame with
// the application's views, then the accessibility tree.
void handle_redraw(HandlerContext& rt, ActiveLoop& loop);

} // namespace tavok_ui::eventloop::redraw
