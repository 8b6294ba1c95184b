// Sections: touch · keys · buttons · the main window's event handler.
#include "eventloop/input.h"

#include "eventloop/hits.h"
#include "eventloop/keys.h"
#include "eventloop/pointer.h"
#include "eventloop/redraw.h"
#include "eventloop/scroll.h"
#include "eventloop/selection.h"

#include <tavok_compositor/render/hit.h>

namespace tavok_ui::eventloop::input {

namespace hit = tavok_compositor::render::hit;

// The press helper sends a cursor move to the touch point before each left press or release, so
// the button handlers act where the finger is. Both events go through handle_primary_window_event,
// which drops them when there is no state.
void touch(HandlerContext& rt, ActiveLoop& loop, const ev::Touch& t) {
  auto press = [&](bool pressed) {
    handle_primary_window_event(rt, loop, ev::CursorMoved{t.x, t.y});
    handle_primary_window_event(rt, loop, ev::Button{MouseButton::Left, pressed});
  };
  // rt.touch_finger holds the one tracked finger. While it is empty, only a Started phase is acted
  // on; Motion, Ended or Cancelled from an untracked finger are dropped.
  if (!rt.touch_finger) {
    if (t.phase == TouchPhase::Started) {
      rt.touch_finger = t.finger;
      press(true);
    }
    return;
  }
  // A finger that touches while another is tracked gets no events at all, so two fingers never
  // produce overlapping presses.
  if (t.finger != *rt.touch_finger)
    return;
  switch (t.phase) {
  case TouchPhase::Started:
    // A repeated Started from the tracked finger sends another press without resetting the
    // tracking.
    press(true);
    return;
  case TouchPhase::Motion:
    handle_primary_window_event(rt, loop, ev::CursorMoved{t.x, t.y});
    return;
  case TouchPhase::Ended:
  case TouchPhase::Cancelled:
    // Tracking is cleared before the release is sent, so the next Started from any finger can
    // become the tracked one. A cancelled touch releases the button just as an ended one does.
    rt.touch_finger.reset();
    press(false);
    return;
  }
}

namespace {

// Arrows, Backspace and Delete repeat whatever the modifiers.
bool repeats_by_name(const LogicalKey& l) {
  // Only Named keys are compared, so a Character key never counts as repeating by name.
  if (l.kind != LogicalKey::Kind::Named)
    return false;
  for (const char* n : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Backspace", "Delete"})
    if (l.value == n)
      return true;
  return false;
}

// Tab moves the focus through the main tree's focusable nodes (backwards with Shift), when
// there are any. True when the key was taken.
bool tab(HandlerContext& rt, ActiveLoop& loop, const tavok_entrada::Key& key) {
  // When there are no focusable nodes, Tab is not taken and reaches the application as an ordinary
  // key event.
  if (!tavok_entrada::is_named(key, tavok_entrada::NamedKey::Tab))
    return false;
  auto& s = *rt.state;
  // The hit cache is rebuilt from the current tree on each Tab press.
  const auto order = hits::focus_order_of(build_hit_cache(rt, loop));
  if (order.empty())
    return false;
  // next_focus receives the order, the current focus and whether Shift is held. invalidate follows
  // so the new focus gets drawn.
  s.focus = hit::next_focus(order, s.focus, s.modifiers.shift);
  invalidate(rt, loop);
  return true;
}

// Ctrl+C or Meta+C copies a non-empty selection. True when the key was taken.
bool copy_selection(HandlerContext& rt, ActiveLoop& loop, const tavok_entrada::Key& key) {
  auto& s = *rt.state;
  // Either Ctrl or Meta counts. Without a selection the key is not taken and goes on to the
  // application.
  if (!(s.modifiers.ctrl || s.modifiers.meta) || !key_is_char(key, 'c') || !s.selection)
    return false;
  const auto text = selection::texto_de_seleccion(build_hit_cache(rt, loop), *s.selection);
  // An absent or empty selection text also leaves the key untaken, so Ctrl+C over an empty
  // selection reaches the application.
  if (!text || text->empty())
    return false;
  loop.copy_to_clipboard(*text);
  return true;
}

// The probe, the runtime's key repeat bookkeeping, Tab and copy on presses, then the key
// event to the application.
void keyboard(HandlerContext& rt, ActiveLoop& loop, const PlatformKey& t) {
  // The probe runs for every key event, before any bookkeeping.
  auto& s = *rt.state;
  depurar_tecla(t, s.modifiers);
  // A platform repeat sets platform_repeat, which nothing here clears, and disarms the runtime's
  // own timer. From then on the runtime never arms its timer again, so keys are not repeated
  // twice.
  if (t.repeat) {
    s.platform_repeat = true;
    s.repeat.disarm();
  } else if (t.pressed) {
    if (!s.platform_repeat) {
      const auto& m = s.modifiers;
      // Text typed with Ctrl, Alt or Meta counts as a shortcut and is not repeated; plain or Shift
      // text is. For example, a press of a arms the timer, while Ctrl+a disarms it because its
      // Character key is not in the named list.
      const bool text_without_shortcut = t.text && !m.ctrl && !m.alt && !m.meta;
      if (repeats_by_name(t.logical) || text_without_shortcut) {
        s.repeat.arm(t, loop.now());
      } else {
        // Any other press, such as Shift alone or F5, disarms the timer, so pressing another key
        // stops a held key's repetition.
        s.repeat.disarm();
      }
    }
  } else if (s.repeat.key && s.repeat.key->logical == t.logical) {
    s.repeat.disarm();
  }
  const tavok_entrada::Key key = tecla_de_ventana(t.logical);
  // Tab and copy are checked only on presses. When either one takes the key, the application never
  // sees that press, but the later release still reaches it.
  if (t.pressed && (tab(rt, loop, key) || copy_selection(rt, loop, key)))
    return;
  // The modifiers come from the last ModifiersChanged event, not from the platform key.
  tavok_entrada::KeyEvent user_event{
      key, t.text, s.modifiers,
      t.pressed ? tavok_entrada::KeyState::Pressed : tavok_entrada::KeyState::Released, t.repeat};
  rt.apply(loop, rt.app().on_key(user_event));
}

// Left and right presses and releases, middle presses; other buttons are ignored.
void button(HandlerContext& rt, ActiveLoop& loop, const ev::Button& b) {
  switch (b.button) {
  case MouseButton::Left:
    // left_button is updated before the press or release handler runs, so the handler reads the
    // new state.
    rt.state->left_button = b.pressed;
    if (b.pressed) {
      handle_left_press(rt, loop);
    } else {
      handle_left_release(rt, loop);
    }
    return;
  case MouseButton::Right:
    if (b.pressed) {
      handle_right_press(rt, loop);
    } else {
      handle_right_release(rt, loop);
    }
    return;
  // Middle releases are dropped.
  case MouseButton::Middle:
    if (b.pressed)
      handle_middle_press(rt, loop);
    return;
  case MouseButton::Other:
    return;
  }
}

} // namespace

void handle_primary_window_event(HandlerContext& rt, ActiveLoop& loop, WindowEvent e) {
  // Without state every event is dropped, CloseRequested included.
  if (!rt.state)
    return;
  auto& s = *rt.state;
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ev::Resized>) {
          // Without graphics only the surface resize is skipped; the fullscreen flag, the redraw
          // request and the size report still happen.
          if (s.graphics)
            resize_surface(*s.graphics, v.width, v.height);
          s.fullscreen = v.fullscreen;
          loop.request_redraw(s.window.id);
          rt.report_size(loop);
        } else if constexpr (std::is_same_v<T, ev::ScaleChanged>) {
          loop.request_redraw(s.window.id);
        } else if constexpr (std::is_same_v<T, ev::CloseRequested>) {
          loop.quit();
        } else if constexpr (std::is_same_v<T, ev::FileDropped>) {
          // The visitor takes the event by reference, so the path is moved out of it.
          rt.apply(loop, rt.app().on_file_drop(std::move(v.file_path)));
        } else if constexpr (std::is_same_v<T, ev::ModifiersChanged>) {
          s.modifiers = v.mods;
        } else if constexpr (std::is_same_v<T, ev::KeyPress>) {
          keyboard(rt, loop, v.key);
        } else if constexpr (std::is_same_v<T, ev::CursorMoved>) {
          handle_cursor_moved(rt, loop, v.x, v.y);
        } else if constexpr (std::is_same_v<T, ev::Button>) {
          button(rt, loop, v);
        } else if constexpr (std::is_same_v<T, ev::Focus>) {
          // Only focus loss is acted on; gaining focus does nothing.
          if (!v.won)
            drag_at_focus_loss(rt, loop);
        } else if constexpr (std::is_same_v<T, ev::Wheel>) {
          wheel(rt, loop, v);
        } else if constexpr (std::is_same_v<T, ev::Pinch>) {
          pinch(rt, loop, v);
        } else if constexpr (std::is_same_v<T, ev::Rotation>) {
          rotation(rt, loop, v);
        } else if constexpr (std::is_same_v<T, ev::RedrawRequested>) {
          // rt.state is tested again before each later step, so a step that leaves it null stops
          // the rest. The GPU rebuild after device loss comes last, after the frame, the hover and
          // the wheel.
          redraw::handle_redraw(rt, loop);
          // The frame's tree decides a pending hover before a waiting wheel moves it again.
          if (rt.state)
            hover_after_frame(rt, loop);
          if (rt.state)
            pending_wheel(rt, loop);
          if (rt.state && rt.state->device_lost)
            rt.rebuild_gpu_after_device_loss(loop);
        }
        // Touch is turned into pointer events before this handler.
      },
      e);
}

} // namespace tavok_ui::eventloop::input
