/*
 * Drives one secondary window's life, drawing and pointer input on the main window's GPU context.
 * create opens the platform window and, when both a native handle and main-window graphics exist,
 * a surface. paint builds the view afresh: it acquires a frame, mounts and lays out, hit-tests at
 * the stored cursor, paints, renders and presents. It then keeps the mounted nodes and layout as
 * last_frame. The input functions hit-test that last_frame rather than the current view, and they
 * return a Reaction for the caller to apply. A device loss seen in paint is passed to the main
 * window through principal.device_lost, and rebuild_surface follows that rebuild.
 */
#include "eventloop/secondary.h"

#include "eventloop/hits.h"
#include "eventloop/lay_out.h"
#include "eventloop/press.h"
#include "graphics_impl.h"

#include "switches.h"

#include <tavok_compositor/render/capas.h>
#include <tavok_compositor/render/hit.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/pintado.h>
#include <tavok_hal/aviso.h>
#include <tavok_hal/test_hooks.h>

namespace tavok_ui::eventloop::secondary {

// Defined here so the header only forward-declares it; the deleter below is defined where the type
// is complete.
struct SecondarySurface {
  tavok_hal::WindowSurface surface;
};

void DeleteSecondarySurface::operator()(SecondarySurface* s) const noexcept {
  delete s;
}

namespace {

namespace hit = tavok_compositor::render::hit;
using tavok_compositor::AnyMsg;

// Turns a hit-test index into a node of the last frame. It gives null when there was no hit, no
// frame yet, or an index past the node list, so callers test a single pointer.
const tavok_compositor::MountedNode* node_at(const SecondaryState& s,
                                             std::optional<std::size_t> i) {
  if (!i || !s.last_frame || *i >= s.last_frame->mounted.nodes.size())
    return nullptr;
  return &s.last_frame->mounted.nodes[*i];
}

// Empty messages are dropped, so a handler that returns nothing adds no entry to the Reaction.
void add(Reaction& r, AnyMsg m) {
  if (m)
    r.messages.push_back(std::move(m));
}

} // namespace

std::optional<SecondaryState> create(ActiveLoop& loop, const WindowState& principal,
                                     const std::string& title, std::uint64_t id,
                                     std::uint32_t width, std::uint32_t height) {
  auto window = loop.create_window(title, width, height);
  if (!window) {
    tavok_hal::aviso::escribir("open_window: no pude crear la ventana: ", window.error());
    return std::nullopt;
  }
  SecondaryState s;
  // Without a native handle or main-window graphics the state has no surface. paint then lays out
  // at the loop's physical size and presents nothing.
  if (window->native && principal.graphics) {
    auto surface = tavok_hal::WindowSurface::create(principal.graphics->hal, window->native);
    if (!surface) {
      // Dropping the window releases it.
      tavok_hal::aviso::escribir("open_window: no pude crear la surface: ",
                                 surface.error().display());
      return std::nullopt;
    }
    s.surface.reset(new SecondarySurface{std::move(*surface)});
  }
  loop.request_redraw(window->id);
  loop.show(window->id);
  s.id = id;
  s.window = std::move(*window);
  // Each secondary window has its own text engine and layout tree; paint clears the tree on every
  // frame.
  s.typesetter = std::make_unique<tavok_text::Typesetter>();
  s.layout = std::make_unique<tavok_compositor::LayoutTree>();
  return s;
}

void rebuild_surface(SecondaryState& s, WindowState& principal, ActiveLoop& loop) {
  if (!s.surface || !principal.graphics)
    return;
  auto& g = *principal.graphics;
  // A scripted entry answers first: an error fails this rebuild, an empty one lets it run.
  std::optional<tavok_hal::HalError> scripted;
  // Scripted entries live on the shared Graphics and are consumed one per rebuild across all
  // secondary windows, so the order of the rebuilds decides which window gets which entry.
  if (!g.secondary_surface_scripted.empty()) {
    scripted = g.secondary_surface_scripted.front();
    g.secondary_surface_scripted.pop_front();
  }
  auto surface =
      scripted
          ? std::expected<tavok_hal::WindowSurface, tavok_hal::HalError>(std::unexpect, *scripted)
          : tavok_hal::WindowSurface::create(g.hal, s.window.native);
  // On failure the old surface stays: a later rebuild may replace it yet.
  if (!surface) {
    tavok_hal::aviso::escribir(
        "tavok-ui: no se pudo rehacer la surface de una ventana secundaria tras DeviceLost: ",
        surface.error().display());
    return;
  }
  s.surface.reset(new SecondarySurface{std::move(*surface)});
  // The cached nodes and layout came from the old surface's frame. Until the requested redraw
  // paints again, hit tests on this window find nothing.
  s.last_frame.reset();
  loop.request_redraw(s.window.id);
}

void resize(SecondaryState& s, std::uint32_t width, std::uint32_t height) {
  if (s.surface)
    s.surface->surface.resize(width, height);
}

void paint(SecondaryState& s, WindowState& principal, ActiveLoop& loop,
           tavok_compositor::ViewNode view) {
  namespace montaje = tavok_compositor::render::montaje;
  std::optional<tavok_hal::Frame> frame;
  std::pair<std::uint32_t, std::uint32_t> size;
  Graphics* g = principal.graphics.get();
  if (s.surface && g) {
    auto f = s.surface->surface.acquire();
    // Occluded returns without scheduling anything. DeviceLost queues redraws for both windows and
    // flags the main one. Any other error reconfigures at the surface's current configured size
    // (800x600 stays 800x600) and retries on the next redraw.
    if (!f) {
      using K = tavok_hal::SurfaceError::Kind;
      switch (f.error().kind) {
      case K::Occluded:
        return;
      case K::DeviceLost:
        loop.request_redraw(s.window.id);
        principal.device_lost = true;
        loop.request_redraw(principal.window.id);
        return;
      default: {
        const auto& c = s.surface->surface.configuration();
        s.surface->surface.resize(c.width, c.height);
        loop.request_redraw(s.window.id);
        return;
      }
      }
    }
    frame = std::move(*f);
    size = {frame->width, frame->height};
  } else {
    size = loop.physical_size(s.window.id);
  }

  // Nothing from the previous frame is reused: the tree is cleared, and the view is mounted and
  // laid out from scratch on every paint.
  s.layout->clear();
  SecRenderCache built;
  built.mounted = montaje::mount(*s.layout, std::move(view));
  built.layout =
      lay_out(*s.layout, built.mounted, *s.typesetter, size, std::nullopt, "layout secundario");

  const auto& nodes = built.mounted.nodes;
  const float cx = static_cast<float>(s.cursor_x), cy = static_cast<float>(s.cursor_y);
  // Hover is recomputed at the stored cursor, because the new layout may have moved nodes under a
  // cursor that has not moved.
  s.hover = hit::hit_test_hover(nodes, built.layout, cx, cy);
  hit::NodeIndex target;
  // A drop target is only looked up while a drag that has a clave is under way; otherwise target
  // keeps its default.
  if (s.drag && s.drag->clave)
    target = hit::hit_test_drop(nodes, built.layout, cx, cy);

  s.scene.reset();
  platform::geom::Affine identity;
  tavok_compositor::render::pintado::paint_range(s.scene, nodes, built.layout, *s.typesetter,
                                                 s.hover, target, 0, nodes.size(), identity);
  if (frame) {
    const platform::geom::Color black{0, 0, 0, 1};
    // A render error is only reported: the frame is still presented and last_frame is still
    // stored.
    if (auto r = g->renderer->render_to_view(g->hal, s.scene, frame->target_view, size.first,
                                             size.second, black);
        !r)
      tavok_hal::aviso::escribir("render secundario error: ", r.error().display());
    auto encoder = g->hal.device.create_command_encoder({"tavok-ui-sec-gpu"});
    // The GPU layer pass records into its own encoder after the vector render, and that encoder is
    // submitted only when paint_gpu returns true.
    if (tavok_compositor::render::capas::paint_gpu(nodes, built.layout, g->hal.device, g->hal.queue,
                                                   encoder, frame->target_view, size.first,
                                                   size.second))
      g->hal.queue.submit(encoder.finish());
    if (notify_present_active())
      loop.before_present(s.window.id);
    s.surface->surface.present(std::move(*frame), g->hal);
  }
  // Stored even when no frame was acquired, so a window without a surface still answers hit tests.
  s.last_frame = std::move(built);
}

// When no drag is active, it updates hover and looks for a pointer-move handler; during a drag it
// advances the drag by the delta from its last point. A drag message wins over a motion message.
// With neither, a render is asked for when hover changed or a drag is active. For example, with
// the last point at (10,10), a move to (13,10) gives dx=3, dy=0 and runs move_drag. A repeat at
// (13,10) gives 0,0: there is no drag message, but render is still true.
Reaction cursor_moved(SecondaryState& s, double x, double y, Instant now) {
  Reaction r;
  s.cursor_x = x;
  s.cursor_y = y;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  bool hover_changed = false;
  bool drag_moved = false;
  AnyMsg from_drag, from_motion;
  const tavok_compositor::MountedNode* move_target = nullptr;
  tavok_layout::Rect target_rect;

  if (!s.drag) {
    if (s.last_frame) {
      const auto& f = *s.last_frame;
      const auto h = hit::hit_test_hover(f.mounted.nodes, f.layout, fx, fy);
      if (h != s.hover) {
        s.hover = h;
        hover_changed = true;
      }
      const auto m = hit::hit_test_pointer_move(f.mounted.nodes, f.layout, fx, fy);
      // Only a node that has an on_pointer_move handler and a laid-out rect becomes the target.
      if (const auto* n = node_at(s, m); n && n->rare_or_default().on_pointer_move) {
        if (const auto rc = f.layout.get(n->node_id)) {
          move_target = n;
          target_rect = *rc;
        }
      }
    }
  } else {
    auto& d = *s.drag;
    const float dx = static_cast<float>(x - d.ultima.x), dy = static_cast<float>(y - d.ultima.y);
    d.ultima = {x, y};
    drag_moved = true;
    if (dx != 0 || dy != 0)
      from_drag = move_drag(d, dx, dy, now);
  }
  // The handler gets the cursor relative to the node's rect, plus the rect's size. A rect at
  // (100,50) with the cursor at (130,60) passes (30,10).
  if (move_target)
    from_motion = (*move_target->rare_or_default().on_pointer_move)(
        fx - target_rect.x, fy - target_rect.y, target_rect.w, target_rect.h);
  if (from_drag) {
    add(r, std::move(from_drag));
    r.render = true;
  } else if (from_motion) {
    add(r, std::move(from_motion));
    r.render = true;
  } else {
    r.render = hover_changed || drag_moved;
  }
  return r;
}

Reaction left_button(SecondaryState& s, bool pressed, Instant now) {
  Reaction r;
  const float fx = static_cast<float>(s.cursor_x), fy = static_cast<float>(s.cursor_y);
  if (pressed) {
    if (!s.last_frame)
      return r;
    const auto c = hits::lookup_click_hit({&s.last_frame->mounted, &s.last_frame->layout}, fx, fy);
    if (!c)
      return r;
    // The immediate message from decide is queued at once. A drag that decide starts is stored,
    // and a render is asked for.
    auto out = press::decide(*c, {s.cursor_x, s.cursor_y}, {.clicks_wait = false});
    add(r, std::move(out.now));
    if (out.drag) {
      s.drag = std::move(out.drag);
      r.render = true;
    }
    return r;
  }
  if (!s.drag)
    return r;
  // The drag is moved out and cleared before any handler runs, so s.drag is empty whatever those
  // handlers return.
  const DragState d = std::move(*s.drag);
  s.drag.reset();
  if (d.clave && s.last_frame) {
    const auto& f = *s.last_frame;
    if (const auto* t = node_at(s, hit::hit_test_drop(f.mounted.nodes, f.layout, fx, fy));
        t && t->rare_or_default().on_drop)
      add(r, (*t->rare_or_default().on_drop)(d.carga));
  }
  add(r, drag_end(d, now, true));
  r.render = true;
  return r;
}

// The wheel is converted to line deltas and offered to the scroll chain under the stored cursor in
// the last frame. With no frame there are no messages.
std::vector<AnyMsg> wheel(const SecondaryState& s, const ev::Wheel& e) {
  if (!s.last_frame)
    return {};
  const auto [dx, dy] = gestures::wheel_lines(e);
  const auto& f = *s.last_frame;
  const float fx = static_cast<float>(s.cursor_x), fy = static_cast<float>(s.cursor_y);
  const auto chain = hit::hit_test_scroll_chain(f.mounted.nodes, f.layout, fx, fy);
  return hit::consume_scroll_chain(f.mounted.nodes, chain, dx, dy);
}

namespace test_hooks {

std::expected<platform::gpu::Image, std::string> read_frame(SecondaryState& s,
                                                            const WindowState& principal) {
  // Fails with a message when the window has no surface or the main window has no graphics;
  // otherwise it reads back the surface's target texture.
  if (!s.surface || !principal.graphics)
    return std::unexpected(std::string("sin superficie"));
  const auto& hal = principal.graphics->hal;
  return platform::gpu::read_texture(hal.device, hal.queue,
                                     tavok_hal::test_hooks::target_texture(s.surface->surface));
}

} // namespace test_hooks

} // namespace tavok_ui::eventloop::secondary
