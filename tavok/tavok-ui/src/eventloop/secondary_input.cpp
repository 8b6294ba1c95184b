/*
 * Routes runtime requests and platform window events to the secondary windows held in
 * rt.secondaries. A window is found either by its application id or by its platform window id. An
 * index is valid only until the vector changes. Because applying a message may open or close
 * windows, each window is looked up again by id before it renders. Pointer reactions render once
 * after all their messages are applied, while key and wheel messages each render on their own.
 * Views always come from app().view_secondary.
 */
#include "eventloop/secondary_input.h"

#include "eventloop/keys.h"

#include <tavok_ui/fatal.h>

#include <algorithm>

namespace tavok_ui::eventloop::secondary {

namespace {

std::optional<std::size_t> index_of(const HandlerContext& rt, std::uint64_t id) {
  for (std::size_t i = 0; i < rt.secondaries.size(); ++i)
    if (rt.secondaries[i].id == id)
      return i;
  return std::nullopt;
}

// Does nothing when there is no main window state; require_model runs before the view is built.
void render_secondary(HandlerContext& rt, ActiveLoop& loop, std::size_t i) {
  if (!rt.state || i >= rt.secondaries.size())
    return;
  rt.require_model();
  auto& s = rt.secondaries[i];
  paint(s, *rt.state, loop, rt.app().view_secondary(s.id));
}

// The window may have gone while the message was applied: it is rendered only when the same
// window is still there.
void dispatch_and_render_secondary(HandlerContext& rt, ActiveLoop& loop, std::uint64_t id,
                                   const tavok_compositor::AnyMsg& msg) {
  rt.dispatch_model(loop, msg);
  if (const auto j = index_of(rt, id))
    render_secondary(rt, loop, *j);
}

// The id is read before dispatching, since messages may erase or shift entries. A single render
// follows when any message ran or the reaction asked for one.
void apply_reaction(HandlerContext& rt, ActiveLoop& loop, std::size_t i, Reaction r) {
  const std::uint64_t id = rt.secondaries[i].id;
  for (auto& m : r.messages)
    rt.dispatch_model(loop, m);
  if (r.render || !r.messages.empty())
    if (const auto j = index_of(rt, id))
      render_secondary(rt, loop, *j);
}

} // namespace

std::optional<std::size_t> window_index(const HandlerContext& rt, WindowId window) {
  for (std::size_t i = 0; i < rt.secondaries.size(); ++i)
    if (rt.secondaries[i].window.id == window)
      return i;
  return std::nullopt;
}

void open_window(HandlerContext& rt, ActiveLoop& loop, const user_event::OpenWindow& o) {
  // Opening an id that is already open focuses the existing window instead of creating a second
  // one.
  if (const auto i = index_of(rt, o.id)) {
    loop.focus_window(rt.secondaries[*i].window.id);
    return;
  }
  if (!rt.state)
    return;
  // A failed create adds no entry; create has already written its notice.
  if (auto s = create(loop, *rt.state, o.title, o.id, o.width, o.height))
    rt.secondaries.push_back(std::move(*s));
}

void close_window(HandlerContext& rt, std::uint64_t id) {
  // An unknown id is ignored. Erasing shifts the indices of every later window.
  if (const auto i = index_of(rt, id))
    rt.secondaries.erase(rt.secondaries.begin() + static_cast<std::ptrdiff_t>(*i));
}

void handle_secondary_event(HandlerContext& rt, ActiveLoop& loop, std::size_t i, WindowEvent e) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Taken before any dispatch. The branches that dispatch read s only before the call, or
        // they use a copied id.
        auto& s = rt.secondaries[i];
        if constexpr (std::is_same_v<T, ev::Resized>) {
          resize(s, v.width, v.height);
          render_secondary(rt, loop, i);
        } else if constexpr (std::is_same_v<T, ev::ScaleChanged> ||
                             std::is_same_v<T, ev::RedrawRequested>) {
          render_secondary(rt, loop, i);
        } else if constexpr (std::is_same_v<T, ev::CloseRequested>) {
          // The window is removed at once on a close request, and no message reaches the
          // application.
          if (rt.state)
            rt.require_model();
          rt.secondaries.erase(rt.secondaries.begin() + static_cast<std::ptrdiff_t>(i));
        } else if constexpr (std::is_same_v<T, ev::KeyPress>) {
          if (!rt.state)
            return;
          const auto& t = v.key;
          // Modifiers come from the last ModifiersChanged this window received, not from the key
          // event itself.
          tavok_entrada::KeyEvent k{tecla_de_ventana(t.logical), t.text, s.modifiers,
                                    t.pressed ? tavok_entrada::KeyState::Pressed
                                              : tavok_entrada::KeyState::Released,
                                    t.repeat};
          if (const auto msg = rt.app().on_key(k))
            dispatch_and_render_secondary(rt, loop, s.id, msg);
        } else if constexpr (std::is_same_v<T, ev::ModifiersChanged>) {
          s.modifiers = v.mods;
        } else if constexpr (std::is_same_v<T, ev::CursorMoved>) {
          apply_reaction(rt, loop, i, cursor_moved(s, v.x, v.y, loop.now()));
        } else if constexpr (std::is_same_v<T, ev::Wheel>) {
          // The id is copied because dispatching may invalidate s. The messages are computed once,
          // up front.
          const std::uint64_t id = s.id;
          for (auto& m : wheel(s, v))
            if (m)
              dispatch_and_render_secondary(rt, loop, id, m);
        } else if constexpr (std::is_same_v<T, ev::Button>) {
          // Only the left button is handled; other buttons are ignored.
          if (v.button == MouseButton::Left)
            apply_reaction(rt, loop, i, left_button(s, v.pressed, loop.now()));
        }
      },
      e);
}

} // namespace tavok_ui::eventloop::secondary
