/*
 * Draws the drag ghost from a drag payload. ancho_contenido measures the label and optional count,
 * caja turns that width and the pointer position into a box kept inside the window, and ghost_view
 * builds the view tree for that box. paint runs these in order on a fresh layout tree each call,
 * so nothing carries over between frames, then paints every mounted node into the caller's scene.
 */
#include "fantasma.h"

#include "eventloop/lay_out.h"

#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/pintado.h>
#include <tavok_compositor/view.h>
#include <tavok_text/draw.h>

#include <algorithm>
#include <string>

namespace tavok_ui::fantasma {

namespace {
using tavok_compositor::AlignItems;
using tavok_compositor::pct;
using tavok_compositor::pt;
using Color = platform::geom::Color;
using V = tavok_compositor::View<int>;
} // namespace

// Returns a reference into the payload, valid only while the payload lives.
const std::string& label(const tavok_compositor::CargaArrastre& payload) {
  return payload.payload_text;
}

// The item count is the number of file paths, so a text-only payload counts zero and gets no
// badge.
std::uint64_t count_(const tavok_compositor::CargaArrastre& payload) {
  return payload.paths.size();
}

float ancho_contenido(const tavok_compositor::CargaArrastre& payload) {
  float w = tavok_text::text_width(label(payload), 12);
  if (const auto n = count_(payload); n >= 2)
    w += tavok_text::text_width(std::to_string(n), 11) + 18;
  return w;
}

Box caja(float px, float py, float width, std::uint32_t sw, std::uint32_t sh) {
  // The 20 is added before clamping. Example: a measured width of 100 gives w = 120, and a width
  // of 300 is capped at 260.
  const float w = std::clamp(width + 20, 64.0f, 260.0f);
  const float h = 26;
  // Example: px = 500, w = 120, sw = 600 gives 500 + 14 + 120 = 634 > 600, so the box flips left
  // to max(500 − 14 − 120, 0) = 366.
  const float x = px + 14 + w <= static_cast<float>(sw) ? px + 14 : std::max(px - 14 - w, 0.0f);
  // Flipping up uses py − 40, which is the 14 gap plus the 26 height, so the box ends 14 above the
  // pointer. The result is clamped at 0.
  const float y = py + 14 + h <= static_cast<float>(sh) ? py + 14 : std::max(py - 40, 0.0f);
  return {x, y, w, h};
}

tavok_compositor::ViewNode ghost_view(const tavok_compositor::CargaArrastre& payload,
                                      const Box& c) {
  // The label may shrink to nothing (flex_shrink 1, min width 0) and is clipped by the box, while
  // the badge below has flex_shrink 0 and keeps its size.
  std::vector<V> children;
  children.push_back(V{}.text_aligned(label(payload), 12, Color::rgba8(238, 238, 242, 255), 0)
                         .text_weight(400)
                         .text_line_height(1.2f)
                         .text_no_wrap()
                         .flex_shrink(1)
                         .min_width(pt(0)));
  if (const auto n = count_(payload); n >= 2)
    children.push_back(V{}.text_aligned(std::to_string(n), 11, Color::rgba8(255, 255, 255, 255), 0)
                           .text_weight(400)
                           .text_line_height(1.2f)
                           .fill(Color::rgba8(86, 148, 246, 255))
                           .corner_radius(9)
                           .height(pt(18))
                           .min_width(pt(18))
                           .min_height(pt(18))
                           .padding(5, 0)
                           .flex_shrink(0));
  std::vector<V> root;
  root.push_back(V{}.absolute(pt(c.x), pt(c.y))
                     .size(pt(c.width), pt(c.height))
                     .row()
                     .align_items(AlignItems::Center)
                     .padding(10, 0)
                     .gap(8)
                     .fill(Color::rgba8(24, 24, 28, 236))
                     .corner_radius(7)
                     .border(1, Color::rgba8(255, 255, 255, 46))
                     .clip_children()
                     .children(std::move(children)));
  // The root fills the window, so the box's absolute coordinates from caja are window coordinates.
  return V{}.size(pct(100), pct(100)).children(std::move(root)).into_node();
}

void paint(platform::vector::Scene& scene, const tavok_compositor::CargaArrastre& payload, float px,
           float py, std::uint32_t sw, std::uint32_t sh, tavok_text::Typesetter& ts) {
  namespace montaje = tavok_compositor::render::montaje;
  const Box c = caja(px, py, ancho_contenido(payload), sw, sh);
  tavok_compositor::LayoutTree tree;
  const auto mounted = montaje::mount(tree, ghost_view(payload, c));
  // The layout is computed at the window size the box was placed in.
  const auto layout =
      eventloop::lay_out(tree, mounted, ts, {sw, sh}, std::nullopt, "layout del fantasma");
  platform::geom::Affine identity;
  // Paints every mounted node, from 0 to nodes.size(), with no offset or scale.
  tavok_compositor::render::pintado::paint_range(scene, mounted.nodes, layout, ts, std::nullopt,
                                                 std::nullopt, 0, mounted.nodes.size(), identity);
}

} // namespace tavok_ui::fantasma
