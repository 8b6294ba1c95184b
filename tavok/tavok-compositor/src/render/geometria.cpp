// Geometry of node painting: node transforms, rounded rectangles, sticky offsets, the node
// space painting and hit testing place nodes in, and the clip shapes of children.

#include <algorithm>
#include <cmath>
#include <limits>

#include "pintado_detail.h"

namespace tavok_compositor::render::pintado {

namespace geom = platform::geom;

// Returns nullopt when there is neither a transform nor a relative translation, so
// NodeSpace::enter saves no state; an origin alone changes nothing. Otherwise the matrix is
// wrapped between translations to and from the origin point, so its scaling and rotation pivot
// about that point.
std::optional<geom::Affine> resolve_node_transform(const std::optional<geom::Affine>& transform,
                                                   const std::optional<RelativeTranslation>& rel,
                                                   const std::optional<TransformOrigin>& origin,
                                                   const Rect& r) {
  if (!transform && !rel) return std::nullopt;
  geom::Affine m = transform.value_or(geom::Affine::identity());
  if (rel) {
    // The relative translation is a fraction of the rectangle's size added to the translation
    // terms, so m's linear part does not scale or rotate it: with r.w = 100 and rel->x = 0.5, e
    // grows by 50.
    m.e += static_cast<double>(r.w) * rel->x;
    m.f += static_cast<double>(r.h) * rel->y;
  }
  const TransformOrigin o = origin.value_or(TransformOrigin{});
  // The origin is the rectangle corner plus a fixed offset plus an anchor fraction of the size:
  // r.x = 10, r.w = 100, offset_x = 0 and anchor_x = 0.5 give ox = 60.
  const double ox = r.x + o.offset_x + static_cast<double>(r.w) * o.anchor_x;
  const double oy = r.y + o.offset_y + static_cast<double>(r.h) * o.anchor_y;
  return geom::Affine::translate(ox, oy) * m * geom::Affine::translate(-ox, -oy);
}

// The rectangle is shrunk by inset, and abs() re-orders corners that crossed. Each radius loses
// the inset, is floored at 0 and is capped at half the shorter side. Example: 0,0,100,40 with
// radius 30 and inset 5 gives 5,5,95,35, limit 15, and fit(30) = min(25, 15) = 15.
geom::RoundedRect node_rrect(double x0, double y0, double x1, double y1, double corner_radius,
                             const std::optional<CornerRadii>& radii, double inset) {
  const geom::Rect r = geom::Rect{x0 + inset, y0 + inset, x1 - inset, y1 - inset}.abs();
  const double limit = std::min(r.width(), r.height()) * 0.5;
  auto fit = [&](double v) { return std::min(std::max(v - inset, 0.0), std::max(limit, 0.0)); };
  geom::RoundedRectRadii out;
  if (radii) {
    out = {fit(radii->top_left), fit(radii->top_right), fit(radii->bottom_right),
           fit(radii->bottom_left)};
  } else {
    const double v = fit(corner_radius);
    out = {v, v, v, v};
  }
  return {r, out};
}

namespace detail {

// Without a container, left and top are 0 and right and bottom are unbounded. Top takes precedence
// over bottom, and left over right: the far edge is tried only while the offset is still 0.
// Example: container top 0, s.top 10, r.y -30 gives dy = 40. Container bottom 500, s.bottom 20,
// r.y + r.h = 520 gives dy = -40.
Offset sticky_offsets(const Sticky& s, const Rect& r, const std::optional<Rect>& c) {
  const float big = std::numeric_limits<float>::max();
  const float left = c ? c->x : 0, top = c ? c->y : 0;
  const float right = c ? c->x + c->w : big, bottom = c ? c->y + c->h : big;
  Offset o;
  if (s.top && top + *s.top > r.y) o.dy = top + *s.top - r.y;
  if (o.dy == 0 && s.bottom && r.y + r.h > bottom - *s.bottom) {
    o.dy = (bottom - *s.bottom) - (r.y + r.h);
  }
  if (s.left && left + *s.left > r.x) o.dx = left + *s.left - r.x;
  if (o.dx == 0 && s.right && r.x + r.w > right - *s.right) o.dx = (right - *s.right) - (r.x + r.w);
  return o;
}

// Entries are pushed in walk order, and an inner subtree ends no later than the one enclosing it,
// so ended entries sit at the back and popping from there suffices.
void StickyContainers::drop_ended(std::size_t k) {
  while (!open.empty() && open.back().first <= k) open.pop_back();
}

Offset StickyContainers::offsets(const Sticky& sticky, const Rect& rect) const {
  std::optional<Rect> container;
  // Only the innermost open clipping container bounds a sticky node.
  if (!open.empty()) container = open.back().second;
  return sticky_offsets(sticky, rect, container);
}

void StickyContainers::enter(const MountedNode& node, const Rect& rect) {
  // Only nodes that clip their children become sticky containers. They are recorded with their
  // layout rectangle, not the transformed one.
  if (node.clip_children) open.emplace_back(node.subtree_end, rect);
}

// Call this with an index before placing that node. Each popped entry restores the space saved
// when its subtree began. Inner entries pop first, so when several subtrees end together the
// outermost saved space is the one left.
void NodeSpace::leave_ended(std::size_t k) {
  while (!saved.empty() && saved.back().first <= k) {
    current = saved.back().second;
    saved.pop_back();
  }
  containers.drop_ended(k);
}

// The sticky offset is found against the enclosing container, before this node registers itself.
// It is composed before the node's own transform, so one node may push two entries with the same
// subtree end, and leave_ended pops both.
void NodeSpace::enter(const MountedNode& node, const Rect& rect) {
  const ViewRare& rare = node.rare_or_default();
  if (rare.sticky) {
    const Offset o = containers.offsets(*rare.sticky, rect);
    // A zero offset pushes nothing, so an empty saved stack still means the identity space.
    if (o.dx != 0 || o.dy != 0) {
      saved.emplace_back(node.subtree_end, current);
      current = current * geom::Affine::translate(o.dx, o.dy);
    }
  }
  containers.enter(node, rect);
  if (auto m = resolve_node_transform(rare.transform, rare.translate_rel, rare.transform_origin,
                                      rect)) {
    saved.emplace_back(node.subtree_end, current);
    current = current * *m;
  }
}

namespace {

platform::vector::Fill fill_rule(std::uint8_t code) {
  // Code 1 selects even-odd; every other code, 0 included, selects non-zero.
  return code == 1 ? platform::vector::Fill::EvenOdd : platform::vector::Fill::NonZero;
}

// A radius keyword read as an integer by truncation: beyond the 32-bit range saturates, NaN
// reads 0.
std::int64_t keyword(float k) {
  if (std::isnan(k)) return 0;
  // Truncation toward zero: 2.9 reads 2, -1.5 reads -1, and 1e20 clamps to 2147483647, which falls
  // to the default case below.
  const double t = std::trunc(static_cast<double>(k));
  return static_cast<std::int64_t>(std::clamp(t, -2147483648.0, 2147483647.0));
}

// Keyword 0 sums pixels with percentages of the box width, height and diagonal over √2; bw 300 and
// bh 400 give a diagonal term base of 500/√2 ≈ 353.6. Keywords 1 and 2 pick the nearest or
// farthest of the four distances from the centre to the box sides. Keyword 3 picks the nearest
// distance on the radius's own axis, and any other keyword the farthest. Example: cx 50 in bw 200
// gives own {50, 150}, so keyword 3 returns 50 and the default returns 150. abs() keeps the result
// positive when the centre lies outside the box.
double ellipse_radius(const EllipseRadius& r, bool horizontal, double c_own, double c_other,
                      double bw, double bh) {
  const double diagonal = std::sqrt(bw * bw + bh * bh) / std::sqrt(2.0);
  const double own_size = horizontal ? bw : bh, other_size = horizontal ? bh : bw;
  const double own[2] = {c_own, own_size - c_own};
  const double all[4] = {c_own, own_size - c_own, c_other, other_size - c_other};
  switch (keyword(r.keyword)) {
  case 0:
    return std::abs(r.px + r.pct_w / 100.0 * bw + r.pct_h / 100.0 * bh +
                    r.pct_diag / 100.0 * diagonal);
  case 1: return std::abs(*std::min_element(all, all + 4));
  case 2: return std::abs(*std::max_element(all, all + 4));
  case 3: return std::abs(std::min(own[0], own[1]));
  default: return std::abs(std::max(own[0], own[1]));
  }
}

}  // namespace

bool has_clip_shape(const ViewRare& rare) {
  return rare.clip_path.data || rare.clip_polygon.vertices || rare.clip_ellipse ||
         rare.clip_inset || rare.clip_padding;
}

std::optional<ClipShape> children_clip(const ViewRare& rare, const Rect& r) {
  double ox = r.x, oy = r.y, bw = r.w, bh = r.h;
  // Padding shrinks the reference box that every shape below is measured in; its size is floored
  // at 0.
  if (rare.clip_padding) {
    const Insets& p = *rare.clip_padding;
    ox = r.x + p.left;
    oy = r.y + p.top;
    bw = std::max(static_cast<double>(r.w) - p.left - p.right, 0.0);
    bh = std::max(static_cast<double>(r.h) - p.top - p.bottom, 0.0);
  }
  ClipShape out;
  // The shapes take precedence in this order: path, polygon, ellipse, inset, plain box. The path
  // is written in box coordinates and moved to the box corner. A path that does not parse yields
  // nullopt.
  if (rare.clip_path.data) {
    auto path = geom::parse_svg_path(*rare.clip_path.data);
    if (!path) return std::nullopt;
    out.path = std::move(*path);
    out.path.apply_affine(geom::Affine::translate(ox, oy));
    out.rule = fill_rule(rare.clip_path.fill_rule);
  } else if (rare.clip_polygon.vertices) {
    bool first = true;
    for (const PolygonVertex& v : *rare.clip_polygon.vertices) {
      // Each vertex is pixels plus a percentage of the box: ox 10, bw 200, x_px 5 and x_pct 50
      // give x = 115.
      const geom::Point p{ox + v.x_px + v.x_pct / 100.0 * bw, oy + v.y_px + v.y_pct / 100.0 * bh};
      if (first) out.path.move_to(p);
      else out.path.line_to(p);
      first = false;
    }
    // An empty vertex list leaves an empty path with nothing to close.
    if (!first) out.path.close_path();
    out.rule = fill_rule(rare.clip_polygon.fill_rule);
  } else if (rare.clip_ellipse) {
    const ClipEllipse& e = *rare.clip_ellipse;
    // The centre is relative to the box corner, and ox and oy are added only when the ellipse is
    // appended.
    const double cx = e.cx_px + e.cx_pct / 100.0 * bw, cy = e.cy_px + e.cy_pct / 100.0 * bh;
    const double rx = ellipse_radius(e.rx, true, cx, cy, bw, bh);
    const double ry = ellipse_radius(e.ry, false, cy, cx, bw, bh);
    out.path.append_ellipse(geom::Ellipse{{ox + cx, oy + cy}, {rx, ry}, 0});
  } else if (rare.clip_inset) {
    const Insets& i = *rare.clip_inset;
    out.path.append_rect({ox + i.left, oy + i.top, ox + bw - i.right, oy + bh - i.bottom});
  } else {
    // This case is reached when only clip_padding is set: the padded box itself.
    out.path.append_rect({ox, oy, ox + bw, oy + bh});
  }
  return out;
}

}  // namespace detail
}  // namespace tavok_compositor::render::pintado
