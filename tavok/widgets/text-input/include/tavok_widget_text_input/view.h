#pragma once
// The field's view: a rounded frame around an inner box that holds the text, with a painter
// for the selection and the caret, and pointer handlers that wrap TextInputEvent values in
// the caller's message type.

#include "tavok_widget_text_input/insets.h"
#include "tavok_widget_text_input/text_input.h"

#include <platform/geom/color.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tavok_widget_text_input {

using platform::geom::Color;

struct TextInputPalette {
  Color bg = Color::rgba8(0x10, 0x14, 0x1c);           // inner box, unfocused
  Color bg_focus = Color::rgba8(0x14, 0x1a, 0x26);     // inner box, focused
  Color border = Color::rgba8(0x2e, 0x36, 0x46);       // frame, unfocused
  Color border_focus = Color::rgba8(0x6e, 0x8c, 0xdc); // frame, focused
  Color text = Color::rgba8(0xd6, 0xde, 0xe8);
  Color placeholder = Color::rgba8(0x5f, 0x69, 0x7a);
  Color caret = Color::rgba8(0xd6, 0xde, 0xe8);
  Color selection = Color::rgba8(0x3a, 0x4e, 0x80); // drawn at alpha 0.4
  double shadow_blur = 4.0;
  std::uint8_t shadow_alpha = 44;
  double shadow_dy = 1.5;
  float radius = 8.0f;
  float height = 34.0f;
  bool show_caret = true; // draw the caret while focused
  bool elevated = true;   // drop shadow and sheen gradient
};

// The light gradient over the inner box.
struct SheenPainter {
  float radius = 0;
  float alpha = 0;
  void operator()(platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                  tavok_compositor::PaintRect r) const;
};

// Selection and caret of a focused field; reports the inner box width into the state. The
// x's are measured from the text area's left edge with the scroll applied.
struct CaretPainter {
  bool has_sel = false;
  float sel_start = 0, sel_end = 0;
  float caret_x = 0;
  Color selection;
  Color caret;
  bool show_caret = true;
  std::shared_ptr<F32Cell> ancho_caja;
  void operator()(platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                  tavok_compositor::PaintRect r) const;
};

// The sheen's alpha for an inner box fill.
[[nodiscard]] float sheen_alpha(Color fill);

template <class Msg, class F>
[[nodiscard]] tavok_compositor::View<Msg> build_input(const TextInputState& state,
                                                      const std::string& placeholder, bool focused,
                                                      const TextInputPalette& p, F make) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  const auto to_msg = std::make_shared<const std::function<Msg(TextInputEvent)>>(std::move(make));

  const std::string text = state.text();
  const std::string display =
      text.empty() ? placeholder : (state.masked ? state.display_text() : text);
  const Color text_color = text.empty() ? p.placeholder : p.text;

  // Pointer x's are mapped to the text where this view draws it.
  state.drawn = focused ? Drawn::Focused : Drawn::Unfocused;
  // Only what shows of a long text is laid out; the inner box clips it to the text area, so
  // a scrolled text keeps the same padding as one that is not.
  ShownText shown = state.shown_text(display, focused);
  V leaf = V{}.text_aligned(std::move(shown.text), 13, text_color, 0).text_no_wrap();
  if (shown.offset != 0)
    leaf = std::move(leaf).transform(platform::geom::Affine::translate(shown.offset, 0));
  V inner = V{}.size(pct(100), pct(100))
                .padding(0, kTextPadding, 0, kTextPadding)
                .align_items(AlignItems::Center)
                .corner_radius(p.radius - 1)
                .fill(focused ? p.bg_focus : p.bg)
                .clip_children()
                .clip_padding(Insets{0, kTextPadding, 0, kTextPadding});
  if (p.elevated)
    inner = std::move(inner).paint_with(
        SheenPainter{p.radius, sheen_alpha(focused ? p.bg_focus : p.bg)});
  if (focused) {
    const auto [start, end] = state.editor.cursor().selection_range(state.editor.buffer());
    inner = std::move(inner).paint_over(CaretPainter{start != end, shown.sel_start, shown.sel_end,
                                                     shown.caret, p.selection.with_alpha(0.4f),
                                                     p.caret, p.show_caret, state.ancho_caja});
  }
  std::vector<V> leaf_list;
  leaf_list.push_back(std::move(leaf));
  inner = std::move(inner).children(std::move(leaf_list));

  V outer = V{}.size(pct(100), pt(p.height))
                .padding(frame_width(focused))
                .corner_radius(p.radius)
                .fill(focused ? p.border_focus : p.border);
  if (p.elevated) {
    const int a = focused ? std::min(p.shadow_alpha + 16, 255) : p.shadow_alpha;
    outer = std::move(outer).shadow(Shadow{Color::rgba8(0, 0, 0, static_cast<std::uint8_t>(a)),
                                           focused ? p.shadow_blur * 1.5 : p.shadow_blur, 0,
                                           p.shadow_dy, -1});
  }
  std::vector<V> inner_list;
  inner_list.push_back(std::move(inner));
  return std::move(outer)
      .children(std::move(inner_list))
      .role(role::kTextInput)
      .aria_focused(focused)
      .aria_value(state.masked ? std::string() : text)
      .aria_description(placeholder)
      .cursor(cursor::kText)
      .on_click_at([to_msg](float x, float, float, float) -> std::optional<Msg> {
        return (*to_msg)(text_input_event::Click{x});
      })
      .draggable_at(
          [to_msg](DragPhase phase, float dx, float, float x, float) -> std::optional<Msg> {
            if (phase == DragPhase::Move)
              return (*to_msg)(text_input_event::Drag{x, dx});
            return (*to_msg)(text_input_event::DragEnd{});
          })
      .on_right_click_screen([to_msg](float x, float y, float, float) -> std::optional<Msg> {
        return (*to_msg)(text_input_event::RightClick{x, y});
      });
}

// The field's view; `make` turns a TextInputEvent into the caller's message.
template <class Msg, class F>
[[nodiscard]] tavok_compositor::View<Msg>
text_input_view_full(const TextInputState& state, const std::string& placeholder, bool focused,
                     const TextInputPalette& palette, F make) {
  return build_input<Msg>(state, placeholder, focused, palette, std::move(make));
}

} // namespace tavok_widget_text_input
