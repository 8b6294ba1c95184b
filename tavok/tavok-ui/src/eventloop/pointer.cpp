// Sections: shared steps · selection · left press · cursor moved · left release · right and
// middle buttons · focus loss.
#include "eventloop/pointer.h"

#include "eventloop/gestures.h"
#include "eventloop/helpers.h"
#include "eventloop/hits.h"
#include "eventloop/press.h"
#include "eventloop/redraw.h"
#include "eventloop/selection.h"

#include <tavok_ui/notice.h>
#include <tavok_ui/selection.h>

#include <tavok_compositor/render/hit.h>

#include <string>

namespace tavok_ui::eventloop::input {

namespace hit = tavok_compositor::render::hit;
using tavok_compositor::AnyMsg;

// ---------------------------------------------------------------- shared steps

// The render cache, rebuilt from the views when a message discarded it.
RenderCache& build_hit_cache(HandlerContext& rt, ActiveLoop& loop) {
  auto& s = *rt.state;
  if (s.render_cache)
    return *s.render_cache;
  const auto [w, h] = redraw::frame_size(s, loop);
  auto view = helpers::resolve_layout_builders(rt, static_cast<float>(w), static_cast<float>(h),
                                               *s.typesetter);
  std::optional<tavok_compositor::ViewNode> overlay = rt.timed_view_overlay();
  std::vector<tavok_compositor::render::memo::MemoBuilder> memos;
  tavok_compositor::render::memo::take_memo_builders(view, memos);
  hits::fill_hit_cache(s, std::move(view), std::move(overlay), std::move(memos), {w, h},
                       static_cast<float>(s.cursor_x), static_cast<float>(s.cursor_y));
  return *s.render_cache;
}

// Applies a handler's message, if it gave one.
void dispatch(HandlerContext& rt, ActiveLoop& loop, const AnyMsg& m, std::source_location where) {
  rt.apply(loop, m, where);
}

// The mounted tree is discarded so the next frame paints what changed (a focus, a ripple, a
// selection, a hover), and a frame is asked for.
void invalidate(HandlerContext& rt, ActiveLoop& loop) {
  redraw::invalidar_render(*rt.state);
  loop.request_redraw(rt.state->window.id);
}

namespace {

// A node's gesture: its message when it has one, else its handler at the pointer.
GestureResolved gesture_of(const AnyMsg& message, const tavok_compositor::PointHandler& f,
                           const hits::Hit& h, float px, float py) {
  if (message)
    return {message};
  return {f, h.lx(px), h.ly(py), h.w(), h.h()};
}

gestures::Point pointer(const WindowState& s) {
  return {s.cursor_x, s.cursor_y};
}

// Sets the platform cursor from the code of the node under the pointer (default without one).
void cursor_under_pointer(WindowState& s, ActiveLoop& loop) {
  std::uint8_t code = tavok_compositor::cursor::kDefault;
  if (s.render_cache) {
    const auto tree = hits::from_click(*s.render_cache);
    code = hit::hit_test_cursor(tree.mounted->nodes, *tree.layout, static_cast<float>(s.cursor_x),
                                static_cast<float>(s.cursor_y))
               .value_or(tavok_compositor::cursor::kDefault);
  }
  loop.set_cursor(s.window.id, code);
}

// Takes the drag out of the state, its cursor included.
std::optional<DragState> take_drag(WindowState& s, ActiveLoop& loop) {
  auto d = std::exchange(s.drag, std::nullopt);
  if (s.pointer.drag_cursor) {
    s.pointer.drag_cursor.reset();
    cursor_under_pointer(s, loop);
  }
  return d;
}

// ---------------------------------------------------------------- selection

// A press on selectable text starts a selection there; a press elsewhere clears one.
// True when something changed that the frame paints.
bool selection_start(HandlerContext& rt, float px, float py) {
  auto& s = *rt.state;
  if (s.render_cache) {
    const auto tree = hits::from_click(*s.render_cache);
    const auto i = hit::hit_test_pred(tree.mounted->nodes, *tree.layout, px, py,
                                      [&](const tavok_compositor::MountedNode& n) {
                                        return selection::is_selectable(n, *tree.layout);
                                      });
    if (auto h = hits::hit_of(tree, i)) {
      const std::size_t c = selection::nearest_cursor(*s.typesetter, *h->node->text, h->w(), h->h(),
                                                      h->lx(px), h->ly(py));
      s.selection = Selection{c, c, *h->raro().selectable, true};
      publicar_seleccion(std::nullopt);
      return true;
    }
  }
  if (!s.selection)
    return false;
  s.selection.reset();
  publicar_seleccion(std::nullopt);
  return true;
}

// Extends a dragging selection to the pointer, also past the node's edges. Moves queued
// before the next frame still extend it: the tree is rebuilt when a repaint discarded it.
bool selection_drag(HandlerContext& rt, ActiveLoop& loop, float px, float py) {
  auto& s = *rt.state;
  if (!s.selection || !s.selection->arrastrando)
    return false;
  const auto node = selection::selectable_by_key(build_hit_cache(rt, loop), s.selection->clave);
  if (!node)
    return false;
  s.selection->foco = selection::nearest_cursor(*s.typesetter, *node->text, node->rect.w,
                                                node->rect.h, px - node->rect.x, py - node->rect.y);
  publicar_seleccion(selection::texto_de_seleccion(*s.render_cache, *s.selection));
  return true;
}

} // namespace

// ---------------------------------------------------------------- left press

void handle_left_press(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  auto& s = *rt.state;
  // 1. The tree to hit-test.
  const bool cache_current = s.render_cache.has_value();
  build_hit_cache(rt, loop);
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  const gestures::Point p = pointer(s);
  // 2. Diagnostics.
  if (hits::click_diag_enabled())
    hits::diagnose_click(*s.render_cache, px, py, cache_current);
  // 3. A screen click takes the whole press.
  if (auto c = hits::lookup_click_hit(hits::from_click(*s.render_cache), px, py);
      c && c->on_press_at) {
    const AnyMsg m = c->rect && c->rect->w > 0.5f
                         ? (*c->on_press_at)(c->rect->x, c->rect->y, c->rect->w, c->rect->h)
                         : (*c->on_press_at)(px, py, 0, 0);
    if (m)
      s.pending_click = {std::nullopt, false, m, p};
    return;
  }
  // What the frame must repaint is discarded once, at the end, so every step of this press
  // sees the same tree.
  bool repaint = false;
  // 4. Focus.
  {
    const auto tree = hits::from_click(*s.render_cache);
    const auto focus_key = hit::hit_test_focusable(tree.mounted->nodes, *tree.layout, px, py);
    if (focus_key && focus_key != s.focus) {
      s.focus = focus_key;
      repaint = true;
    }
  }
  // 5. Text selection.
  repaint = selection_start(rt, px, py) || repaint;
  // 6. Double tap.
  const Instant now = loop.now();
  std::optional<Instant> deadline;
  bool suppressed = false;
  if (s.render_cache) {
    if (auto h =
            hits::hit_at(hits::from_click(*s.render_cache), hit::hit_test_double_tap, px, py)) {
      const bool defer = h->raro().double_tap_mode != 0;
      if (s.pointer.double_tap.press(now, p)) {
        if (defer)
          s.pending_click = {};
        const auto g = gesture_of(h->raro().double_tap_msg, h->raro().on_double_tap_at, *h, px, py);
        rt.apply(loop, g.resolver());
        suppressed = defer;
      } else {
        if (defer)
          deadline = now + gestures::kDoubleTap;
      }
    }
  }
  // 7. Long press.
  if (s.render_cache) {
    if (auto h = hits::hit_at(hits::from_click(*s.render_cache), hit::hit_test_long_press, px, py))
      s.long_press.press(
          now, gesture_of(h->raro().long_press_msg, h->raro().on_long_press_at, *h, px, py), p);
  }
  // 8. Ripple.
  if (s.render_cache) {
    if (auto h = hits::hit_at(hits::from_click(*s.render_cache), hit::hit_test_ripple, px, py)) {
      const auto& r = *h->raro().ripple;
      s.ripples.trigger(r.key, h->lx(px), h->ly(py), r.colour, r.duration, now);
      repaint = true;
    }
  }
  // 9. Click and drag on the topmost clickable node (the tree is rebuilt when a double tap
  // applied a message).
  std::optional<DragState> drag;
  if (const auto c = hits::lookup_click_hit(hits::from_click(build_hit_cache(rt, loop)), px, py)) {
    auto out = press::decide(
        *c, p,
        {.clicks_wait = true, .suppressed = suppressed, .double_tap_window = bool(deadline)});
    if (out.now)
      dispatch(rt, loop, out.now);
    if (out.pending)
      s.pending_click = {deadline, false, out.pending, p};
    drag = std::move(out.drag);
    // A keyed delta drag knows its drop target from the press on.
    if (drag && drag->manejador.kind == DragHandlerKind::Kind::Delta && drag->clave &&
        s.render_cache)
      s.render_cache->drop_target = hit::hit_test_drop(s.render_cache->mounted.nodes,
                                                       s.render_cache->computed_layout, px, py);
  }
  // 10.
  if (drag) {
    s.drag = std::move(drag);
    loop.request_redraw(s.window.id);
  }
  if (repaint)
    invalidate(rt, loop);
}

// ---------------------------------------------------------------- cursor moved

namespace {

// The drag's step: its handler, then for a keyed drag the drop target, the spring hover and
// the cursor, then handing files to the desktop once the pointer leaves the window.
void drag_step(HandlerContext& rt, ActiveLoop& loop, Instant now) {
  auto& s = *rt.state;
  const gestures::Point p = pointer(s);
  {
    auto& d = *s.drag;
    const float dx = static_cast<float>(p.x - d.ultima.x),
                dy = static_cast<float>(p.y - d.ultima.y);
    d.ultima = p;
    if (dx != 0 || dy != 0)
      dispatch(rt, loop, move_drag(d, dx, dy, now));
  }
  if (!s.drag)
    return;
  if (s.drag->clave) {
    auto& cache = build_hit_cache(rt, loop);
    const auto target = hit::hit_test_drop(cache.mounted.nodes, cache.computed_layout,
                                           static_cast<float>(p.x), static_cast<float>(p.y));
    const bool changed = target != cache.drop_target;
    if (changed)
      cache.drop_target = target;
    if (auto t = gestures::paso_del_resorte(s.drag->resorte, target, now)) {
      if (auto h = hits::hit_of(hits::principal(cache), *t))
        dispatch(rt, loop, AnyMsg(h->raro().spring_msg));
    }
    namespace cur = tavok_compositor::cursor;
    const std::uint8_t code = s.modifiers.ctrl ? cur::kCopy
                              : target         ? cur::kGrabbing
                                               : cur::kNoDrop;
    if (s.pointer.drag_cursor != code) {
      s.pointer.drag_cursor = code;
      loop.set_cursor(s.window.id, code);
    }
    s.drag->sobre_destino = target.has_value();
    if (changed || s.drag->carga)
      loop.request_redraw(s.window.id);
  }
  // Files dragged out of the window.
  auto& d = *s.drag;
  const auto [w, h] = redraw::frame_size(s, loop);
  const bool outside = p.x < 0 || p.y < 0 || p.x >= w || p.y >= h;
  if (!s.pointer.delivered && outside && d.carga && !d.carga->paths.empty()) {
    // The notice tells where the files went: to the desktop's bridge, or nowhere.
    if (s.puente) {
      aviso_error("tavok: arrastre entregado al compositor — " +
                  std::to_string(d.carga->paths.size()) + " archivo(s)");
      s.puente->arrastrar({d.carga->paths.begin(), d.carga->paths.end()});
    } else {
      aviso_error("tavok: …pero no hay puente (¿X11?), se queda adentro");
    }
    s.pointer.delivered = true;
    d.carga.reset();
    if (std::exchange(s.pointer.drag_cursor, std::nullopt))
      loop.set_cursor(s.window.id, tavok_compositor::cursor::kDefault);
  }
}

// Whether the frame on screen already shows the node under the pointer hovered.
enum class HoverShown : std::uint8_t { No, Yes };

// Hover enter and leave and the cursor, when the node under the pointer with a hover fill is
// another than the stored one. The render cache must be present.
void follow_hover(HandlerContext& rt, ActiveLoop& loop, HoverShown shown) {
  auto& s = *rt.state;
  s.pointer.hover_pending = false;
  const auto tree = hits::from_click(*s.render_cache);
  const auto hovered =
      hit::hit_test_hover(tree.mounted->nodes, *tree.layout, static_cast<float>(s.cursor_x),
                          static_cast<float>(s.cursor_y));
  if (hovered == s.pointer.hover)
    return;
  AnyMsg leave, enter;
  if (auto h = hits::hit_of(tree, s.pointer.hover))
    leave = h->raro().pointer_leave_msg;
  if (auto h = hits::hit_of(tree, hovered))
    enter = h->raro().pointer_enter_msg;
  cursor_under_pointer(s, loop);
  s.pointer.hover = hovered;
  if (shown == HoverShown::No)
    invalidate(rt, loop);
  dispatch(rt, loop, leave);
  dispatch(rt, loop, enter);
}

// The hover at a move. Without a tree it waits for the next frame, which paints whatever is
// under the pointer: left unchanged, it would leave no difference for the next move to see.
void hover_step(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state->render_cache) {
    rt.state->pointer.hover_pending = true;
    return;
  }
  follow_hover(rt, loop, HoverShown::No);
}

} // namespace

void handle_cursor_moved(HandlerContext& rt, ActiveLoop& loop, double x, double y) {
  auto& s = *rt.state;
  s.cursor_x = x;
  s.cursor_y = y;
  const gestures::Point p{x, y};
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  const Instant now = loop.now();
  // 1. Selection drag, repainted once the other steps have looked at this tree.
  const bool repaint = selection_drag(rt, loop, px, py);
  // 2-3. A pointer that wandered off the press drops the long press and the clicks.
  s.long_press.move(p);
  s.pending_click.move(p);
  s.pending_right_click.move(p);
  // 4-5. The drag, or else the hover.
  if (s.drag) {
    drag_step(rt, loop, now);
  } else {
    hover_step(rt, loop);
  }
  // 6. The pointer-move handler, during drags too.
  if (s.render_cache) {
    if (auto h =
            hits::hit_at(hits::from_click(*s.render_cache), hit::hit_test_pointer_move, px, py);
        h && h->rect) {
      const AnyMsg m = (*h->raro().on_pointer_move)(h->lx(px), h->ly(py), h->w(), h->h());
      dispatch(rt, loop, m);
    }
  }
  if (repaint)
    invalidate(rt, loop);
}

void hover_after_frame(HandlerContext& rt, ActiveLoop& loop) {
  auto& s = *rt.state;
  if (s.pointer.hover_pending && s.render_cache && !s.drag)
    follow_hover(rt, loop, HoverShown::Yes);
}

// ---------------------------------------------------------------- left release

void handle_left_release(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  auto& s = *rt.state;
  const Instant now = loop.now();
  // 1. The drag cursor gives way to the node's.
  if (s.pointer.drag_cursor) {
    s.pointer.drag_cursor.reset();
    cursor_under_pointer(s, loop);
  }
  // 2.
  s.long_press.release();
  s.pointer.delivered = false;
  // 3. A click waiting for its double-tap window stays pending, armed for the idle handler.
  if (const auto msg = s.pending_click.release(now))
    rt.apply(loop, msg);
  // 4. Selection end.
  if (s.selection && s.selection->arrastrando) {
    s.selection->arrastrando = false;
    publicar_seleccion(selection::texto_de_seleccion(build_hit_cache(rt, loop), *s.selection));
  }
  // 5. The drag: the drop target's handler, then the drag's own end.
  auto d = take_drag(s, loop);
  if (!d)
    return;
  if (d->clave) {
    auto& cache = build_hit_cache(rt, loop);
    const auto tree = hits::principal(cache);
    if (auto h = hits::hit_at(tree, hit::hit_test_drop, static_cast<float>(s.cursor_x),
                              static_cast<float>(s.cursor_y))) {
      const auto drop_handler = h->raro().on_drop;
      dispatch(rt, loop, (*drop_handler)(d->carga));
    }
  }
  dispatch(rt, loop, drag_end(*d, now, true));
  invalidate(rt, loop);
}

// ---------------------------------------------------------------- right and middle buttons

void handle_right_press(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  auto& s = *rt.state;
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  auto h =
      hits::hit_at(hits::from_click(build_hit_cache(rt, loop)), hit::hit_test_right_click, px, py);
  if (!h)
    return;
  const auto& r = h->raro();
  AnyMsg m;
  if (r.on_right_click_screen) {
    m = (*r.on_right_click_screen)(px, py, h->w(), h->h());
  } else if (r.on_right_click_at) {
    m = (*r.on_right_click_at)(h->lx(px), h->ly(py), h->w(), h->h());
  } else {
    m = r.right_click_msg;
  }
  if (m)
    s.pending_right_click = {std::nullopt, false, m, pointer(s)};
}

void handle_right_release(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  if (const auto msg = rt.state->pending_right_click.release(loop.now()))
    rt.apply(loop, msg);
}

void handle_middle_press(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  auto& s = *rt.state;
  if (auto h = hits::hit_at(hits::from_click(build_hit_cache(rt, loop)), hit::hit_test_middle_click,
                            static_cast<float>(s.cursor_x), static_cast<float>(s.cursor_y))) {
    const AnyMsg m = h->raro().middle_click_msg;
    dispatch(rt, loop, m);
  }
}

// ---------------------------------------------------------------- focus loss

// A drag ends where it is: no drop target, no velocity.
void drag_at_focus_loss(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state)
    return;
  if (auto d = take_drag(*rt.state, loop)) {
    dispatch(rt, loop, drag_end(*d, loop.now(), false));
    invalidate(rt, loop);
  }
}

} // namespace tavok_ui::eventloop::input
