/*
 * Handles the over pass, which paints over-flagged subtrees and over painters on top of the main
 * scene. raise_over_gpu_painters flags drawing nodes that overlap an earlier GPU painter, so they
 * end up above GPU content. over_bbox bounds the area the over pass can touch, including shadows,
 * surrounding transforms, sticky offsets and a margin. paint_over_layers_at paints the
 * over-flagged subtrees, and paint_over_at calls over painters, both relative to a given origin,
 * while paint_gpu calls GPU painters with window rectangles. Setting the TAVOK_DEBUG_OVER variable
 * traces the over-flagged subtrees to stderr.
 */
#include "tavok_compositor/render/capas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "capas_detail.h"
#include "medicion_detail.h"
#include "pintado_detail.h"
#include "platform/json/json.h"

namespace tavok_compositor::render::capas {
namespace {

void widen(Region& box, const Shadow& s) {
  // The blur is counted three times over plus the spread. Example: box x 0..10, blur 2, spread 1,
  // offset_x 4 gives e = 7, so x0 = min(0, −3) = −3 and x1 = max(10, 21) = 21.
  const double e = 3 * s.blur + s.spread;
  const auto x0 = static_cast<float>(box.x0 + s.offset_x - e);
  const auto y0 = static_cast<float>(box.y0 + s.offset_y - e);
  const auto x1 = static_cast<float>(box.x1 + s.offset_x + e);
  const auto y1 = static_cast<float>(box.y1 + s.offset_y + e);
  box = {std::min(box.x0, x0), std::min(box.y0, y0), std::max(box.x1, x1), std::max(box.y1, y1)};
}

// The box around `box` carried by `t`.
Region bounds_under(const Region& box, const platform::geom::Affine& t) {
  // Starts empty, with +inf minima and −inf maxima, so the first corner sets the box.
  Region out{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (const auto& [x, y] : {std::pair{box.x0, box.y0}, std::pair{box.x1, box.y0},
                             std::pair{box.x0, box.y1}, std::pair{box.x1, box.y1}}) {
    const platform::geom::Point p = t.apply({x, y});
    const auto px = static_cast<float>(p.x), py = static_cast<float>(p.y);
    out = union_of(out, {px, py, px, py});
  }
  return out;
}

std::string debug_rect(const std::optional<Rect>& r) {
  // Without a rectangle, the text is "None"; otherwise the fields are printed in the same number
  // format as debug_number.
  if (!r)
    return "None";
  return "Some(Rect { x: " + detail::debug_number(r->x) + ", y: " + detail::debug_number(r->y) +
         ", w: " + detail::debug_number(r->w) + ", h: " + detail::debug_number(r->h) + " })";
}

} // namespace

namespace detail {

std::string debug_number(float v) {
  // NaN and infinities are spelled out before the shortest formatting is tried.
  if (std::isnan(v))
    return "NaN";
  if (std::isinf(v))
    return v < 0 ? "-inf" : "inf";
  return platform::json::format_shortest(v, {.min_exponent = -4, .max_exponent = 16,
                                             .point_in_exponent = true});
}

} // namespace detail

Region union_of(const Region& a, const Region& b) {
  const auto min_of = [](float u, float v) {
    // A NaN coordinate on one side yields the other side's value, so one NaN corner does not spoil
    // the union.
    return std::isnan(u) ? v : std::isnan(v) ? u : std::min(u, v);
  };
  const auto max_of = [](float u, float v) {
    return std::isnan(u) ? v : std::isnan(v) ? u : std::max(u, v);
  };
  return {min_of(a.x0, b.x0), min_of(a.y0, b.y0), max_of(a.x1, b.x1), max_of(a.y1, b.y1)};
}

std::optional<Region> over_bbox(std::span<const MountedNode> nodes, const ComputedLayout& layout) {
  std::optional<Region> out;
  auto take = [&](const MountedNode& n, const Rect& r, pintado::detail::Offset shift,
                  const std::optional<platform::geom::Affine>& placement) {
    // `shift` is the accumulated sticky offset of the node's sticky ancestors inside the subtree.
    Region box{r.x + shift.dx, r.y + shift.dy, r.x + r.w + shift.dx, r.y + r.h + shift.dy};
    if (n.rare) {
      if (n.rare->shadow)
        widen(box, *n.rare->shadow);
      for (const Effect& e : n.rare->effects) {
        if (e.kind == Effect::kDropShadow)
          widen(box, e.shadow);
      }
    }
    if (placement)
      box = bounds_under(box, *placement);
    // The first box found becomes the result, and later ones are unioned in.
    out = out ? union_of(*out, box) : box;
  };

  // Over painters draw at their nodes' layout rectangles.
  for (const MountedNode& n : nodes) {
    // Over painters on over-flagged nodes are counted by the subtree walk below instead.
    if (!n.over_layer && n.rare && n.rare->over_painter) {
      if (const auto r = layout.get(n.node_id))
        take(n, *r, {}, std::nullopt);
    }
  }
  // Over-flagged subtrees, placed as the over pass paints them: moved by what their
  // surroundings do to them, and inside the subtree by the sticky offsets of its nodes.
  pintado::detail::for_each_over_subtree(
      nodes, layout,
      [&](std::size_t from, std::size_t to, const pintado::detail::Surroundings& around) {
        std::optional<platform::geom::Affine> placement;
        // A transform is applied only when the surroundings are not the identity.
        if (around.space.current != platform::geom::Affine::identity())
          placement = around.space.current;
        pintado::detail::StickyContainers containers = around.space.containers;
        std::vector<std::pair<std::size_t, pintado::detail::Offset>> saved;
        pintado::detail::Offset shift;
        for (std::size_t j = from; j < to; ++j) {
          const MountedNode& m = nodes[j];
          containers.drop_ended(j);
          // Leaving a sticky node's subtree restores the shift saved when it was entered. The
          // stack keeps nested sticky nodes in order.
          while (!saved.empty() && saved.back().first <= j) {
            shift = saved.back().second;
            saved.pop_back();
          }
          const auto r = layout.get(m.node_id);
          if (!r)
            continue;
          if (m.rare && m.rare->sticky) {
            const pintado::detail::Offset o = containers.offsets(*m.rare->sticky, *r);
            if (o.dx != 0 || o.dy != 0) {
              saved.emplace_back(m.subtree_end, shift);
              shift = {shift.dx + o.dx, shift.dy + o.dy};
            }
          }
          // The node is entered as a sticky container only after its own offset is taken, so it
          // constrains its descendants, not itself.
          containers.enter(m, *r);
          take(m, *r, shift, placement);
        }
      });
  if (!out)
    return std::nullopt;
  // The box is padded by 8 on every side.
  return Region{out->x0 - 8, out->y0 - 8, out->x1 + 8, out->y1 + 8};
}

bool debug_over_enabled() {
  // Read once per process, so later changes to the environment are ignored.
  static const bool on = [] {
    const char* v = std::getenv("TAVOK_DEBUG_OVER");
    return v != nullptr && medicion::detail::is_valid_utf8(v);
  }();
  return on;
}

bool paint_over_layers_at(Scene& scene, std::span<const MountedNode> nodes,
                          const ComputedLayout& layout, tavok_text::Typesetter& ts,
                          NodeIndex hovered, NodeIndex pressed, float origin_x, float origin_y) {
  const bool debug = debug_over_enabled();
  const platform::geom::Affine shift = platform::geom::Affine::translate(
      -static_cast<double>(origin_x), -static_cast<double>(origin_y));
  std::size_t painted = 0;
  pintado::detail::for_each_over_subtree(
      nodes, layout,
      [&](std::size_t from, std::size_t to, const pintado::detail::Surroundings& around) {
        if (debug) {
          std::fprintf(stderr, "[over] capa #%zu idx=%zu subtree_end=%zu rect=%s\n", painted, from,
                       nodes[from].subtree_end,
                       debug_rect(layout.get(nodes[from].node_id)).c_str());
        }
        pintado::detail::paint_over_subtree(scene, nodes, layout, ts, hovered, pressed, from, to,
                                            shift, around);
        ++painted;
      });
  if (debug) {
    std::fprintf(stderr, "[over] total capas over pintadas: %zu (nodos=%zu)\n", painted,
                 nodes.size());
  }
  // Reports whether at least one over-flagged subtree was painted.
  return painted > 0;
}

namespace {

// Whether the node puts anything on the frame itself, or makes its subtree one group (alpha,
// blend, masks, filters, animations) that the over pass must take whole.
bool draws_of_its_own(const MountedNode& n) {
  if (n.text || n.fill || n.hover_fill || n.painter || n.alpha || n.underlay)
    return true;
  if (!n.rare)
    return false;
  const ViewRare& r = *n.rare;
  return r.shadow || r.border || !r.effects.empty() || r.gradient || r.pressed_fill || r.image ||
         r.mask_image || !r.mask_layers.empty() || r.blend || r.over_painter || r.backdrop_blur ||
         !r.filters.empty() || r.enter_exit || r.hero || r.ripple;
}

bool overlaps(const Rect& a, const Rect& b) {
  // Strict comparisons, so rectangles that only touch do not overlap. Example: {0,0,10,10} and
  // {10,0,5,5} fail at 10 < 10. A rectangle with zero width or height overlaps nothing.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

std::size_t raise_over_gpu_painters(std::span<MountedNode> nodes, const ComputedLayout& layout) {
  std::vector<Rect> painters; // rectangles of the GPU painters met so far
  std::size_t raised = 0;
  std::size_t i = 0;
  // Nodes are visited in paint order, so `painters` holds only GPU painters drawn before the
  // current node.
  while (i < nodes.size()) {
    MountedNode& n = nodes[i];
    // Index just past the node's subtree, clamped to the list and always at least i + 1.
    const std::size_t after = std::max(i + 1, std::min(n.subtree_end, nodes.size()));
    if (n.over_layer) {
      // Subtrees that are already over-flagged are skipped whole, and GPU painters inside them are
      // not recorded.
      i = after;
      continue;
    }
    const auto r = layout.get(n.node_id);
    const bool gpu = n.rare && n.rare->gpu_painter;
    if (r && !gpu && draws_of_its_own(n) &&
        std::any_of(painters.begin(), painters.end(),
                    [&](const Rect& p) { return overlaps(*r, p); })) {
      // The whole subtree is raised as a unit and skipped, so none of its descendants are examined
      // or counted.
      n.over_layer = true;
      ++raised;
      i = after;
      continue;
    }
    // A GPU painter itself is never raised. Its rectangle is recorded for the nodes after it.
    if (r && gpu)
      painters.push_back(*r);
    ++i;
  }
  return raised;
}

bool has_gpu_painter(std::span<const MountedNode> nodes) {
  return std::any_of(nodes.begin(), nodes.end(),
                     [](const MountedNode& n) { return n.rare && n.rare->gpu_painter; });
}

bool has_over_painter(std::span<const MountedNode> nodes) {
  return std::any_of(nodes.begin(), nodes.end(), [](const MountedNode& n) {
    return n.over_layer || (n.rare && n.rare->over_painter);
  });
}

bool paint_over_at(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                   tavok_text::Typesetter& ts, float origin_x, float origin_y) {
  bool called = false;
  // Over painters are called whether or not their node is over-flagged.
  for (const MountedNode& n : nodes) {
    if (!n.rare || !n.rare->over_painter)
      continue;
    const auto r = layout.get(n.node_id);
    if (!r)
      continue;
    (*n.rare->over_painter)(scene, ts, PaintRect{r->x - origin_x, r->y - origin_y, r->w, r->h});
    called = true;
  }
  return called;
}

bool paint_gpu(std::span<const MountedNode> nodes, const ComputedLayout& layout,
               const platform::gpu::Device& device, const platform::gpu::Queue& queue,
               platform::gpu::CommandEncoder& encoder, const platform::gpu::TextureView& target,
               std::uint32_t surface_width, std::uint32_t surface_height) {
  bool called = false;
  for (const MountedNode& n : nodes) {
    if (!n.rare || !n.rare->gpu_painter)
      continue;
    const auto r = layout.get(n.node_id);
    if (!r)
      continue;
    (*n.rare->gpu_painter)(device, queue, encoder, target, PaintRect{r->x, r->y, r->w, r->h},
                           surface_width, surface_height);
    called = true;
  }
  return called;
}

} // namespace tavok_compositor::render::capas
