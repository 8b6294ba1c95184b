/*
 * Pure geometry, colour and key helpers behind the context menu. rows_height and panel_size
 * measure a list of rows. place_menu and place_submenu turn those sizes into window positions,
 * clamped to a 4 px margin and shifted by an opening slide. type_ahead and edge_active pick the
 * row to highlight from keys, and row_colors with slot_glyph decide how a row looks. No state is
 * kept; each function works only from its arguments.
 */
#include "tavok_widget_context_menu/context_menu.h"

#include <tavok_theme/contrast.h>

#include <platform/unicode/utf8.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tavok_widget_context_menu {

namespace {

// min(hi, max(lo, v)).
float clampf(float v, float lo, float hi) {
  return std::min(hi, std::max(lo, v));
}

// Only A to Z is folded, so type-ahead treats 'É' and 'é' as different letters.
char32_t fold_ascii(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

char32_t first_char(std::string_view s) {
  const auto d = platform::unicode::decode(s, 0);
  // A zero-length decode gives U+FFFD, which no typed letter folds to.
  return d.length ? d.code_point : U'\uFFFD';
}

bool pickable(const ContextMenuItem& item) {
  return !item.separator && item.enabled;
}

} // namespace

float rows_height(std::span<const ContextMenuItem> rows) {
  float h = 0;
  for (const auto& r : rows)
    h += r.separator ? kSeparatorHeight : kRowHeight;
  return h;
}

std::pair<float, float> panel_size(bool has_title, std::span<const ContextMenuItem> rows) {
  // The padding is 7 above and below, and a title adds a 26 px band. With 32 px rows and 9 px
  // separators, three rows and a separator give 105 + 14 = 119, or 145 with a title.
  return {kPanelWidth, rows_height(rows) + (has_title ? 40.0f : 14.0f)};
}

Index type_ahead(std::span<const ContextMenuItem> rows, Index current, char32_t c) {
  const Index n = rows.size();
  if (n == 0)
    return kNone;
  c = fold_ascii(c);
  const Index start = current == kNone ? 0 : current;
  // k starts at 1, so the scan begins after the current row and wraps; the current row itself is
  // tried last. With no current row, row 0 is tried last. start % n keeps an out-of-range current
  // inside the list.
  for (Index k = 1; k <= n; ++k) {
    const Index row = (start % n + k) % n;
    const auto& item = rows[row];
    if (!pickable(item) || item.label.empty())
      continue;
    if (fold_ascii(first_char(item.label)) == c)
      return row;
  }
  return kNone;
}

// Separators and disabled rows are skipped, but a row with an empty label still counts, unlike in
// type_ahead.
Index edge_active(std::span<const ContextMenuItem> rows, bool last) {
  for (Index k = 0; k < rows.size(); ++k) {
    const Index i = last ? rows.size() - 1 - k : k;
    if (pickable(rows[i]))
      return i;
  }
  return kNone;
}

std::string upper_case(std::string_view text) {
  std::string out;
  // The root locale applies no language-specific casing rules; "Simulación" becomes "SIMULACIÓN".
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

bool reads_on(Color ink, Color fill) {
  return tavok_theme::contrast_ratio(ink, fill) >= tavok_theme::kReadableContrast;
}

RowColors row_colors(const ContextMenuItem& item, bool highlighted, const ContextMenuPalette& p) {
  if (!item.enabled)
    return {p.disabled_text, p.disabled_text, p.disabled_text};
  const bool checked = item.checked.value_or(false);
  // The icon slot may hold a glyph: the accent only where it reads on the row's fills.
  const Color lit_icon = reads_on(p.accent, p.row_selected) && reads_on(p.accent, p.row_hover)
                             ? p.accent
                             : p.text_selected;
  // A checked row's icon sits on the panel background or the hover fill, so the accent must read
  // on both.
  const Color checked_icon =
      reads_on(p.accent, p.bg) && reads_on(p.accent, p.row_hover) ? p.accent : p.icon_color;
  if (item.destructive) {
    // Destructive rows keep their label and shortcut colours even when highlighted; only the icon
    // follows the highlight.
    return {p.destructive_text, p.shortcut_text,
            highlighted ? lit_icon : (checked ? checked_icon : p.icon_color)};
  }
  if (highlighted)
    return {p.text_selected, p.text_selected, lit_icon};
  return {p.label_text, p.shortcut_text, checked ? checked_icon : p.icon_color};
}


std::string slot_glyph(const ContextMenuItem& item) {
  // A checkbox row shows a check mark or nothing, ignoring any glyph it also has.
  if (item.checked)
    return *item.checked ? "✓" : "";
  return item.glyph.value_or("");
}

MenuPlacement place_menu(bool has_title, std::span<const ContextMenuItem> items, float anchor_x,
                         float anchor_y, float window_w, float window_h, float progress) {
  const float slide = (1 - progress) * 8;
  // The height is capped at the window less 8, leaving a 4 px margin above and below.
  const float h = std::min(panel_size(has_title, items).second, window_h - 8);
  // 272 is the 268 px panel plus the 4 px margin, so anchor 1000 in a 1120 window gives x 848.
  const float x = clampf(anchor_x, 4, std::max(window_w - 272, 4.0f));
  const float max_y = std::max(window_h - h - 4, 4.0f);
  const float y0 = clampf(anchor_y, 4, max_y);
  // y0 is the resting top. y adds the slide, 8 px at progress 0 and 4 at 0.5, and is clamped
  // again.
  return {x, y0, clampf(y0 + slide, 4, max_y), h};
}

SubmenuPlacement place_submenu(const MenuPlacement& main, bool has_title,
                               std::span<const ContextMenuItem> items, Index parent, float window_w,
                               float window_h, float progress) {
  const float slide = (1 - progress) * 8;
  // parent must index items, since first(parent) and items[parent] assume it. The row's top is its
  // offset below the top padding (7) or below the title (33).
  const float row_top = main.y0 + (has_title ? 33.0f : 7.0f) + rows_height(items.first(parent));
  const float h = std::min(rows_height(items[parent].submenu) + 14, window_h - 8);
  // To the right, overlapping the main panel by 6 px, unless that leaves the window.
  float x = window_w < main.x + 534 ? main.x - 262 : main.x + 262;
  // 534 is 262 plus the 272 the clamp needs. With main.x 100 the submenu goes right to 362; with
  // main.x 800 it flips left to 538.
  x = clampf(x, 4, std::max(window_w - 272, 4.0f));
  const float max_y = std::max(window_h - h - 4, 4.0f);
  const float ys0 = clampf(row_top, 4, max_y);
  return {x, clampf(ys0 + slide, 4, max_y), h};
}

} // namespace tavok_widget_context_menu
