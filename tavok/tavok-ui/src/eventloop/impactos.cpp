/*
 * Finds nodes under the pointer in the last frame's trees, builds the render cache without
 * painting, and handles text selection in selectable plain-text nodes. Selection works in byte
 * offsets into the node's text. The text is laid out again the way painting lays it out, and each
 * line is split at UTF-8 character boundaries. A position along a line is measured by typesetting
 * the line's prefix. cursor_mas_cercano maps a point to the nearest boundary;
 * rectangulos_de_seleccion turns an offset range into per-line rectangles, which pintar_seleccion
 * fills; texto_de_seleccion copies the range out when both ends fall on boundaries.
 */
#include "tavok_ui/eventloop/impactos.h"

#include <tavok_ui/fatal.h>
#include <tavok_ui/presencia.h>

#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/retenido.h>

#include <tavok_hal/aviso.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavok_ui::eventloop::impactos {

namespace hit = tavok_compositor::render::hit;

Arbol de_clic(const RenderCache& cache) {
  if (cache.overlay)
    return {&cache.overlay->mounted, &cache.overlay->computed_layout};
  return principal(cache);
}

Arbol principal(const RenderCache& cache) {
  return {&cache.mounted, &cache.computed_layout};
}

std::optional<Impacto> en(Arbol arbol, std::optional<std::size_t> idx) {
  // An index past the end gives none; a node missing from the layout still yields an Impacto, with
  // no rect.
  if (!idx || *idx >= arbol.mounted->nodes.size())
    return std::nullopt;
  const auto& n = arbol.mounted->nodes[*idx];
  return Impacto{*idx, &n, arbol.layout->get(n.node_id)};
}

std::optional<Impacto> buscar(Arbol arbol, Prueba prueba, float x, float y) {
  return en(arbol, prueba(arbol.mounted->nodes, *arbol.layout, x, y));
}

std::optional<ClicHit> lookup_click_hit(Arbol arbol, float x, float y) {
  const auto h = buscar(arbol, hit::hit_test_click, x, y);
  if (!h)
    return std::nullopt;
  const auto& r = h->raro();
  // Every press and drag handler of the node, with its rectangle, is copied into the result rather
  // than referenced through the node.
  return ClicHit{h->nodo->on_click, r.on_click_at, r.on_press_at,  r.on_drag, r.on_drag_at,
                 r.on_drag_fling,   r.drag_key,    r.drag_payload, h->rect};
}

namespace {
tavok_compositor::ComputedLayout
medir(tavok_compositor::LayoutTree& tree, const tavok_compositor::Mounted& mounted,
      tavok_text::Typesetter& ts, std::pair<std::uint32_t, std::uint32_t> tam,
      std::optional<tavok_compositor::ComputedLayout> previo, const char* que) {
  namespace montaje = tavok_compositor::render::montaje;
  // Laid out with the frame size as the available space; a previous layout, when given, is handed
  // over for recycling.
  auto layout = tree.compute_with_measure_reciclando(
      mounted.root, static_cast<float>(tam.first), static_cast<float>(tam.second),
      montaje::LeafMeasure{ts, mounted, montaje::ConsultIntrinsic::Yes}, std::move(previo));
  if (!layout)
    fatal(std::string(que) + ": " + layout.error().display());
  return std::move(*layout);
}
} // namespace

void construir_cache_de_hit(EstadoVentana& s, tavok_compositor::ViewNode vista,
                            std::optional<tavok_compositor::ViewNode> overlay,
                            std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                            std::pair<std::uint32_t, std::uint32_t> tam, float px, float py) {
  namespace retenido = tavok_compositor::render::retenido;
  auto& ts = *s.typesetter;
  // Both are taken out of the state and left empty so the incremental mount and medir can recycle
  // them.
  auto previo = std::exchange(s.mounted, std::nullopt);
  auto layout_previo = std::exchange(s.computed_layout, std::nullopt);
  auto montado = retenido::mount_incremental_reciclando(s.layout, std::move(vista),
                                                        std::move(s.retained), std::move(previo));
  s.retained = std::move(montado.retained);
  RenderCache cache{.mounted = std::move(montado.mounted)};
  cache.computed_layout =
      medir(s.layout, cache.mounted, ts, tam, std::move(layout_previo), "layout");
  // Memos are spliced only when there are any; splicing writes into the nodes and the layout just
  // computed, so it has to follow medir.
  if (!memos.empty())
    tavok_compositor::render::memo::splice_memos(cache.mounted.nodes, cache.computed_layout, memos,
                                                 s.memo, ts);
  if (overlay) {
    // Unlike the main tree, the overlay is mounted from scratch each time into a cleared tree and
    // laid out with no previous layout.
    s.overlay_layout.clear();
    OverlayCache ov{
        .mounted = tavok_compositor::render::montaje::mount(s.overlay_layout, std::move(*overlay))};
    ov.computed_layout =
        medir(s.overlay_layout, ov.mounted, ts, tam, std::nullopt, "layout overlay");
    // The hovered overlay node is found at the given pointer position, in the overlay's own
    // layout.
    ov.hover = hit::hit_test_hover(ov.mounted.nodes, ov.computed_layout, px, py);
    cache.overlay = std::move(ov);
  }
  // This tree was never painted: the kept scene is older than it.
  s.last_gpu_work.reset();
  s.render_cache = std::move(cache);
}

bool tiene_doble_toque(const MountedNode& n) {
  return n.rare && (n.rare->double_tap_msg || n.rare->on_double_tap_at);
}
bool tiene_pulsacion_larga(const MountedNode& n) {
  return n.rare && (n.rare->long_press_msg || n.rare->on_long_press_at);
}

bool click_diag_enabled() {
  // Any value turns this on; the variable is read on the first call only.
  static const bool activo = std::getenv("TAVOK_CLICK_DIAG") != nullptr;
  return activo;
}

namespace {
std::string cero_decimales(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.0f", v);
  return b;
}
std::string punto(float x, float y) {
  return "(" + cero_decimales(x) + "," + cero_decimales(y) + ")";
}
} // namespace

void diagnosticar_clic(const RenderCache& cache, float px, float py, bool cache_vigente) {
  using tavok_hal::aviso::escribir_linea;
  const std::string cursor = punto(px, py);
  escribir_linea("[click-diag] handle_left_press cursor=" + cursor +
                 " cache=" + (cache_vigente ? "vigente" : "frío→reconstruido"));
  // This is the tree a click consults: the overlay when there is one.
  const Arbol arbol = de_clic(cache);
  if (auto h = buscar(arbol, hit::hit_test_click, px, py)) {
    std::string rect = "None";
    if (h->rect)
      rect = "Some(" + cero_decimales(h->rect->x) + ", " + cero_decimales(h->rect->y) + ", " +
             cero_decimales(h->rect->w) + ", " + cero_decimales(h->rect->h) + ")";
    escribir_linea("[click-diag] cursor=" + cursor + " GANA idx=" + std::to_string(h->idx) +
                   " rect=" + rect + " on_click=" + (h->nodo->on_click ? "true" : "false") +
                   " on_click_screen=" + (h->raro().on_press_at ? "true" : "false") +
                   " over_layer=" + (h->nodo->over_layer ? "true" : "false"));
  } else {
    escribir_linea("[click-diag] cursor=" + cursor + " sin hit");
  }
  const auto& nodos = arbol.mounted->nodes;
  for (std::size_t i = 0; i < nodos.size(); ++i) {
    if (!nodos[i].over_layer)
      continue;
    const auto r = arbol.layout->get(nodos[i].node_id);
    // Half-open containment: left and top edges count as inside, right and bottom do not, and
    // nodes without a layout are skipped.
    if (!r || !(r->x <= px && px < r->x + r->w && r->y <= py && py < r->y + r->h))
      continue;
    escribir_linea("[click-diag]   over idx=" + std::to_string(i) +
                   " subtree_end=" + std::to_string(nodos[i].subtree_end) + " rect=(" +
                   cero_decimales(r->x) + "," + cero_decimales(r->y) + "," + cero_decimales(r->w) +
                   "," + cero_decimales(r->h) + ") → contiene el cursor");
  }
}

std::vector<std::uint64_t> orden_de_foco(const RenderCache& cache) {
  // Always the main tree, even while an overlay exists.
  return hit::focus_order(cache.mounted.nodes, cache.computed_layout);
}

// ---------------------------------------------------------------- selection

bool es_seleccionable(const MountedNode& n, const tavok_compositor::ComputedLayout& layout) {
  // Only plain text qualifies: a node with runs or spans, or one without a layout, is refused even
  // when it carries a selection key.
  return n.rare && n.rare->selectable && n.text && !n.text->runs && !n.text->spans &&
         layout.get(n.node_id).has_value();
}

std::optional<NodoSeleccionable> selectable_node_in(Arbol arbol, std::uint64_t clave) {
  for (const auto& n : arbol.mounted->nodes) {
    // The first node carrying the key decides; if it is not selectable, the search ends with none
    // instead of trying later nodes with the same key.
    if (!n.rare || n.rare->selectable != clave)
      continue;
    if (!es_seleccionable(n, *arbol.layout))
      return std::nullopt;
    // The text pointer points into the mounted tree, so the result must not outlive that tree.
    return NodoSeleccionable{&*n.text, *arbol.layout->get(n.node_id)};
  }
  return std::nullopt;
}

std::optional<NodoSeleccionable> selectable_by_key(const RenderCache& cache, std::uint64_t clave) {
  // The overlay is searched first, so a key found there shadows the same key in the main tree.
  if (cache.overlay) {
    if (auto n =
            selectable_node_in({&cache.overlay->mounted, &cache.overlay->computed_layout}, clave))
      return n;
  }
  return selectable_node_in(principal(cache), clave);
}

namespace {

std::optional<std::string_view> familia(const tavok_compositor::TextSpec& t) {
  if (t.family)
    return std::string_view(*t.family);
  return std::nullopt;
}

// The width of a piece of one line, trailing spaces included.
float ancho_de(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
               std::string_view trozo) {
  // An empty piece measures 0 without any layout call, so a line's first boundary lies at the
  // line's own x.
  if (trozo.empty())
    return 0;
  return ts
      .layout_inner(trozo, t.size, std::nullopt, 0, t.line_height, t.italic, familia(t), t.weight,
                    t.underline, t.strikethrough, t.letter_spacing, t.word_spacing, false,
                    t.features, t.variations, t.width)
      .full_width;
}

bool es_continuacion(unsigned char c) {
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
  // Example: a node 40 high with a 24-high centred layout moves the text down by 8; a layout
  // taller than the node gets 0, never a negative shift.
  return t.align == 1 ? std::max(0.0f, (alto - l.height) * 0.5f) : 0.0f;
}

// The character boundaries of one line; its own line break is no place on it, except on the
// last line.
std::vector<std::size_t> bordes_de(std::string_view texto, const tavok_text::LineInfo& l,
                                   bool ultima) {
  // Both offsets are clamped to the text, so a line reaching past the text's end is cut at the end
  // rather than read outside.
  const std::size_t inicio = std::min(l.text_start, texto.size());
  std::size_t fin = std::min(l.text_end, texto.size());
  // Example: a line that is not the last, holding 'a', C3 B1 and a line break at offsets 0 to 3,
  // is trimmed to end at 3; its boundaries are 0, 1 and 3, and offset 2 is skipped as a
  // continuation byte.
  while (fin > inicio && (texto[fin - 1] == '\n' || texto[fin - 1] == '\r') && !ultima)
    --fin;
  std::vector<std::size_t> bordes;
  // fin is always included, so the list is never empty while the line's end is not before its
  // start; the callers rely on that for front, back and size minus one.
  for (std::size_t b = inicio; b <= fin; ++b)
    if (b == fin || !es_continuacion(static_cast<unsigned char>(texto[b])))
      bordes.push_back(b);
  return bordes;
}

// Where a boundary of the line lies along it.
float x_de(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
           const tavok_text::LineInfo& l, std::size_t b) {
  const std::string_view texto = t.text;
  const std::size_t inicio = std::min(l.text_start, texto.size());
  // Each call typesets the prefix from the line's start up to b again, so the cost grows with
  // every boundary measured.
  return l.x + ancho_de(ts, t, texto.substr(inicio, b - inicio));
}

} // namespace

std::size_t cursor_mas_cercano(tavok_text::Typesetter& ts, const tavok_compositor::TextSpec& t,
                               float ancho, float alto, float x, float y) {
  const auto layout = build_selectable_layout(ts, t, ancho);
  // With no lines, the only offset is 0.
  if (layout.lines.empty())
    return 0;
  // Removing the centring shift puts y in the layout's own coordinates.
  y -= baja(t, layout, alto);
  const tavok_text::LineInfo* linea = &layout.lines.front();
  // The last line whose top is at or above y wins: a point above the first line falls to the first
  // line, and one below the last falls to the last.
  for (const auto& l : layout.lines)
    if (y >= l.y)
      linea = &l;
  const auto bordes = bordes_de(t.text, *linea, linea == &layout.lines.back());
  // Positions grow along the line: the first boundary at or past x, or the one before it.
  std::size_t lo = 0, hi = bordes.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (x_de(ts, t, *linea, bordes[mid]) < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // On a tie, the earlier boundary wins.
  if (lo > 0 && std::abs(x_de(ts, t, *linea, bordes[lo - 1]) - x) <=
                    std::abs(x_de(ts, t, *linea, bordes[lo]) - x))
    --lo;
  return bordes[lo];
}

std::vector<Rect> rectangulos_de_seleccion(tavok_text::Typesetter& ts,
                                           const tavok_compositor::TextSpec& t, float ancho,
                                           float alto, std::size_t a, std::size_t b) {
  // Anchor and focus may arrive in either order.
  if (a > b)
    std::swap(a, b);
  std::vector<Rect> rects;
  const auto layout = build_selectable_layout(ts, t, ancho);
  const float dy = baja(t, layout, alto);
  for (const auto& l : layout.lines) {
    const auto bordes = bordes_de(t.text, l, &l == &layout.lines.back());
    // The range is clamped to this line's boundaries; a line it does not reach gives desde >=
    // hasta and is skipped.
    const std::size_t desde = std::max(a, bordes.front()), hasta = std::min(b, bordes.back());
    if (desde >= hasta)
      continue;
    const float x0 = x_de(ts, t, l, desde), x1 = x_de(ts, t, l, hasta);
    // A zero-width piece adds nothing. Rectangles are in the node's coordinates and include the
    // centring shift.
    if (x1 > x0)
      rects.push_back({x0, l.y + dy, x1 - x0, l.height});
  }
  return rects;
}

void pintar_seleccion(platform::vector::Scene& escena, tavok_text::Typesetter& ts,
                      const tavok_compositor::Mounted& mounted,
                      const tavok_compositor::ComputedLayout& layout, const Seleccion& sel) {
  for (const auto& n : mounted.nodes) {
    if (!n.rare || n.rare->selectable != sel.clave)
      continue;
    const auto r = layout.get(n.node_id);
    // The first node with the selection's key decides: if it is rich text or not laid out, nothing
    // is painted and no later node is tried.
    if (!n.text || n.text->runs || n.text->spans || !r)
      return;
    // Blue at alpha 80 out of 255.
    const auto azul = platform::geom::Color::rgba8(86, 148, 246, 80);
    // The node-relative rectangles are offset by the node's origin before filling.
    for (const auto& q : rectangulos_de_seleccion(ts, *n.text, r->w, r->h, sel.ancla, sel.foco))
      escena.fill(platform::vector::Fill::NonZero, platform::geom::Affine::identity(), azul,
                  std::nullopt,
                  platform::geom::Rect::from_origin_size(r->x + q.x, r->y + q.y, q.w, q.h));
    return;
  }
}

std::optional<std::string> texto_de_seleccion(const RenderCache& cache, const Seleccion& sel) {
  // A key present in both trees resolves to the overlay's node.
  const auto nodo = selectable_by_key(cache, sel.clave);
  if (!nodo)
    return std::nullopt;
  const std::string& texto = nodo->texto->text;
  const std::size_t a = std::min(sel.ancla, sel.foco), b = std::max(sel.ancla, sel.foco);
  // An end is usable only inside the text and not on a continuation byte; offset size itself, the
  // end of the text, counts. An end inside a multi-byte character gives none rather than a cut
  // character.
  auto en_borde = [&](std::size_t i) {
    return i <= texto.size() &&
           (i == texto.size() || !es_continuacion(static_cast<unsigned char>(texto[i])));
  };
  if (!en_borde(a) || !en_borde(b))
    return std::nullopt;
  // The bytes from the smaller end to the larger, whatever the order of anchor and focus.
  return texto.substr(a, b - a);
}

} // namespace tavok_ui::eventloop::impactos
