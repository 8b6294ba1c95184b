/*
 * Derives a toast card's look and geometry from plain values: each kind's icon and colours, text
 * inks that read on the card's gradient, card heights, a one-line form of the text, the spoken
 * label, and the stack's bottom-right placement. Every function is pure, so the stack view can
 * call them in any order.
 */
#include "tavok_widget_toast/toast.h"

#include <tavok_theme/contrast.h>

#include <algorithm>

namespace tavok_widget_toast {

// The first ink is the accent as readable_on returns it against both stops, made opaque. The
// second is faded(0.78): per channel it takes 0.78 of the accent plus 0.22 of the start. For
// example, an accent channel of 1.0 over a start of 0.5 gives 0.78 + 0.11 = 0.89. That blend is
// then checked the same way.
ToastInks toast_inks(const KindStyle& k) {
  const Color start = k.start.with_alpha(1), end = k.end.with_alpha(1);
  auto faded = [&](float a) {
    return Color{k.accent.r * a + start.r * (1 - a), k.accent.g * a + start.g * (1 - a),
                 k.accent.b * a + start.b * (1 - a), 1};
  };
  return {tavok_theme::readable_on(k.accent, {start, end}),
          tavok_theme::readable_on(faded(0.78f), {start, end})};
}

// Info is handled after the switch, so any value outside the four enumerators also gets the Info
// style. The fields are, in order, icon, accent, gradient start and gradient end.
KindStyle kind_style(ToastKind kind) {
  using tavok_icons::Icon;
  switch (kind) {
  case ToastKind::Success:
    return {Icon::Check, Color::rgba8(180, 240, 200), Color::rgba8(42, 112, 70),
            Color::rgba8(28, 72, 44)};
  case ToastKind::Warning:
    return {Icon::Warning, Color::rgba8(250, 220, 160), Color::rgba8(136, 98, 30),
            Color::rgba8(88, 64, 20)};
  case ToastKind::Error:
    return {Icon::Error, Color::rgba8(250, 200, 200), Color::rgba8(150, 48, 48),
            Color::rgba8(96, 32, 32)};
  case ToastKind::Info:
    break;
  }
  return {Icon::Info, Color::rgba8(180, 220, 250), Color::rgba8(46, 92, 142),
          Color::rgba8(28, 56, 88)};
}

// A single action adds nothing; two or more add a 34 px row. For example, (true, 2) gives 64 + 34
// = 98.
float card_height(bool title_and_text, std::size_t actions) {
  return (title_and_text ? 64.0f : 46.0f) + (actions >= 2 ? 34.0f : 0.0f);
}

// Each line break becomes one space: CR, CRLF as a pair, LF, VT, FF, UTF-8 NEL and LS/PS. Every
// other byte is copied as is, so multi-byte characters survive; "a\r\nb" gives "a b".
std::string on_one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Past the end this returns 0, so the two- and three-byte lookaheads never index out of range.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned b = byte(i);
    std::size_t brk = 0;
    if (b == '\r')
      brk = byte(i + 1) == '\n' ? 2 : 1;
    else if (b == '\n' || b == 0x0B || b == 0x0C)
      brk = 1;
    else if (b == 0xC2 && byte(i + 1) == 0x85)
      brk = 2;
    else if (b == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
      brk = 3;
    if (brk == 0) {
      out.push_back(text[i]);
      ++i;
    } else {
      out.push_back(' ');
      i += brk;
    }
  }
  return out;
}

// ". " is added only when both parts are present; otherwise the non-empty one is returned, or an
// empty string if both are empty.
std::string etiqueta_accesible(std::string_view title, std::string_view text) {
  if (!title.empty() && !text.empty())
    return std::string(title) + ". " + std::string(text);
  return std::string(title.empty() ? text : title);
}

// The gaps count only between cards, not after the last. The x, y and height results are each
// clamped so the stack never starts before the margin and never has negative height.
StackPlacement place_stack(std::span<const float> heights, float window_w, float window_h) {
  float total = 0;
  for (float h : heights)
    total += h;
  if (heights.size() > 1)
    total += kGap * static_cast<float>(heights.size() - 1);
  return {std::max(window_w - kStackWidth - kMargin, kMargin),
          std::max(window_h - total - kMargin, kMargin), std::max(total, 0.0f)};
}

} // namespace tavok_widget_toast
