#include "line_boxes.h"

#include <algorithm>

namespace tavok_text::detail {
namespace {

bool is_space_at(std::string_view text, std::size_t i) {
  gunichar c = g_utf8_get_char_validated(text.data() + i, gssize(text.size() - i));
  return c != gunichar(-1) && c != gunichar(-2) && g_unichar_isspace(c);
}

// Start of the trailing whitespace of [start, end).
std::size_t trim_end(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t cut = end;
  while (cut > start) {
    std::size_t p = cut - 1;
    while (p > start && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80)
      --p;
    if (!is_space_at(text, p))
      break;
    cut = p;
  }
  return cut;
}

// Advances of the glyphs whose cluster starts before byte `cut`. On a left-to-right line the
// trailing whitespace is the visual end of the line, so this is where it starts.
std::int64_t advance_before(const PangoLayoutLine& line, std::size_t cut) {
  std::int64_t sum = 0;
  for (GSList* l = line.runs; l; l = l->next) {
    const auto* run = static_cast<const PangoGlyphItem*>(l->data);
    const PangoGlyphString* gs = run->glyphs;
    for (int g = 0; g < gs->num_glyphs; ++g)
      if (std::size_t(run->item->offset + gs->log_clusters[g]) < cut)
        sum += gs->glyphs[g].geometry.width;
  }
  return sum;
}

int direction_sign(PangoDirection d) {
  switch (d) {
  case PANGO_DIRECTION_LTR:
  case PANGO_DIRECTION_WEAK_LTR:
  case PANGO_DIRECTION_TTB_RTL:
    return 1;
  case PANGO_DIRECTION_RTL:
  case PANGO_DIRECTION_WEAK_RTL:
  case PANGO_DIRECTION_TTB_LTR:
    return -1;
  case PANGO_DIRECTION_NEUTRAL:
    return 0;
  }
  return 0;
}

// A line against the layout's base direction swaps start and end alignment.
PangoAlignment line_alignment(PangoLayout* layout, PangoLayoutLine* line) {
  const PangoAlignment a = pango_layout_get_alignment(layout);
  if (a == PANGO_ALIGN_CENTER || !pango_layout_get_auto_dir(layout))
    return a;
  const PangoDirection base = pango_context_get_base_dir(pango_layout_get_context(layout));
  if (direction_sign(pango_layout_line_get_resolved_direction(line)) != -direction_sign(base))
    return a;
  return a == PANGO_ALIGN_LEFT ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
}

// x of a line `width` wide in a container `container` wide.
std::int64_t aligned_x(PangoAlignment alignment, std::int64_t container, std::int64_t width) {
  if (container == 0)
    return 0;
  switch (alignment) {
  case PANGO_ALIGN_LEFT:
    return 0;
  case PANGO_ALIGN_RIGHT:
    return container - width;
  case PANGO_ALIGN_CENTER: {
    std::int64_t x = (container - width) / 2;
    // Both on whole pixels: the line starts on one too.
    if (((container | width) & (PANGO_SCALE - 1)) == 0)
      x = (x + PANGO_SCALE / 2) & ~std::int64_t(PANGO_SCALE - 1);
    return x;
  }
  }
  return 0;
}

std::int64_t run_advance(const PangoGlyphItem& run) {
  std::int64_t sum = 0;
  for (int g = 0; g < run.glyphs->num_glyphs; ++g)
    sum += run.glyphs->glyphs[g].geometry.width;
  return sum;
}

} // namespace

LayoutBoxes line_boxes(PangoLayout* layout, std::string_view text) {
  LayoutBoxes out;
  std::int64_t widest = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    LineBox box;
    for (GSList* r = line->runs; r; r = r->next)
      box.width += run_advance(*static_cast<const PangoGlyphItem*>(r->data));
    box.content = box.width;
    const std::size_t start = std::size_t(line->start_index);
    const std::size_t end = std::min(start + std::size_t(line->length), text.size());
    const std::size_t cut = trim_end(text, start, end);
    if (cut < end && pango_layout_line_get_resolved_direction(line) != PANGO_DIRECTION_RTL)
      box.content = advance_before(*line, cut);
    // The vertical extents of one line stay small; only their sum can overflow. Its
    // horizontal ones are Pango's int sums and are not read.
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    box.y = out.height;
    box.height = logical.height;
    box.baseline = box.y - logical.y;
    out.height += logical.height + pango_layout_get_spacing(layout);
    widest = std::max(widest, box.width);
    out.lines.push_back(box);
  }
  if (!out.lines.empty())
    out.height -= pango_layout_get_spacing(layout);
  // Without a set width, lines align within the widest.
  const int set = pango_layout_get_width(layout);
  const std::int64_t container = set == -1 ? widest : set;
  std::size_t i = 0;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next, ++i) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    out.lines[i].x = aligned_x(line_alignment(layout, line), container, out.lines[i].width);
  }
  return out;
}

} // namespace tavok_text::detail
