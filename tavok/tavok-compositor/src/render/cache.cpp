#include "tavok_compositor/render/cache.h"

#include <vector>

namespace tavok_compositor::render::cache {

namespace geom = platform::geom;
using platform::vector::Hasher;

namespace {

struct Boundary {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint64_t key = 0;
};

void hash_affine(const geom::Affine& t, Hasher& h) {
  for (double v : {t.a, t.b, t.c, t.d, t.e, t.f}) h.write_f64(v);
}

void hash_shadow(const Shadow& s, Hasher& h) {
  hash_color(s.color, h);
  h.write_f64(s.blur);
  h.write_f64(s.spread);
  h.write_f64(s.offset_x);
  h.write_f64(s.offset_y);
}

void hash_insets(const std::optional<Insets>& i, Hasher& h) {
  h.write_bool(i.has_value());
  if (i) {
    for (float v : {i->top, i->right, i->bottom, i->left}) h.write_f32(v);
  }
}

void hash_opt_f32(const std::optional<float>& v, Hasher& h) {
  h.write_bool(v.has_value());
  if (v) h.write_f32(*v);
}

void hash_gradient(const Gradient& g, Hasher& h) {
  h.write_u8(static_cast<std::uint8_t>(g.kind));
  for (double v : {g.start.x, g.start.y, g.end.x, g.end.y}) h.write_f64(v);
  for (float v : {g.start_radius, g.end_radius, g.start_angle, g.end_angle}) h.write_f32(v);
  h.write_u8(static_cast<std::uint8_t>(g.extend));
  h.write_u64(g.stops.size());
  for (const auto& stop : g.stops) {
    h.write_f32(stop.offset);
    hash_color(stop.color, h);
  }
}

void hash_image(const Image& img, Hasher& h) {
  h.write_u64(img.data.id());
  h.write_u32(img.width);
  h.write_u32(img.height);
  h.write_u8(static_cast<std::uint8_t>(img.format));
  h.write_u8(static_cast<std::uint8_t>(img.alpha_type));
  h.write_u8(static_cast<std::uint8_t>(img.x_extend));
  h.write_u8(static_cast<std::uint8_t>(img.y_extend));
  h.write_u8(static_cast<std::uint8_t>(img.quality));
  h.write_f32(img.alpha);
}

void hash_opt_str(const std::optional<std::string>& s, Hasher& h) {
  h.write_bool(s.has_value());
  if (s) h.write_str(*s);
}

void hash_text(const TextSpec& t, Hasher& h) {
  h.write_str(t.text);
  h.write_f32(t.size);
  hash_color(t.color, h);
  h.write_f32(t.weight);
  h.write_f32(t.line_height);
  h.write_bool(t.italic);
  h.write_u8(t.align);
  // Everything else that changes the drawn text.
  hash_opt_str(t.family, h);
  h.write_str(t.features);
  h.write_str(t.variations);
  h.write_f32(t.letter_spacing);
  h.write_f32(t.word_spacing);
  h.write_f32(t.width);
  h.write_bool(t.underline);
  h.write_bool(t.strikethrough);
  h.write_bool(t.no_wrap);
  h.write_bool(t.break_anywhere);
  h.write_bool(t.ellipsis);
  h.write_bool(t.max_lines.has_value());
  h.write_u64(t.max_lines.value_or(0));
  h.write_bool(t.runs.has_value());
  if (t.runs) {
    h.write_u64(t.runs->size());
    for (const ColorRun& r : *t.runs) {
      h.write_u64(r.start);
      h.write_u64(r.end);
      hash_color(r.color, h);
    }
  }
  h.write_bool(t.spans.has_value());
  if (t.spans) {
    h.write_u64(t.spans->size());
    for (const TextSpan& s : *t.spans) {
      h.write_u64(s.start);
      h.write_u64(s.end);
      hash_opt_f32(s.size, h);
      hash_opt_f32(s.weight, h);
      h.write_u8(s.italic ? (*s.italic ? 2 : 1) : 0);
      hash_opt_str(s.family, h);
      h.write_bool(s.color.has_value());
      if (s.color) hash_color(s.color->color, h);
      h.write_u8(s.underline ? (*s.underline ? 2 : 1) : 0);
      h.write_u8(s.strikethrough ? (*s.strikethrough ? 2 : 1) : 0);
    }
  }
}

// The extras that change painting beyond the ones listed first in boundary_hash.
void hash_rare_rest(const ViewRare& r, Hasher& h) {
  h.write_u64(r.effects.size());
  for (const Effect& e : r.effects) {
    h.write_u8(e.kind);
    hash_shadow(e.shadow, h);
  }
  h.write_bool(r.blend.has_value());
  if (r.blend) {
    h.write_u8(static_cast<std::uint8_t>(r.blend->mix));
    h.write_u8(static_cast<std::uint8_t>(r.blend->compose));
  }
  h.write_bool(r.sticky.has_value());
  if (r.sticky) {
    for (const auto& v : {r.sticky->top, r.sticky->right, r.sticky->bottom, r.sticky->left}) {
      hash_opt_f32(v, h);
    }
  }
  h.write_bool(r.transform_origin.has_value());
  if (r.transform_origin) {
    const TransformOrigin& o = *r.transform_origin;
    for (float v : {o.offset_x, o.offset_y, o.anchor_x, o.anchor_y}) h.write_f32(v);
  }
  h.write_u8(r.clip_path.fill_rule);
  hash_opt_str(r.clip_path.data, h);
  h.write_u8(r.clip_polygon.fill_rule);
  h.write_bool(r.clip_polygon.vertices.has_value());
  if (r.clip_polygon.vertices) {
    h.write_u64(r.clip_polygon.vertices->size());
    for (const PolygonVertex& v : *r.clip_polygon.vertices) {
      for (float f : {v.x_px, v.x_pct, v.y_px, v.y_pct}) h.write_f32(f);
    }
  }
  h.write_bool(r.clip_ellipse.has_value());
  if (r.clip_ellipse) {
    const ClipEllipse& e = *r.clip_ellipse;
    for (float f : {e.cx_px, e.cx_pct, e.cy_px, e.cy_pct}) h.write_f32(f);
    for (const EllipseRadius& rad : {e.rx, e.ry}) {
      for (float f : {rad.px, rad.pct_w, rad.pct_h, rad.pct_diag, rad.keyword}) h.write_f32(f);
    }
  }
  hash_insets(r.clip_inset, h);
  hash_insets(r.clip_padding, h);
}

}  // namespace

void hash_color(const Color& c, Hasher& h) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
}

bool excludes_boundaries(const MountedNode& n) {
  if (n.clip_children || n.alpha || n.over_layer) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.blend || r.transform || r.translate_rel || r.mask_image || r.sticky || r.clip_inset ||
         r.clip_ellipse || r.clip_polygon.vertices || r.clip_path.data || r.clip_padding;
}

bool refuses_caching(const MountedNode& n) {
  if (n.painter) return true;
  if (!n.rare) return false;
  const ViewRare& r = *n.rare;
  return r.gpu_painter || r.over_painter || r.mask_image || r.enter_exit || r.hero || r.ripple;
}

std::uint64_t boundary_hash(std::span<const MountedNode> nodes, const ComputedLayout& layout,
                            std::size_t start, std::size_t end, float origin_x, float origin_y) {
  Hasher h;
  h.write_u64(end - start);
  for (std::size_t i = start; i < end; ++i) {
    const MountedNode& n = nodes[i];
    const ViewRare& r = n.rare_or_default();
    // 1. Rectangle relative to the origin.
    if (const auto rect = layout.get(n.node_id)) {
      h.write_f32(rect->x - origin_x);
      h.write_f32(rect->y - origin_y);
      h.write_f32(rect->w);
      h.write_f32(rect->h);
    } else {
      h.write_u32(0xffffffffu);
    }
    // 2-11, each optional value after whether it is present.
    h.write_bool(n.fill.has_value());
    if (n.fill) hash_color(*n.fill, h);
    h.write_f64(n.corner_radius);
    h.write_bool(r.corner_radii.has_value());
    if (r.corner_radii) {
      const CornerRadii& c = *r.corner_radii;
      for (double v : {c.top_left, c.top_right, c.bottom_right, c.bottom_left}) h.write_f64(v);
    }
    h.write_bool(r.border.has_value());
    if (r.border) {
      h.write_f64(r.border->width);
      hash_color(r.border->color, h);
    }
    h.write_bool(r.shadow.has_value());
    if (r.shadow) hash_shadow(*r.shadow, h);
    h.write_bool(n.alpha.has_value());
    if (n.alpha) h.write_f32(*n.alpha);
    h.write_bool(n.clip_children);
    h.write_bool(r.transform.has_value());
    if (r.transform) hash_affine(*r.transform, h);
    h.write_bool(r.translate_rel.has_value());
    if (r.translate_rel) {
      h.write_f32(r.translate_rel->x);
      h.write_f32(r.translate_rel->y);
    }
    h.write_bool(r.gradient.has_value());
    if (r.gradient) hash_gradient(*r.gradient, h);
    h.write_bool(r.gradient_absolute);
    h.write_bool(r.image.has_value());
    if (r.image) hash_image(*r.image, h);
    h.write_u8(r.image_fit);
    // 12. Text.
    h.write_bool(n.text.has_value());
    if (n.text) hash_text(*n.text, h);
    // What the list above leaves out and still changes the picture: an over-flagged node is
    // left out of the boundary's painting, the rest draw differently.
    h.write_bool(n.over_layer);
    hash_rare_rest(r, h);
  }
  return h.finish();
}

void RepaintCache::gc() {
  std::erase_if(m_entries, [&](const auto& e) { return !m_seen.contains(e.first); });
}

void paint_cached(Scene& scene, std::span<const MountedNode> nodes, const ComputedLayout& layout,
                  tavok_text::Typesetter& ts, NodeIndex hovered, NodeIndex pressed,
                  RepaintCache& cache) {
  cache.begin_frame();
  auto paint = [&](Scene& into, std::size_t from, std::size_t to, geom::Affine start) {
    pintado::paint_range(into, nodes, layout, ts, hovered, pressed, from, to, start);
  };

  // Finding boundaries: none inside a subtree that opens a layer, clips, transforms or
  // sticks, so that every piece starts from the identity with no layer open.
  std::vector<Boundary> boundaries;
  std::vector<std::size_t> exclusion;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    while (!exclusion.empty() && exclusion.back() <= i) exclusion.pop_back();
    const MountedNode& n = nodes[i];
    if (exclusion.empty() && n.rare && n.rare->cache_boundary) {
      boundaries.push_back({i, std::min(n.subtree_end, nodes.size()), *n.rare->cache_boundary});
    }
    if (excludes_boundaries(n)) exclusion.push_back(n.subtree_end);
  }
  if (boundaries.empty()) {
    cache.gc();
    paint(scene, 0, nodes.size(), geom::Affine::identity());
    return;
  }

  std::size_t h = 0;
  for (const Boundary& b : boundaries) {
    // 1-2.
    if (b.start < h) continue;
    if (h < b.start) paint(scene, h, b.start, geom::Affine::identity());
    // 3.
    const auto rect = layout.get(nodes[b.start].node_id);
    const float x = rect ? rect->x : 0, y = rect ? rect->y : 0;
    // 4. Painted directly: hovered, pressed, or holding what changes by itself.
    const auto inside = [&](NodeIndex idx) { return idx && *idx >= b.start && *idx < b.end; };
    bool direct = inside(hovered) || inside(pressed);
    for (std::size_t i = b.start; !direct && i < b.end; ++i) direct = refuses_caching(nodes[i]);
    if (direct) {
      paint(scene, b.start, b.end, geom::Affine::identity());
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
      paint(entry.scene, b.start, b.end, geom::Affine::translate(-x, -y));
      it = cache.m_entries.insert_or_assign(b.key, std::move(entry)).first;
    }
    // 6-7.
    cache.m_seen.insert(b.key);
    scene.append(it->second.scene, geom::Affine::translate(x, y));
    h = b.end;
  }
  if (h < nodes.size()) paint(scene, h, nodes.size(), geom::Affine::identity());
  cache.gc();
}

}  // namespace tavok_compositor::render::cache
