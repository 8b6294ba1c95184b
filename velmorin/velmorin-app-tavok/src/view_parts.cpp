// Small builders shared by the bars and the panel's tabs.
#include <cmath>
#include <cstdio>

#include "tavok_theme/contrast.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_app_tavok/worldgen.h"

namespace velmorin_app_tavok {

using tavok_compositor::AlignItems;
using tavok_compositor::pct;
using tavok_compositor::pt;

// At least one 18 px line; a note longer than the panel is wide wraps and the line grows,
// instead of running over the next row.
View label_view(std::string text, float size, platform::geom::Color color) {
  // flex_shrink(0) stops a column from squeezing the label below its text's height.
  return View{}
      .width(pct(100))
      .height(tavok_compositor::Dimension::auto_())
      .min_height(pt(18))
      .flex_shrink(0)
      .text_aligned(std::move(text), size, color, 0);
}

// From a zero basis: the row's fixed cells keep their widths, which a basis of the row's whole
// width would have them shrink from.
View growing_label(std::string text, float size, platform::geom::Color color, std::uint8_t align) {
  return View{}
      .size(pct(100), pct(100))
      .flex_basis(pt(0))
      .flex_grow(1)
      .flex_shrink(1)
      .min_width(pt(0))
      .text_aligned(std::move(text), size, color, align);
}

// A 20 pt row: a muted label taking what is left, and the value in a fixed 90 pt cell.
View stat_row(std::string label, std::string value, const tavok_theme::Theme& theme) {
  std::vector<View> kids;
  kids.push_back(growing_label(std::move(label), 12, theme.fg_muted));
  kids.push_back(View{}
                     .size(pt(90), pct(100))
                     .flex_grow(0)
                     .text_aligned(std::move(value), 12, theme.fg_text, 2));
  return View{}
      .row()
      .size(pct(100), pt(20))
      .align_items(AlignItems::Center)
      .children(std::move(kids));
}

// A minus button, the label centred between, and a plus button. Each button is 34 × 26 inside the
// 28 pt row.
View stepper_row(std::string label, Msg minus, Msg plus, const ButtonPalette& palette,
                 const tavok_theme::Theme& theme) {
  // Captures by reference, which is sound only because it is called within this function.
  auto small = [&](std::string text, Msg msg) {
    auto style = tavok_widget_button::standard_style();
    style.size = {pt(34), pt(26)};
    return tavok_widget_button::button_styled<Msg>(std::move(text), style, 1, palette,
                                                   std::move(msg));
  };
  std::vector<View> kids;
  kids.push_back(small("\xe2\x88\x92", std::move(minus)));
  kids.push_back(growing_label(std::move(label), 11, theme.fg_text, 1));
  kids.push_back(small("+", std::move(plus)));
  return View{}
      .row()
      .size(pct(100), pt(28))
      .gap(6, 0)
      .align_items(AlignItems::Center)
      .children(std::move(kids));
}

namespace {

// b must lie in 1..63, since b = 0 would shift by 64. Every call passes 13, 16, 17, 21 or 32.
constexpr std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

// Four 64-bit lanes mixed by add, rotate and xor rounds.
struct Sip {
  std::uint64_t v0 = 0x736f6d6570736575ULL;
  std::uint64_t v1 = 0x646f72616e646f6dULL;
  std::uint64_t v2 = 0x6c7967656e657261ULL;
  std::uint64_t v3 = 0x7465646279746573ULL;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  // Folds one 64-bit word in, xored into v3 before the round and into v0 after it.
  void block(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

} // namespace

// Gives a deterministic 64-bit key: equal texts always give equal keys, but different texts can
// collide. The text plus a trailing 0xff byte is read as little-endian 8-byte words, with one
// round per word.
std::uint64_t key_of(std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\xff');
  Sip s; // both keys zero: the initial state is the bare constants
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k)
      m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
    s.block(m);
  }
  // The last word carries the low byte of the length in its top byte and any leftover bytes below
  // it. For example, "ab" becomes 3 bytes, so no full word is read and last = 3<<56 | 0xff<<16 |
  // 'b'<<8 | 'a'.
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
  for (std::size_t k = 0; i + k < n; ++k)
    last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  s.block(last);
  // Finishing: 0xff is xored into v2, three more rounds run, and the four lanes are xored
  // together.
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

platform::geom::BezPath rounded_rect_path(float x, float y, float w, float h, float r) {
  using platform::geom::Rect;
  // abs() turns a negative width or height into a proper rectangle.
  const Rect rect = Rect{x, y, x + w, y + h}.abs();
  // The magnitude of r is used, capped at half the shorter side. For example, w 40, h 10 and r 8
  // give a radius of 5.
  const double radius =
      std::fmin(std::fabs(static_cast<double>(r)), std::fmin(rect.width(), rect.height()) * 0.5);
  return platform::geom::rounded_rect_path(
      {rect, platform::geom::RoundedRectRadii::uniform(radius)});
}

View separator(const tavok_theme::Theme& theme) {
  return View{}.size(pct(100), pt(1)).fill(theme.border);
}

View section_title(std::string text, const tavok_theme::Theme& theme) {
  return label_view(std::move(text), 11, theme.fg_muted);
}

// 6 px at the sides rather than 10, and a label too long for one line of the panel goes on to
// a second, the button growing to hold it, rather than ending in "…": a label with a count or
// a concept's name in it is read whole.
View panel_button(std::string label, Msg msg, const ButtonPalette& palette) {
  auto style = tavok_widget_button::standard_style();
  style.padding = {pt(6), pt(6), pt(3), pt(3)};
  style.size.height = tavok_compositor::Dimension::auto_();
  style.min_size.height = pt(30);
  auto button =
      tavok_widget_button::button_styled<Msg>(std::move(label), style, 1, palette, std::move(msg));
  // The wrap limit is set on each text node directly under the button.
  for (auto& part : button.node().children)
    if (part.text)
      part.text->max_lines = 2;
  return button;
}

// kSide written twice around a separator sign.
std::string grid_label() {
  const std::string side = std::to_string(worldgen::kSide);
  return side + "\xc3\x97" + side;
}

// Only the text for the current state is shown, behind its switch mark.
std::string switch_label(bool on, std::string_view on_text, std::string_view off_text) {
  return on ? std::string(kSwitchOn) + std::string(on_text)
            : std::string(kSwitchOff) + std::string(off_text);
}

// Each ink is moved until it reaches kDrawnContrast on every fill it is drawn over. fg_text is
// checked against four fills, the others against two.
tavok_theme::Theme readable_theme(tavok_theme::Theme theme) {
  const auto readable = [](platform::geom::Color ink,
                           std::initializer_list<platform::geom::Color> fills) {
    return tavok_theme::readable_on(ink, fills, kDrawnContrast);
  };
  theme.fg_text = readable(
      theme.fg_text, {theme.bg_panel, theme.bg_row_hover, theme.bg_input, theme.bg_input_focus});
  theme.fg_muted = readable(theme.fg_muted, {theme.bg_panel, theme.bg_input});
  theme.fg_placeholder = readable(theme.fg_placeholder, {theme.bg_input, theme.bg_input_focus});
  theme.fg_destructive = readable(theme.fg_destructive, {theme.bg_panel, theme.bg_input});
  return theme;
}

platform::geom::Color accent_ink(const tavok_theme::Theme& theme) {
  return tavok_theme::readable_on(theme.accent, {theme.bg_panel}, kDrawnContrast);
}

// First tries one ink readable on both the selected and the hover fill, and returns it with the
// hover fill. Failing that, it returns an ink for the selected fill alone, with that fill.
SelectionInk selection_ink(const tavok_theme::Theme& theme, platform::geom::Color ink) {
  const std::initializer_list<platform::geom::Color> fills = {theme.bg_selected,
                                                              theme.bg_row_hover};
  const platform::geom::Color both = tavok_theme::readable_on(ink, fills, kDrawnContrast);
  if (tavok_theme::worst_contrast(both, fills) >= kDrawnContrast)
    return {both, theme.bg_row_hover};
  return {tavok_theme::readable_on(ink, {theme.bg_selected}, kDrawnContrast), theme.bg_selected};
}

ButtonPalette panel_button_palette(const tavok_theme::Theme& theme) {
  return {theme.bg_button, theme.bg_button_hover, theme.fg_text, 5.0};
}

SliderPalette panel_slider_palette(const tavok_theme::Theme& theme) {
  SliderPalette p;
  p.track_color = theme.bg_button;
  p.fill_color = theme.accent;
  p.hover_color = theme.bg_button_hover;
  p.label_color = theme.fg_muted;
  p.value_color = theme.fg_text;
  p.radius = 5.0;
  p.row_height = 26.0f;
  p.label_width = 56.0f;
  p.value_width = 44.0f;
  p.track_width = 90.0f;
  p.track_height = 12.0f;
  // With no gradient the fill is drawn in fill_color alone.
  p.gradient.reset();
  return p;
}

// For example, fixed(1.5f, 2, true) gives "+1.50" and fixed(-0.25f, 1, false) gives "-0.2" or
// "-0.3", as printf rounds. Output longer than 63 characters is cut by snprintf.
std::string fixed(float v, int decimals, bool sign) {
  char buf[64];
  std::snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", decimals, static_cast<double>(v));
  return buf;
}

// A zero duration or a missing easing jumps straight to `to`. Otherwise it interpolates by the
// eased progress: from 0 to 10 at e = 0.25 gives 2.5.
float tween_progress(const tavok_motion::Tween<float>& tween) {
  if (tween.duration.count() == 0 || !tween.easing)
    return tween.to;
  const float e = tween.progress();
  return tween.from + (tween.to - tween.from) * e;
}

} // namespace velmorin_app_tavok
