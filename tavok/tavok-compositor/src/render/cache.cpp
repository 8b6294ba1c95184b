/*
 * Caches the painting of subtrees marked as cache boundaries. paint_cached scans the pre-ordered
 * node list, where each node's subtree runs to its subtree_end, and finds boundaries not nested in
 * subtrees that clip, transform, stick or open a layer. It paints the gaps between boundaries
 * directly. A boundary holding the hovered or pressed node, or content that refuses caching, is
 * painted directly too. Any other boundary is hashed from its nodes' drawn state relative to its
 * origin, and the cached scene under its key is reused when the hash matches or repainted at the
 * origin otherwise. Each cached scene is appended translated back into place, and gc then drops
 * entries whose keys were not marked this frame.
 */
#include "tavok_compositor/render/cache.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "pintado_detail.h"

namespace tavok_compositor::render::cache {

namespace geom = platform::geom;
using platform::vector::Hasher;

namespace {

// A boundary covers the node range [start, end) and is cached under `key`, which comes from the
// node's cache_boundary.
struct Boundary {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint64_t key = 0;
};

// Two 32-bit floats as one word, by their bit patterns: half the hashing steps.
std::uint64_t pair(float a, float b) {
  // Example: pair(1.0f, 0.0f) puts 0x3f800000 in the high half and 0 in the low half. Since bits
  // are compared, 0.0 and −0.0 count as different.
  return (std::uint64_t{std::bit_cast<std::uint32_t>(a)} << 32) | std::bit_cast<std::uint32_t>(b);
}

void hash_color_packed(const Color& c, Hasher& h) {
  h.write_u64(pair(c.r, c.g));
  h.write_u64(pair(c.b, c.a));
}

// A word of presence and boolean bits, set in order.
struct Bits {
  // Bits are set from bit 0 upward, one per `<<`. Callers here use at most 17, leaving bit 32 and
  // above for packed enums.
  std::uint64_t word = 0;
  int next = 0;
  Bits& operator<<(bool b) {
    word |= std::uint64_t{b} << next++;
    return *this;
  }
};

void hash_affine(const geom::Affine& t, Hasher& h) {
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) h.write_f64(v);
}

void hash_shadow(const Shadow& s, Hasher& h) {
  hash_color_packed(s.color, h);
  h.write_f64(s.blur);
  h.write_f64(s.spread);
  h.write_f64(s.offset_x);
  h.write_f64(s.offset_y);
}

void hash_insets(const Insets& i, Hasher& h) {
  h.write_u64(pair(i.top, i.right));
  h.write_u64(pair(i.bottom, i.left));
}

void hash_gradient(const Gradient& g, Hasher& h) {
  // Kind and extend are packed 8 bits apart in one word.
  h.write_u64(static_cast<std::uint64_t>(g.kind) | static_cast<std::uint64_t>(g.extend) << 8);
  for (double v : {g.start.x, g.start.y, g.end.x, g.end.y}) h.write_f64(v);
  h.write_u64(pair(g.start_radius, g.end_radius));
  h.write_u64(pair(g.start_angle, g.end_angle));
  // The stop count precedes the stops, so lists of different lengths cannot produce the same
  // stream.
  h.write_u64(g.stops.size());
  for (const auto& stop : g.stops) {
    h.write_f32(stop.offset);
    hash_color_packed(stop.color, h);
  }
}

void hash_image(const Image& img, std::uint8_t fit, Hasher& h) {
  // Pixels are identified by their data id, not their content.
  h.write_u64(img.data.id());
  // Width and height are reinterpreted bit for bit only so pair can pack them. Nothing is computed
  // on them as floats.
  h.write_u64(pair(std::bit_cast<float>(img.width), std::bit_cast<float>(img.height)));
  h.write_u64(static_cast<std::uint64_t>(img.format) | static_cast<std::uint64_t>(img.alpha_type) << 8 |
              static_cast<std::uint64_t>(img.x_extend) << 16 |
              static_cast<std::uint64_t>(img.y_extend) << 24 |
              static_cast<std::uint64_t>(img.quality) << 32 | std::uint64_t{fit} << 40);
  h.write_f32(img.alpha);
}

// Maps absent to 0, false to 1 and true to 2, so an unset style and an explicit false hash
// differently.
std::uint8_t tri(const std::optional<bool>& b) { return b ? (*b ? 2 : 1) : 0; }

void hash_text(const TextSpec& t, Hasher& h) {
  h.write_str(t.text);
  h.write_u64(pair(t.size, t.weight));
  hash_color_packed(t.color, h);
  h.write_u64(pair(t.line_height, t.width));
  h.write_u64(pair(t.letter_spacing, t.word_spacing));
  Bits bits;
  // Presence bits go first, so an absent optional is never confused with values that follow it.
  bits << t.italic << t.underline << t.strikethrough << t.no_wrap << t.break_anywhere
       << t.ellipsis << t.max_lines.has_value() << t.family.has_value() << t.runs.has_value()
       << t.spans.has_value() << !t.features.empty() << !t.variations.empty();
  h.write_u64(bits.word | std::uint64_t{t.align} << 32);
  if (t.max_lines) h.write_u64(*t.max_lines);
  if (t.family) h.write_str(*t.family);
  if (!t.features.empty()) h.write_str(t.features);
  if (!t.variations.empty()) h.write_str(t.variations);
  if (t.runs) {
    h.write_u64(t.runs->size());
    for (const ColorRun& r : *t.runs) {
      h.write_u64(r.start);
      h.write_u64(r.end);
      hash_color_packed(r.color, h);
    }
  }
  if (t.spans) {
    h.write_u64(t.spans->size());
    for (const TextSpan& s : *t.spans) {
      h.write_u64(s.start);
      h.write_u64(s.end);
      // An absent size or weight is written as −1. The presence bits that follow keep an explicit
      // −1 distinct.
      h.write_u64(pair(s.size.value_or(-1), s.weight.value_or(-1)));
      h.write_u64(std::uint64_t{tri(s.italic)} | std::uint64_t{tri(s.underline)} << 8 |
                  std::uint64_t{tri(s.strikethrough)} << 16 |
                  std::uint64_t{s.size.has_value()} << 24 | std::uint64_t{s.weight.has_value()} << 25 |
                  std::uint64_t{s.color.has_value()} << 26 | std::uint64_t{s.family.has_value()} << 27);
      if (s.family) h.write_str(*s.family);
      if (s.color) hash_color_packed(s.color->color, h);
    }
  }
}

// The extras, each optional value after a word of what is present.
void hash_rare(const ViewRare& r, Hasher& h) {
  Bits bits;
  bits << r.corner_radii.has_value() << r.border.has_value() << r.shadow.has_value()
       << r.transform.has_value() << r.translate_rel.has_value() << r.gradient.has_value()
       << r.gradient_absolute << r.image.has_value() << !r.effects.empty() << r.blend.has_value()
       << r.sticky.has_value() << r.transform_origin.has_value() << r.clip_path.data.has_value()
       << r.clip_polygon.vertices.has_value() << r.clip_ellipse.has_value()
       << r.clip_inset.has_value() << r.clip_padding.has_value();
  h.write_u64(bits.word | std::uint64_t{r.image_fit} << 32 |
              std::uint64_t{r.clip_path.fill_rule} << 40 |
              std::uint64_t{r.clip_polygon.fill_rule} << 48);
  if (r.corner_radii) {
    const CornerRadii& c = *r.corner_radii;
    for (double v : {c.top_left, c.top_right, c.bottom_right, c.bottom_left}) h.write_f64(v);
  }
  if (r.border) {
    h.write_f64(r.border->width);
    hash_color_packed(r.border->color, h);
  }
  if (r.shadow) hash_shadow(*r.shadow, h);
  if (r.transform) hash_affine(*r.transform, h);
  if (r.translate_rel) h.write_u64(pair(r.translate_rel->x, r.translate_rel->y));
  if (r.gradient) hash_gradient(*r.gradient, h);
  if (r.image) hash_image(*r.image, r.image_fit, h);
  // What changes the picture beyond the fields above.
  if (!r.effects.empty()) {
    h.write_u64(r.effects.size());
    for (const Effect& e : r.effects) {
      h.write_u8(e.kind);
      hash_shadow(e.shadow, h);
    }
  }
  if (r.blend) {
    h.write_u64(static_cast<std::uint64_t>(r.blend->mix) |
                static_cast<std::uint64_t>(r.blend->compose) << 8);
  }
  if (r.sticky) {
    const Sticky& s = *r.sticky;
    h.write_u64(pair(s.top.value_or(0), s.right.value_or(0)));
    h.write_u64(pair(s.bottom.value_or(0), s.left.value_or(0)));
    // Absent sides are written as 0 above. These bits tell an explicit 0 from an absent side.
    h.write_u64(std::uint64_t{s.top.has_value()} | std::uint64_t{s.right.has_value()} << 1 |
                std::uint64_t{s.bottom.has_value()} << 2 | std::uint64_t{s.left.has_value()} << 3);
  }
  if (r.transform_origin) {
    const TransformOrigin& o = *r.transform_origin;
    h.write_u64(pair(o.offset_x, o.offset_y));
    h.write_u64(pair(o.anchor_x, o.anchor_y));
  }
  if (r.clip_path.data) h.write_str(*r.clip_path.data);
  if (r.clip_polygon.vertices) {
    h.write_u64(r.clip_polygon.vertices->size());
    for (const PolygonVertex& v : *r.clip_polygon.vertices) {
      h.write_u64(pair(v.x_px, v.x_pct));
      h.write_u64(pair(v.y_px, v.y_pct));
    }
  }
  if (r.clip_ellipse) {
    const ClipEllipse& e = *r.clip_ellipse;
    h.write_u64(pair(e.cx_px, e.cx_pct));
    h.write_u64(pair(e.cy_px, e.cy_pct));
    for (const EllipseRadius& rad : {e.rx, e.ry}) {
      h.write_u64(pair(rad.px, rad.pct_w));
      h.write_u64(pair(rad.pct_h, rad.pct_diag));
      h.write_f32(rad.keyword);
    }
  }
  if (r.clip_inset) hash_insets(*r.clip_inset, h);
  if (r.clip_padding) hash_insets(*r.clip_padding, h);
}

}  // namespace

// Writes the four channels one by one, which is a different stream from the packed form used
// inside boundary hashes.
void hash_color(const Color& c, Hasher& h) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
}

// paint_cached records no boundary anywhere in the subtree of a node for which this holds.
bool excludes_boundaries(const MountedNode& n) {
  if (n.clip_children || n.alpha || n.over_layer) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.blend || r.transform || r.translate_rel || r.mask_image || r.sticky ||
         pintado::detail::has_clip_shape(r);
}

// Any such node inside a boundary makes paint_cached paint that boundary directly every frame.
bool refuses_caching(const MountedNode& n) {
  if (n.painter) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.gpu_painter || r.over_painter || r.mask_image || r.enter_exit || r.hero || r.ripple;
}

std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y) {
  Hasher h;
  // The node count comes first, so boundaries with different sizes start their streams
  // differently.
  h.write_u64(end - start);
  for (std::size_t i = start; i < end; ++i) {
    const MountedNode& n = nodes[i];
    // The rectangle relative to the origin, or a marker for a node without one.
    if (const auto rect = layout.get(n.node_id)) {
      // Position is relative to the boundary origin, so moving the whole boundary keeps its hash
      // and its cached scene.
      h.write_u64(pair(rect->x - origin_x, rect->y - origin_y));
      h.write_u64(pair(rect->w, rect->h));
      // Without a clipping ancestor a sticky node sticks to the window, so where it is drawn
      // depends on where it is, not only on where it is in the boundary.
      if (n.rare && n.rare->sticky) h.write_u64(pair(rect->x, rect->y));
    } else {
      // A fixed marker word for a node without a rectangle.
      h.write_u32(0xffffffffu);
    }
    // What is present, then the values. An over-flagged node is left out of the boundary's
    // painting, so the flag changes the picture too.
    Bits bits;
    bits << n.fill.has_value() << n.alpha.has_value() << n.clip_children << n.text.has_value()
         << n.rare.has_value() << n.over_layer;
    h.write_u64(bits.word);
    if (n.fill) hash_color_packed(*n.fill, h);
    // The corner radius is written whether or not it is set.
    h.write_f64(n.corner_radius);
    if (n.alpha) h.write_f32(*n.alpha);
    if (n.rare) hash_rare(*n.rare, h);
    if (n.text) hash_text(*n.text, h);
  }
  return h.finish();
}

void RepaintCache::gc() {
  // Only keys marked during the current frame survive. A boundary that is painted directly,
  // skipped or excluded in one frame therefore loses its entry.
  std::erase_if(m_entries, [&](const auto& e) { return !m_seen.contains(e.first); });
}

void paint_cached(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                  tavok_text::Typesetter& ts, NodeIndex hovered, NodeIndex pressed,
                  RepaintCache& cache) {
  // Called before any key is marked, at the start of each frame.
  cache.begin_frame();
  auto paint = [&](Scene& into, std::size_t from, std::size_t to, geom::Affine start) {
    pintado::paint_range(into, nodes, layout, ts, hovered, pressed, from, to, start);
  };
  // A gap or the tail is a piece of the main pass: an over-flagged node at its start belongs
  // to the over pass, though paint_range paints the first node of its range whatever it is.
  auto paint_main = [&](std::size_t from, std::size_t to) {
    while (from < to && nodes[from].over_layer) from = std::max(from + 1, nodes[from].subtree_end);
    // Skipping can overshoot `to`. Example: from = 3, to = 5 and node 3 over-flagged with
    // subtree_end 7 gives from = 7, and the range painted is the empty [5, 5).
    paint(scene, std::min(from, to), to, geom::Affine::identity());
  };

  // Finding boundaries: none inside a subtree that opens a layer, clips, transforms or
  // sticks, so that every piece starts from the identity with no layer open.
  std::vector<Boundary> boundaries;
  // Stack of subtree_end values of enclosing excluding nodes. A node is inside one while the stack
  // is non-empty.
  std::vector<std::size_t> exclusion;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!exclusion.empty() && exclusion.back() <= i) exclusion.pop_back();
    const MountedNode& n = nodes[i];
    if (exclusion.empty() && !n.over_layer && n.rare && n.rare->cache_boundary) {
      // A boundary inside another boundary is recorded too. The loop below skips it because the
      // outer one already covers it.
      boundaries.push_back({i, std::min(n.subtree_end, nodes.size()), *n.rare->cache_boundary});
    }
    if (excludes_boundaries(n)) exclusion.push_back(n.subtree_end);
  }
  if (boundaries.empty()) {
    // With no boundaries, nothing is marked this frame, so gc drops every entry.
    cache.gc();
    paint_main(0, nodes.size());
    return;
  }

  std::size_t h = 0;
  for (const Boundary& b : boundaries) {
    // 1-2.
    if (b.start < h) continue;
    if (h < b.start) paint_main(h, b.start);
    // 3.
    const auto rect = layout.get(nodes[b.start].node_id);
    // Without a rectangle, the origin is (0, 0), and the hash and cached scene use window
    // coordinates.
    const float x = rect ? rect->x : 0, y = rect ? rect->y : 0;
    // 4. Painted directly: hovered, pressed, or holding what changes by itself.
    const auto inside = [&](NodeIndex idx) { return idx && *idx >= b.start && *idx < b.end; };
    bool direct = inside(hovered) || inside(pressed);
    for (std::size_t i = b.start; !direct && i < b.end; ++i) direct = refuses_caching(nodes[i]);
    if (direct) {
      paint(scene, b.start, b.end, geom::Affine::identity());
      // Its key is not marked, so gc drops any cached entry for it this frame.
      h = b.end;
      continue;
    }
    // 5.
    const std::uint64_t hash = boundary_hash(nodes, layout, b.start, b.end, x, y);
    auto it = cache.m_entries.find(b.key);
    if (it != cache.m_entries.end() && it->second.hash == hash) {
      ++cache.m_hits;
    } else {
      ++cache.m_misses;
      CachedBoundary entry{Scene{}, hash};
      // Painted with the origin moved to (0, 0). The translate when appending below puts it back,
      // so a moved boundary reuses this scene.
      paint(entry.scene, b.start, b.end, geom::Affine::translate(-x, -y));
      it = cache.m_entries.insert_or_assign(b.key, std::move(entry)).first;
    }
    // 6-7.
    cache.m_seen.insert(b.key);
    scene.append(it->second.scene, geom::Affine::translate(x, y));
    h = b.end;
  }
  // The tail after the last boundary goes through the main pass.
  if (h < nodes.size()) paint_main(h, nodes.size());
  cache.gc();
}

}  // namespace tavok_compositor::render::cache
