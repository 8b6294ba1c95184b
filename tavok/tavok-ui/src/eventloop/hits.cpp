/*
 * Finds nodes under the pointer in the last frame's mounted trees and builds the render cache that
 * those lookups read when the current views have not been painted. A Tree pairs a mounted tree
 * with its layout: hit_at runs a probe over it, and hit_of turns the index into a bounds-checked
 * Hit. fill_hit_cache takes the previous mount and layout out of the window state to recycle them,
 * then stores the new cache. The click diagnostics print from the same tree that a click consults.
 */
#include "eventloop/hits.h"

#include "eventloop/lay_out.h"

#include <tavok_ui/fatal.h>

#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/render/retenido.h>

#include <tavok_hal/aviso.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavok_ui::eventloop::hits {

namespace hit = tavok_compositor::render::hit;

Tree from_click(const RenderCache& cache) {
  if (cache.overlay)
    return {&cache.overlay->mounted, &cache.overlay->computed_layout};
  return principal(cache);
}

Tree principal(const RenderCache& cache) {
  return {&cache.mounted, &cache.computed_layout};
}

std::optional<Hit> hit_of(Tree tree, std::optional<std::size_t> idx) {
  // An index past the end gives none rather than reading out of range; a node with no entry in the
  // layout still yields a Hit, with an empty rect.
  if (!idx || *idx >= tree.mounted->nodes.size())
    return std::nullopt;
  const auto& n = tree.mounted->nodes[*idx];
  return Hit{*idx, &n, tree.layout->get(n.node_id)};
}

std::optional<Hit> hit_at(Tree tree, HitProbe probe, float x, float y) {
  return hit_of(tree, probe(tree.mounted->nodes, *tree.layout, x, y));
}

std::optional<ClickHit> lookup_click_hit(Tree tree, float x, float y) {
  const auto h = hit_at(tree, hit::hit_test_click, x, y);
  if (!h)
    return std::nullopt;
  const auto& r = h->raro();
  return ClickHit{tavok_compositor::press::PressHandlers::of(*h->node), r.on_press_at, r.drag_key,
                  r.drag_payload, h->rect};
}

void fill_hit_cache(WindowState& s, tavok_compositor::ViewNode view,
                    std::optional<tavok_compositor::ViewNode> overlay,
                    std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                    std::pair<std::uint32_t, std::uint32_t> size, float px, float py) {
  namespace retenido = tavok_compositor::render::retenido;
  // Both are taken out and left empty so the incremental mount and lay_out_main can recycle them
  // instead of building from nothing.
  auto previous = std::exchange(s.mounted, std::nullopt);
  auto previous_layout = std::exchange(s.computed_layout, std::nullopt);
  auto mounted = retenido::mount_incremental_reciclando(s.layout, std::move(view),
                                                        std::move(s.retained), std::move(previous));
  // The retained state went into the mount by move and is put back from its result.
  s.retained = std::move(mounted.retained);
  RenderCache cache{.mounted = std::move(mounted.mounted)};
  lay_out_main(s, cache, std::move(memos), size, std::move(previous_layout));
  if (overlay)
    cache.overlay = mount_overlay(s, std::move(*overlay), size, px, py);
  // This tree was never painted: the kept scene is older than it.
  s.last_gpu_work.reset();
  s.render_cache = std::move(cache);
}

bool has_double_tap(const MountedNode& n) {
  return n.rare && (n.rare->double_tap_msg || n.rare->on_double_tap_at);
}
bool has_long_press(const MountedNode& n) {
  return n.rare && (n.rare->long_press_msg || n.rare->on_long_press_at);
}

bool click_diag_enabled() {
  // Unlike the over switches, any value turns this on, even an empty one or one that is not UTF-8;
  // the variable is read on the first call only.
  static const bool active = std::getenv("TAVOK_CLICK_DIAG") != nullptr;
  return active;
}

namespace {
std::string no_decimals(double v) {
  char b[64];
  // %.0f rounds to whole units, so 12.6 prints as 13.
  std::snprintf(b, sizeof b, "%.0f", v);
  return b;
}
std::string point_text(float x, float y) {
  return "(" + no_decimals(x) + "," + no_decimals(y) + ")";
}
} // namespace

void diagnose_click(const RenderCache& cache, float px, float py, bool cache_current) {
  using tavok_hal::aviso::write_line;
  const std::string cursor = point_text(px, py);
  write_line("[click-diag] handle_left_press cursor=" + cursor +
             " cache=" + (cache_current ? "vigente" : "frío→reconstruido"));
  // This is the tree a click consults, so while an overlay exists no main-tree node is listed.
  const Tree tree = from_click(cache);
  if (auto h = hit_at(tree, hit::hit_test_click, px, py)) {
    std::string rect = "None";
    if (h->rect)
      rect = "Some(" + no_decimals(h->rect->x) + ", " + no_decimals(h->rect->y) + ", " +
             no_decimals(h->rect->w) + ", " + no_decimals(h->rect->h) + ")";
    write_line("[click-diag] cursor=" + cursor + " GANA idx=" + std::to_string(h->idx) +
               " rect=" + rect + " on_click=" + (h->node->on_click ? "true" : "false") +
               " on_click_screen=" + (h->raro().on_press_at ? "true" : "false") +
               " over_layer=" + (h->node->over_layer ? "true" : "false"));
  } else {
    write_line("[click-diag] cursor=" + cursor + " sin hit");
  }
  const auto& nodes = tree.mounted->nodes;
  // Every over-layer node whose rectangle contains the cursor is listed, not only the winner, so
  // overlapping over-layers all show up.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!nodes[i].over_layer)
      continue;
    const auto r = tree.layout->get(nodes[i].node_id);
    // The test is half-open: a point on the left or top edge is inside, one on the right or bottom
    // edge is not, and a node without a layout is skipped.
    if (!r || !(r->x <= px && px < r->x + r->w && r->y <= py && py < r->y + r->h))
      continue;
    write_line("[click-diag]   over idx=" + std::to_string(i) +
               " subtree_end=" + std::to_string(nodes[i].subtree_end) + " rect=(" +
               no_decimals(r->x) + "," + no_decimals(r->y) + "," + no_decimals(r->w) + "," +
               no_decimals(r->h) + ") → contiene el cursor");
  }
}

std::vector<std::uint64_t> focus_order_of(const RenderCache& cache) {
  // Always the main tree, even while an overlay exists.
  return hit::focus_order(cache.mounted.nodes, cache.computed_layout);
}

} // namespace tavok_ui::eventloop::hits
