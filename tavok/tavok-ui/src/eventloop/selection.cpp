/*
 * Finds selectable plain-text nodes by key, in the overlay tree before the main one, and lays
 * their text out again exactly as painting does, so that points and highlights map to byte offsets
 * on UTF-8 character boundaries. nearest_cursor and selection_rects both rebuild the layout
 * through build_selectable_layout and measure each line prefix with width_of, so caret positions
 * and rectangles agree with the painted glyphs. paint_selection fills those rectangles for the
 * node carrying the selection's key. texto_de_seleccion slices the node's text. Nothing is cached:
 * every call lays the text out again.
 */
#include "eventloop/selection.h"

#include <algorithm>
#include <cmath>

namespace tavok_ui::eventloop::selection {

bool is_selectable(const MountedNode& n, const tavok_compositor::ComputedLayout& layout) {
  // A nonzero selectable key, plain text with no runs or spans, and a layout entry are all
  // required.
  return n.rare && n.rare->selectable && n.text && !n.text->runs && !n.text->spans &&
         layout.get(n.node_id).has_value();
}

std::optional<SelectableNode> selectable_node_in(Tree tree, std::uint64_t key) {
  for (const auto& n : tree.mounted->nodes) {
    // The first node with a matching key decides the result; if it is not selectable text, a later
    // node with the same key is never considered.
    if (!n.rare || n.rare->selectable != key)
      continue;
    if (!is_selectable(n, *tree.layout))
      return std::nullopt;
    // The pointer refers into tree.mounted, so the result must not outlive that tree.
    return SelectableNode{&*n.text, *tree.layout->get(n.node_id)};
  }
  return std::nullopt;
}

std::optional<SelectableNode> selectable_by_key(const RenderCache& cache, std::uint64_t key) {
  if (cache.overlay) {
    if (auto n =
            selectable_node_in({&cache.overlay->mounted, &cache.overlay->computed_layout}, key))
      return n;
  }
  // Reached when there is no overlay or the overlay holds no match, so a key present in both trees
  // resolves to the overlay node.
  return selectable_node_in(hits::principal(cache), key);
}

namespace {

std::optional<std::string_view> family_of(const tavok_compositor::TextSpec& t) {
  if (t.family)
    return std::string_view(*t.family);
  return std::nullopt;
}

// The width of a piece of one line, trailing spaces included.
float width_of(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
               std::string_view piece) {
  // An empty piece costs no layout, so the boundary at a line's start sits exactly at the line's
  // x.
  if (piece.empty())
    return 0;
  // There is no maximum width, so the piece stays on one line whatever its length.
  return ts
      .layout_inner(piece, t.size, std::nullopt, 0, t.line_height, t.italic, family_of(t), t.weight,
                    t.underline, t.strikethrough, t.letter_spacing, t.word_spacing, false,
                    t.features, t.variations, t.width)
      .full_width;
}

bool is_continuation(unsigned char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx. For example, in "é" (0xC3 0xA9), 0xA9 & 0xC0
  // == 0x80, so the offset of 0xA9 is no boundary.
  return (c & 0xC0) == 0x80;
}

} // namespace

tavok_text::Layout build_selectable_layout(tavok_text::Typesetter& ts,
                                           const tavok_compositor::TextSpec& t, float width) {
  // Painting wraps at the node's width plus one pixel; the same here, so lines break alike.
  const std::optional<float> max = t.no_wrap ? std::nullopt : std::optional<float>(width + 1.0f);
  // No-wrap text gets no width limit. max_lines and ellipsis are passed through, so the lines
  // match the clamped painted text.
  return ts.layout_clamped(t.text, t.size, max, t.align, t.line_height, t.italic, family_of(t),
                           t.weight, t.max_lines, t.ellipsis, t.underline, t.strikethrough,
                           t.letter_spacing, t.word_spacing, t.break_anywhere, t.features,
                           t.variations, t.width);
}

namespace {

// Painting centres a centred text vertically in its node.
float centring_offset(const tavok_compositor::TextSpec& t, const tavok_text::Layout& l,
                      float height) {
  // Only align 1 is shifted. For example, node height 40 and layout height 24 give an offset of 8;
  // a layout taller than the node gives 0.
  return t.align == 1 ? std::max(0.0f, (height - l.height) * 0.5f) : 0.0f;
}

// The character boundaries of one line; its own line break is no place on it, except on the
// last line.
std::vector<std::size_t> edges_of(std::string_view text, const tavok_text::LineInfo& l,
                                  bool last_line) {
  // Both ends are clamped to the text size, so line info past the end cannot index out of range.
  const std::size_t line_start = std::min(l.text_start, text.size());
  std::size_t line_end = std::min(l.text_end, text.size());
  // A trailing "\n" or "\r\n" is dropped from every line but the last. For "ab\n" as a middle
  // line, the boundaries are 0, 1 and 2; as the last line they are 0, 1, 2 and 3.
  while (line_end > line_start && (text[line_end - 1] == '\n' || text[line_end - 1] == '\r') &&
         !last_line)
    --line_end;
  std::vector<std::size_t> edges;
  // The loop includes line_end, so the end of the line is a boundary even though it may index past
  // the text.
  for (std::size_t b = line_start; b <= line_end; ++b)
    if (b == line_end || !is_continuation(static_cast<unsigned char>(text[b])))
      edges.push_back(b);
  return edges;
}

// Where a boundary of the line lies along it.
float x_of(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
           const tavok_text::LineInfo& l, std::size_t b) {
  const std::string_view text = t.text;
  const std::size_t line_start = std::min(l.text_start, text.size());
  // The prefix is laid out afresh, so shaping and spacing of the whole prefix count. b must not
  // lie before line_start.
  return l.x + width_of(ts, t, text.substr(line_start, b - line_start));
}

} // namespace

std::size_t nearest_cursor(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
                           float width, float height, float x, float y) {
  const auto layout = build_selectable_layout(ts, t, width);
  // A text with no lines gives offset 0.
  if (layout.lines.empty())
    return 0;
  y -= centring_offset(t, layout, height);
  const tavok_text::LineInfo* line = &layout.lines.front();
  // This finds the last line whose top is at or above y. A point above the text keeps the first
  // line; a point below it gets the last.
  for (const auto& l : layout.lines)
    if (y >= l.y)
      line = &l;
  const auto edges = edges_of(t.text, *line, line == &layout.lines.back());
  // Positions grow along the line: the first boundary at or past x, or the one before it.
  std::size_t lo = 0, hi = edges.size() - 1;
  // This binary search relies on x growing along the boundaries and finds the first boundary whose
  // x is not below the point.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (x_of(ts, t, *line, edges[mid]) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // The search result is compared with the boundary before it, and a tie picks the earlier one.
  // For boundaries at x 0, 7 and 14 with x = 10, the search stops at 14; |7−10| = 3 ≤ |14−10| = 4,
  // so the result is the offset at 7.
  if (lo > 0 && std::abs(x_of(ts, t, *line, edges[lo - 1]) - x) <=
                    std::abs(x_of(ts, t, *line, edges[lo]) - x))
    --lo;
  return edges[lo];
}

std::vector<Rect> selection_rects(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
                                  float width, float height, std::size_t a, std::size_t b) {
  if (a > b)
    std::swap(a, b);
  std::vector<Rect> rects;
  const auto layout = build_selectable_layout(ts, t, width);
  const float dy = centring_offset(t, layout, height);
  for (const auto& l : layout.lines) {
    const auto edges = edges_of(t.text, l, &l == &layout.lines.back());
    // The selection is clipped to this line's first and last boundary. Lines outside [a, b) give
    // from >= to and are skipped.
    const std::size_t from = std::max(a, edges.front()), to = std::min(b, edges.back());
    if (from >= to)
      continue;
    const float x0 = x_of(ts, t, l, from), x1 = x_of(ts, t, l, to);
    // A span with no width, such as one covering only a stripped newline, adds no rectangle.
    if (x1 > x0)
      rects.push_back({x0, l.y + dy, x1 - x0, l.height});
  }
  return rects;
}

void paint_selection(platform::vector::Scene& scene, tavok_text::Typesetter& ts,
                     const tavok_compositor::Mounted& mounted,
                     const tavok_compositor::ComputedLayout& layout, const Selection& sel) {
  for (const auto& n : mounted.nodes) {
    if (!n.rare || n.rare->selectable != sel.clave)
      continue;
    const auto r = layout.get(n.node_id);
    if (!n.text || n.text->runs || n.text->spans || !r)
      return;
    const auto blue = platform::geom::Color::rgba8(86, 148, 246, 80);
    // The rectangles are in node space and are moved by the node's x and y into layout
    // coordinates.
    for (const auto& q : selection_rects(ts, *n.text, r->w, r->h, sel.ancla, sel.foco))
      scene.fill(platform::vector::Fill::NonZero, platform::geom::Affine::identity(), blue,
                 std::nullopt,
                 platform::geom::Rect::from_origin_size(r->x + q.x, r->y + q.y, q.w, q.h));
    return;
  }
}

std::optional<std::string> texto_de_seleccion(const RenderCache& cache, const Selection& sel) {
  const auto node = selectable_by_key(cache, sel.clave);
  if (!node)
    return std::nullopt;
  const std::string& text = node->text->text;
  // The selection's two ends may come in either order.
  const std::size_t a = std::min(sel.ancla, sel.foco), b = std::max(sel.ancla, sel.foco);
  // An end exactly at text.size() counts as a boundary. An end past it fails here, so substr below
  // never gets an out-of-range start.
  auto on_edge = [&](std::size_t i) {
    return i <= text.size() &&
           (i == text.size() || !is_continuation(static_cast<unsigned char>(text[i])));
  };
  if (!on_edge(a) || !on_edge(b))
    return std::nullopt;
  return text.substr(a, b - a);
}

} // namespace tavok_ui::eventloop::selection
