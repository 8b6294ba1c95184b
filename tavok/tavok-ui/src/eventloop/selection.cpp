#include "eventloop/selection.h"

#include <algorithm>
#include <cmath>

namespace tavok_ui::eventloop::selection {

bool is_selectable(const MountedNode& n, const tavok_compositor::ComputedLayout& layout) {
  return n.rare && n.rare->selectable && n.text && !n.text->runs && !n.text->spans &&
         layout.get(n.node_id).has_value();
}

std::optional<SelectableNode> selectable_node_in(Tree tree, std::uint64_t clave) {
  for (const auto& n : tree.mounted->nodes) {
    if (!n.rare || n.rare->selectable != clave)
      continue;
    if (!is_selectable(n, *tree.layout))
      return std::nullopt;
    return SelectableNode{&*n.text, *tree.layout->get(n.node_id)};
  }
  return std::nullopt;
}

std::optional<SelectableNode> selectable_by_key(const RenderCache& cache, std::uint64_t clave) {
  if (cache.overlay) {
    if (auto n =
            selectable_node_in({&cache.overlay->mounted, &cache.overlay->computed_layout}, clave))
      return n;
  }
  return selectable_node_in(hits::principal(cache), clave);
}

namespace {

std::optional<std::string_view> familia(const tavok_compositor::TextSpec& t) {
  if (t.family)
    return std::string_view(*t.family);
  return std::nullopt;
}

// The width of a piece of one line, trailing spaces included.
float width_of(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
               std::string_view piece) {
  if (piece.empty())
    return 0;
  return ts
      .layout_inner(piece, t.size, std::nullopt, 0, t.line_height, t.italic, familia(t), t.weight,
                    t.underline, t.strikethrough, t.letter_spacing, t.word_spacing, false,
                    t.features, t.variations, t.width)
      .full_width;
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

} // namespace

tavok_text::Layout build_selectable_layout(tavok_text::Typesetter& ts,
                                           const tavok_compositor::TextSpec& t, float ancho) {
  // Painting wraps at the node's width plus one pixel; the same here, so lines break alike.
  const std::optional<float> max = t.no_wrap ? std::nullopt : std::optional<float>(ancho + 1.0f);
  return ts.layout_clamped(t.text, t.size, max, t.align, t.line_height, t.italic, familia(t),
                           t.weight, t.max_lines, t.ellipsis, t.underline, t.strikethrough,
                           t.letter_spacing, t.word_spacing, t.break_anywhere, t.features,
                           t.variations, t.width);
}

namespace {

// Painting centres a centred text vertically in its node.
float baja(const tavok_compositor::TextSpec& t, const tavok_text::Layout& l, float alto) {
  return t.align == 1 ? std::max(0.0f, (alto - l.height) * 0.5f) : 0.0f;
}

// The character boundaries of one line; its own line break is no place on it, except on the
// last line.
std::vector<std::size_t> edges_of(std::string_view texto, const tavok_text::LineInfo& l,
                                   bool ultima) {
  const std::size_t inicio = std::min(l.text_start, texto.size());
  std::size_t fin = std::min(l.text_end, texto.size());
  while (fin > inicio && (texto[fin - 1] == '\n' || texto[fin - 1] == '\r') && !ultima)
    --fin;
  std::vector<std::size_t> bordes;
  for (std::size_t b = inicio; b <= fin; ++b)
    if (b == fin || !is_continuation(static_cast<unsigned char>(texto[b])))
      bordes.push_back(b);
  return bordes;
}

// Where a boundary of the line lies along it.
float x_of(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
           const tavok_text::LineInfo& l, std::size_t b) {
  const std::string_view texto = t.text;
  const std::size_t inicio = std::min(l.text_start, texto.size());
  return l.x + width_of(ts, t, texto.substr(inicio, b - inicio));
}

} // namespace

std::size_t nearest_cursor(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
                           float ancho, float alto, float x, float y) {
  const auto layout = build_selectable_layout(ts, t, ancho);
  if (layout.lines.empty())
    return 0;
  y -= baja(t, layout, alto);
  const tavok_text::LineInfo* linea = &layout.lines.front();
  for (const auto& l : layout.lines)
    if (y >= l.y)
      linea = &l;
  const auto bordes = edges_of(t.text, *linea, linea == &layout.lines.back());
  // Positions grow along the line: the first boundary at or past x, or the one before it.
  std::size_t lo = 0, hi = bordes.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (x_of(ts, t, *linea, bordes[mid]) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo > 0 && std::abs(x_of(ts, t, *linea, bordes[lo - 1]) - x) <=
                    std::abs(x_of(ts, t, *linea, bordes[lo]) - x))
    --lo;
  return bordes[lo];
}

std::vector<Rect> selection_rects(tavok_text::Typesetter& ts,
                                           const tavok_compositor::TextSpec& t, float ancho,
                                           float alto, std::size_t a, std::size_t b) {
  if (a > b)
    std::swap(a, b);
  std::vector<Rect> rects;
  const auto layout = build_selectable_layout(ts, t, ancho);
  const float dy = baja(t, layout, alto);
  for (const auto& l : layout.lines) {
    const auto bordes = edges_of(t.text, l, &l == &layout.lines.back());
    const std::size_t desde = std::max(a, bordes.front()), hasta = std::min(b, bordes.back());
    if (desde >= hasta)
      continue;
    const float x0 = x_of(ts, t, l, desde), x1 = x_of(ts, t, l, hasta);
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
    const auto azul = platform::geom::Color::rgba8(86, 148, 246, 80);
    for (const auto& q : selection_rects(ts, *n.text, r->w, r->h, sel.ancla, sel.foco))
      scene.fill(platform::vector::Fill::NonZero, platform::geom::Affine::identity(), azul,
                 std::nullopt,
                 platform::geom::Rect::from_origin_size(r->x + q.x, r->y + q.y, q.w, q.h));
    return;
  }
}

std::optional<std::string> texto_de_seleccion(const RenderCache& cache, const Selection& sel) {
  const auto nodo = selectable_by_key(cache, sel.clave);
  if (!nodo)
    return std::nullopt;
  const std::string& texto = nodo->texto->text;
  const std::size_t a = std::min(sel.ancla, sel.foco), b = std::max(sel.ancla, sel.foco);
  auto on_edge = [&](std::size_t i) {
    return i <= texto.size() &&
           (i == texto.size() || !is_continuation(static_cast<unsigned char>(texto[i])));
  };
  if (!on_edge(a) || !on_edge(b))
    return std::nullopt;
  return texto.substr(a, b - a);
}

} // namespace tavok_ui::eventloop::selection
