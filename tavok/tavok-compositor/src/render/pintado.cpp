// The paint walk over the mounted list, one numbered step per stage of a node.

#include "tavok_compositor/render/pintado.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "pintado_detail.h"
#include "tavok_compositor/render/medicion.h"
#include "tavok_text/draw.h"
#include "tavok_text/typesetter.h"

namespace tavok_compositor::render::pintado {

namespace geom = platform::geom;
namespace vec = platform::vector;
using geom::Affine;

namespace {

// This value is shared by every walk and loaded once per walk as its budget. It limits blend and
// opacity layers only; mask and clip layers open past it.
std::atomic<std::size_t> g_max_layers{4};  // MAX_CAPAS

// Past this many clips for children an image goes without its own rounded clip. Clips for
// children themselves open at every depth: a click finds only what they let through, so
// they must hide what lies outside them however deep they nest.
constexpr std::size_t kMaxClipDepth = 3;
constexpr vec::BlendMode kDefaultBlend{};

// An open scene layer, closed once the walk reaches index end, the opening node's subtree end.
struct LayerEntry {
  std::size_t end = 0;
  const MountedNode* mask = nullptr;  // pending mask: drawn before the layer closes
  geom::Rect mask_rect;
  Affine mask_transform;
  bool clip = false;  // a clip layer for children
};

struct Walk {
  vec::Scene& scene;
  std::span<const MountedNode> nodes;
  const ComputedLayout& layout;
  tavok_text::Typesetter& ts;
  NodeIndex hovered;
  NodeIndex pressed;
  detail::Pass pass;
  // The transform a walk starts from. draw_painter compares it with identity in the over pass.
  Affine start;
  std::size_t budget = 4;
  bool probe = false;

  detail::NodeSpace space;  // the transform the walk draws under, and what restores it
  std::vector<LayerEntry> layers;
  std::size_t clip_depth = 0;
  // These counts are only kept while probing and are reported at the end of walk_range.
  std::size_t deepest = 0, images_drawn = 0, images_present = 0;
  std::optional<vec::Scene> scratch;  // the over pass's painter scene
};

geom::Rect corners(const Rect& r) { return geom::Rect::from_origin_size(r.x, r.y, r.w, r.h); }

// Steps 1 and the end of the walk: a layer closes, drawing its pending mask first.
void close_layer(Walk& w) {
  // The entry is copied before the pop because the mask is drawn from it afterwards. The mask is
  // drawn while the layer is still open, so it applies to everything the layer holds.
  const LayerEntry e = w.layers.back();
  w.layers.pop_back();
  if (e.mask) {
    const ViewRare& rare = *e.mask->rare;
    paint_mask_close(w.scene, *rare.mask_image, rare.mask_layers, e.mask_rect, e.mask_transform,
                     rare.mask_placement);
  }
  // Only clip layers count toward clip depth.
  if (e.clip && w.clip_depth > 0) --w.clip_depth;
  w.scene.pop_layer();
}

// Steps 12 and 13.
void draw_shadow(Walk& w, const Shadow& s, const Rect& r, double corner_radius) {
  // Written as !(x > 0), so a NaN value also skips the shadow.
  if (!(s.color.a > 0) || !(r.w > 0) || !(r.h > 0)) return;
  // The box is the rect, offset and grown by spread on each side. For example, r = (10, 10, 100,
  // 50) with offset (2, 4) and spread 3 gives (9, 11) to (115, 67).
  const geom::Rect box{r.x + s.offset_x - s.spread, r.y + s.offset_y - s.spread,
                       r.x + r.w + s.offset_x + s.spread, r.y + r.h + s.offset_y + s.spread};
  // A negative spread can shrink the radius, which is clamped at zero.
  w.scene.draw_blurred_rounded_rect(w.space.current, box, s.color,
                                    std::max(s.spread + corner_radius, 0.0), s.blur);
}

// Step 14.
void draw_fill(Walk& w, const MountedNode& n, const ViewRare& rare, std::size_t k,
               const Rect& r) {
  std::optional<Color> interaction;
  if (w.pressed == k) {
    // Pressed prefers pressed_fill, then hover_fill, then fill; hovered prefers hover_fill, then
    // fill. Either can still be empty when the node sets none.
    interaction = rare.pressed_fill ? rare.pressed_fill : n.hover_fill ? n.hover_fill : n.fill;
  } else if (w.hovered == k) {
    interaction = n.hover_fill ? n.hover_fill : n.fill;
  }
  if (!interaction && !rare.gradient && !n.fill) return;
  const geom::RoundedRect shape =
      node_rrect(r.x, r.y, r.x + r.w, r.y + r.h, n.corner_radius, rare.corner_radii, 0);
  // An interaction colour wins over a gradient, and a gradient wins over the plain fill.
  if (interaction) {
    w.scene.fill(vec::Fill::NonZero, w.space.current, *interaction, std::nullopt, shape);
  } else if (rare.gradient) {
    const Affine& at = w.space.current;
    const Affine brush =
        rare.gradient_absolute ? at : at * Affine::translate(r.x, r.y) * Affine::scale(r.w, r.h);
    w.scene.fill(vec::Fill::NonZero, w.space.current, *rare.gradient, brush, shape);
  } else {
    w.scene.fill(vec::Fill::NonZero, w.space.current, *n.fill, std::nullopt, shape);
  }
}

// Step 15: the stroke lies inside the node's box.
void draw_border(Walk& w, const MountedNode& n, const ViewRare& rare, const Rect& r) {
  if (!rare.border) return;
  const Border& b = *rare.border;
  if (!(b.width > 0) || !(b.color.a > 0) || !(r.w > 0) || !(r.h > 0)) return;
  const geom::RoundedRect shape = node_rrect(r.x, r.y, r.x + r.w, r.y + r.h, n.corner_radius,
                                             rare.corner_radii, b.width / 2);
  vec::Stroke stroke{.width = b.width,
                     .join = vec::Join::Round,
                     .start_cap = vec::Cap::Round,
                     .end_cap = vec::Cap::Round,
                     .miter_limit = 4};
  w.scene.stroke(stroke, w.space.current, b.color, std::nullopt, shape);
}

// Step 16.
void draw_image(Walk& w, const MountedNode& n, const ViewRare& rare, const Rect& r) {
  if (!rare.image) return;
  // The image is counted before the size check, so an empty box or a zero-sized image is present
  // but not drawn.
  ++w.images_present;
  const Image& img = *rare.image;
  if (!(r.w > 0) || !(r.h > 0) || img.width == 0 || img.height == 0) return;
  const double iw = img.width, ih = img.height;
  double sx = 1, sy = 1;
  bool centred = true;
  // Cover scales uniformly by the larger ratio and contain by the smaller. Fill stretches each
  // axis and is not centred, and none keeps scale 1.
  switch (rare.image_fit) {
  case image_fit::kCover: sx = sy = std::max(r.w / iw, r.h / ih); break;
  case image_fit::kFill:
    sx = r.w / iw;
    sy = r.h / ih;
    centred = false;
    break;
  case image_fit::kNone: break;
  default: sx = sy = std::min(r.w / iw, r.h / ih); break;  // contain, and no fit given
  }
  // A NaN scale falls back to the width ratio on both axes.
  if (std::isnan(sx)) sx = sy = r.w / iw;
  double px = r.x, py = r.y;
  // For example, contain fits a 100 x 100 image in a 200 x 100 box at scale 1 with px = r.x + 50.
  // Cover uses scale 2 and py = r.y - 50, and the clip trims the overflow when it opens.
  if (centred) {
    px += (r.w - iw * sx) * 0.5;
    py += (r.h - ih * sy) * 0.5;
  }
  const bool clip = w.clip_depth < kMaxClipDepth;
  if (w.probe) {
    ++w.images_drawn;
    // The image's own clip layer counts toward the deepest nesting seen.
    w.deepest = std::max(w.deepest, w.layers.size() + (clip ? 1 : 0));
  }
  if (clip) {
    w.scene.push_layer(kDefaultBlend, 1, w.space.current,
                       node_rrect(r.x, r.y, r.x + r.w, r.y + r.h, n.corner_radius,
                                  rare.corner_radii, 0));
  }
  w.scene.draw_image(img, w.space.current * Affine::translate(px, py) * Affine::scale(sx, sy));
  if (clip) w.scene.pop_layer();
}

// Step 17: a painter draws in layout coordinates; the over pass shifts it with the subtree.
void draw_painter(Walk& w, const Painter& painter, const Rect& r) {
  const PaintRect rect{r.x, r.y, r.w, r.h};
  // In the main pass, or when start is identity, the painter draws straight into the scene.
  if (w.pass == detail::Pass::Main || w.start == Affine::identity()) {
    (*painter)(w.scene, w.ts, rect);
    return;
  }
  // The scratch scene is created once per walk and reset before each painter, then appended under
  // start.
  if (!w.scratch) w.scratch.emplace();
  w.scratch->reset();
  (*painter)(*w.scratch, w.ts, rect);
  w.scene.append(*w.scratch, w.start);
}

// Step 18.
void draw_text(Walk& w, const TextSpec& t, const Rect& r) {
  const PlacedText placed = place_text(w.ts, t, r);
  const Affine at = w.space.current * Affine::translate(r.x, placed.top);
  // Spans or runs carry their own brushes; otherwise the whole layout is drawn in t.color.
  if ((t.spans && !t.spans->empty()) || t.runs)
    tavok_text::draw_layout_runs_xf(w.scene, placed.layout, at);
  else
    tavok_text::draw_layout_xf(w.scene, placed.layout, t.color, at);
}

// Step 19.
void open_children_clip(Walk& w, const MountedNode& n, const ViewRare& rare, const Rect& r) {
  if (!n.clip_children) return;
  std::optional<detail::ClipShape> clip = detail::children_clip(rare, r);
  if (!clip) return;  // unparseable path data: the children go unclipped
  w.scene.push_layer(kDefaultBlend, 1, w.space.current, clip->path, clip->rule);
  // The layer ends at the node's subtree end, so the clip covers every descendant and closes
  // before the next sibling.
  w.layers.push_back({.end = n.subtree_end, .clip = true});
  ++w.clip_depth;
}

void paint_node(Walk& w, const MountedNode& n, std::size_t k, const Rect& r) {
  const ViewRare& rare = n.rare_or_default();

  // 5. Underlay, before the node's own transform.
  if (n.underlay) w.scene.append(*n.underlay, w.space.current);

  // 6-8. Sticky offsets, the node as a sticky container, the node's transform.
  w.space.enter(n, r);
  // 9. Blend layer, within the budget.
  if (rare.blend && w.layers.size() < w.budget) {
    // With a budget of 4 and four layers already open, both this layer and the opacity layer are
    // skipped, and the subtree paints without them.
    w.scene.push_layer(*rare.blend, 1, w.space.current, corners(r));
    w.layers.push_back({.end = n.subtree_end});
  }
  // 10. Opacity layer, within the budget.
  if (n.alpha && w.layers.size() < w.budget) {
    const float a = std::clamp(*n.alpha, 0.0f, 1.0f);
    w.scene.push_layer(kDefaultBlend, a, w.space.current, corners(r));
    w.layers.push_back({.end = n.subtree_end});
  }
  // 11. Mask layer, always.
  if (rare.mask_image) {
    // The mask layer opens whatever the budget. Blend, opacity and mask layers share one end, so
    // they close mask first and blend last.
    w.scene.push_layer(kDefaultBlend, 1, w.space.current, corners(r));
    w.layers.push_back(
        {.end = n.subtree_end, .mask = &n, .mask_rect = corners(r),
         .mask_transform = w.space.current});
  }
  // 12-13. Shadows: the node's, then the extra ones from last to first.
  if (rare.shadow) draw_shadow(w, *rare.shadow, r, n.corner_radius);
  // Only drop-shadow effects are drawn here.
  for (auto e = rare.effects.rbegin(); e != rare.effects.rend(); ++e) {
    if (e->kind == Effect::kDropShadow) draw_shadow(w, e->shadow, r, n.corner_radius);
  }
  // 14-18.
  draw_fill(w, n, rare, k, r);
  draw_border(w, n, rare, r);
  draw_image(w, n, rare, r);
  if (n.painter) draw_painter(w, n.painter, r);
  if (n.text) draw_text(w, *n.text, r);
  // 19-20.
  open_children_clip(w, n, rare, r);
  // This is sampled after the children clip opens, so that clip counts too.
  if (w.probe) w.deepest = std::max(w.deepest, w.layers.size());
}

}  // namespace

std::size_t max_capas() { return g_max_layers.load(std::memory_order_relaxed); }

void set_max_capas(std::size_t n) {
  // A zero is ignored, so the budget never drops to zero.
  if (n != 0) g_max_layers.store(n, std::memory_order_relaxed);
}

PlacedText place_text(tavok_text::Typesetter& ts, const TextSpec& t, const Rect& r) {
  const std::optional<std::string_view> family =
      t.family ? std::optional<std::string_view>(*t.family) : std::nullopt;
  PlacedText out;
  bool may_centre = true;
  if (t.spans && !t.spans->empty()) {
    // Spans and wrapping plain text are laid out at width r.w + 1. no_wrap text gets no width
    // limit, and runs get none either.
    out.layout = ts.layout_spans(t.text, t.size, tavok_text::RunBrush{t.color}, t.weight,
                                 t.line_height, t.italic, family, t.underline, t.strikethrough,
                                 *t.spans, r.w + 1.0f, t.align);
  } else if (t.runs) {
    out.layout = ts.layout_runs(t.text, t.size, tavok_text::RunBrush{t.color}, *t.runs, t.align,
                                t.line_height, t.weight, t.underline, t.strikethrough, family);
    // Run layouts keep their top at r.y.
    may_centre = false;
  } else {
    const std::optional<float> max_width =
        t.no_wrap ? std::nullopt : std::optional<float>(r.w + 1.0f);
    out.layout = ts.layout_clamped(t.text, t.size, max_width, t.align, t.line_height, t.italic,
                                   family, t.weight, t.max_lines, t.ellipsis, t.underline,
                                   t.strikethrough, t.letter_spacing, t.word_spacing,
                                   t.break_anywhere, t.features, t.variations, t.width);
  }
  out.top = r.y;
  // This applies only when align equals 1. For example, r.h = 100 with a layout 40 high gives top
  // = r.y + 30. Text taller than the box stays at r.y and is never moved up.
  if (may_centre && t.align == 1) out.top += std::max(0.0, (r.h - out.layout.height) * 0.5);
  return out;
}

namespace detail {

namespace {

void walk_range(Walk& w, std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to) {
    // 1. Close ended layers.
    while (!w.layers.empty() && w.layers.back().end <= k) close_layer(w);
    // 2. Restore ended transforms; drop ended sticky containers.
    w.space.leave_ended(k);
    // Layers and transforms of ended subtrees are released above, before node k paints, so it
    // never lands inside a sibling's layer.
    const MountedNode& n = w.nodes[k];
    // 3. Over-flagged subtrees belong to the over layer.
    if (k != from && n.over_layer && w.pass == Pass::Main) {
      // Taking the max with k + 1 keeps the walk advancing even when subtree_end is not past k.
      k = std::max(k + 1, n.subtree_end);
      continue;
    }
    // 4. A node without a rectangle paints nothing of itself; its children still paint.
    if (const auto r = w.layout.get(n.node_id)) paint_node(w, n, k, *r);
    // k advances by one even for a node without a rectangle, so its descendants are still visited.
    ++k;
  }
  while (!w.layers.empty()) close_layer(w);
  // The check to > from keeps the node count from underflowing on an empty or reversed range.
  if (w.probe) {
    medicion::reportar_capas(w.deepest, w.images_drawn, w.images_present,
                             to > from ? to - from : 0);
  }
}

}  // namespace

void paint_range_pass(Scene& scene, std::span<const MountedNode> nodes,
                      const ComputedLayout& layout, tavok_text::Typesetter& ts, NodeIndex hovered,
                      NodeIndex pressed, std::size_t from, std::size_t to, Affine& transform,
                      Pass pass) {
  // The incoming transform is both the start and the current transform.
  Walk w{scene, nodes, layout, ts, hovered, pressed, pass, transform};
  w.budget = max_capas();
  w.probe = medicion::sonda_capas_activa();
  w.space.current = transform;
  walk_range(w, from, to);
  // The final current transform is written back, so the caller continues from it.
  transform = w.space.current;
}

void paint_over_subtree(Scene& scene, std::span<const MountedNode> nodes,
                        const ComputedLayout& layout, tavok_text::Typesetter& ts,
                        NodeIndex hovered, NodeIndex pressed, std::size_t from, std::size_t to,
                        const Affine& shift, const Surroundings& around) {
  Walk w{scene, nodes, layout, ts, hovered, pressed, Pass::Over, shift};
  w.budget = max_capas();
  w.probe = medicion::sonda_capas_activa();
  // The shift goes on top of the transform the surroundings left, or stands alone when that
  // transform is identity.
  w.space.current =
      around.space.current == Affine::identity() ? shift : shift * around.space.current;
  // Sticky containers are copied, so sticky nodes in the subtree get the same offsets as in the
  // main pass.
  w.space.containers = around.space.containers;
  // The clips of the ancestors, as the main pass opens them, stay open over the subtree.
  for (const OpenClip& c : around.clips) {
    // Ancestor clips reopen outermost first, each under shift times the transform it opened under.
    // A clip whose path fails to parse is skipped, as in open_children_clip.
    const auto shape = children_clip(c.node->rare_or_default(), c.rect);
    if (!shape) continue;
    w.scene.push_layer(kDefaultBlend, 1, shift * c.transform, shape->path, shape->rule);
    // Each ancestor's subtree end lies at or past to, so these layers stay open over the whole
    // range and close in the final loop of walk_range.
    w.layers.push_back({.end = c.node->subtree_end, .clip = true});
    ++w.clip_depth;
  }
  walk_range(w, from, to);
}

}  // namespace detail

void paint_range(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                 tavok_text::Typesetter& ts, NodeIndex hovered, NodeIndex pressed,
                 std::size_t from, std::size_t to, Affine& transform) {
  // The main pass leaves over-flagged subtrees below from to the over pass.
  detail::paint_range_pass(scene, nodes, layout, ts, hovered, pressed, from, to, transform,
                           detail::Pass::Main);
}

}  // namespace tavok_compositor::render::pintado
