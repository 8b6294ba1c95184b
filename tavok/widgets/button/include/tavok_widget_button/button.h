#pragma once
// A push button: a rounded box with a background, a hover background, a soft drop shadow, a
// thin border derived from the background, a gloss over the background and a one-line label
// that never draws outside the button. A click sends the message given at build time.

#include <platform/geom/color.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_button {

using platform::geom::Color;
using tavok_compositor::Style;

struct ButtonPalette {
  Color bg;       // background; its luma picks the border and the gloss
  Color bg_hover; // background under the pointer
  Color fg;       // label
  double radius = 0;
};

// 0.2126 r + 0.7152 g + 0.0722 b over the stored channels.
[[nodiscard]] float luma(Color c);
// luma < 0.5.
[[nodiscard]] bool is_dark(Color c);
// `bg` moved 16 % toward white on a dark background, 14 % toward black on a light one.
[[nodiscard]] Color border_color(Color bg);

// The label's colour: `fg` where it reads on both backgrounds, else the nearest colour of
// its hue that does (tavok_theme::readable_on), so no theme or accent leaves a label unread.
[[nodiscard]] Color label_ink(const ButtonPalette& palette);

// The gloss drawn over the background: a vertical sheen and a highlight line at the top.
struct ButtonGloss {
  Color top;
  Color middle;
  Color bottom;
  double radius = 0;
  float darkness = 0; // 1 - luma(bg)
  void operator()(platform::vector::Scene& scene, tavok_text::Typesetter&,
                  tavok_compositor::PaintRect r) const;
};
[[nodiscard]] ButtonGloss button_gloss(const ButtonPalette& palette);

// Width 100 %, height 30, padding 10 left and right, content centred, shrink 1, a row.
[[nodiscard]] Style standard_style();

// The drop shadow: black at alpha 38/255, blur 5, offset (0, 1.5), spread -1.
[[nodiscard]] tavok_compositor::Shadow button_shadow();

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg>
button_styled(std::string label, Style style, std::uint8_t align, const ButtonPalette& palette,
              Msg on_click, float label_size = 13) {
  using V = tavok_compositor::View<Msg>;
  std::vector<V> text;
  // One line: a label longer than the button ends in "…" instead of running past its edges.
  text.push_back(V{}.text_aligned(label, label_size, label_ink(palette), align)
                     .text_max_lines(1, true)
                     .text_break_anywhere()
                     .min_width(tavok_compositor::pt(0))
                     .flex_shrink(1));
  return V{}
      .style(std::move(style))
      .fill(palette.bg)
      .hover_fill(palette.bg_hover)
      .corner_radius(palette.radius)
      .shadow(button_shadow())
      .border(1, border_color(palette.bg))
      .paint_with(button_gloss(palette))
      .children(std::move(text))
      // What no cut can fit, a box narrower than "…" or a caller's own line count, stays
      // within the button.
      .clip_children()
      .role(tavok_compositor::role::kButton)
      .aria_label(label)
      .on_click(std::move(on_click))
      .cursor(tavok_compositor::cursor::kPointer);
}

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> button_view(std::string_view label,
                                                      const ButtonPalette& palette, Msg on_click) {
  return button_styled<Msg>(std::string(label), standard_style(), 1, palette, std::move(on_click));
}

} // namespace tavok_widget_button
