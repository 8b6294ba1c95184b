/*
 * Keeps a list of splashes and paints them. Each splash is an animated disc tied to a node through
 * that node's rare ripple key. trigger appends a splash that starts at the given instant. paint
 * first drops finished splashes. For each remaining splash it then finds the matching node and its
 * layout rect, and draws a circle clipped to the node's rounded shape. The circle grows with eased
 * progress and fades with linear progress. paint returns true while any splash survives the
 * pruning.
 */
#include "tavok_compositor/ripple.h"

#include <algorithm>
#include <cmath>

#include "tavok_compositor/render/pintado.h"

namespace tavok_compositor::ripple {

namespace geom = platform::geom;

float Splash::raw(Instant now) const {
  return anim::raw_progress(start, duration, now);
}

bool Splash::done(Instant now) const {
  return anim::done(start, duration, now);
}

// x and y are offsets from the node's rect origin, because draw adds r.x and r.y. A second trigger
// with the same key adds another splash rather than replacing the first, so both animate at once.
void RippleRegistry::trigger(std::uint64_t key, float x, float y, Color colour, Duration duration,
                             Instant now) {
  splashes.push_back({.start = now,
                      .duration = duration,
                      .easing = anim::ease_out_cubic,
                      .key = key,
                      .colour = colour,
                      .x = x,
                      .y = y});
}

namespace {

// Linear scan in which the first node carrying a ripple with this key wins. Nodes without rare
// data or without a ripple are skipped.
const MountedNode* node_of(std::span<const MountedNode> nodes, std::uint64_t key) {
  for (const MountedNode& n : nodes) {
    if (n.rare && n.rare->ripple && n.rare->ripple->key == key)
      return &n;
  }
  return nullptr;
}

void draw(platform::vector::Scene& scene, const Splash& s, const MountedNode& n, const Rect& r,
          Instant now) {
  // c. The disc reaches the farthest corner.
  const float cx = r.x + s.x, cy = r.y + s.y;
  float reach = 0;
  // The radius is measured against the farthest of the four corners, so the disc covers the whole
  // rect at full progress. For example, with a rect of (0,0,100,50) and a splash at (10,10), the
  // farthest corner is (100,50) and reach = hypot(90,40) ≈ 98.5.
  for (const float corner_x : {r.x, r.x + r.w}) {
    for (const float corner_y : {r.y, r.y + r.h}) {
      reach = std::max(reach, std::hypot(corner_x - cx, corner_y - cy));
    }
  }
  // d-e. The radius follows the eased progress, the opacity the linear one.
  const float p = s.raw(now);
  const float radius = s.easing(p) * reach;
  const float opacity = (1 - p) * s.colour.a;
  // Written as !(x > 0) so that a NaN radius or opacity also skips drawing, along with zero and
  // negative values.
  if (!(radius > 0) || !(opacity > 0))
    return;
  // f-h.
  const geom::RoundedRect shape = render::pintado::node_rrect(
      r.x, r.y, r.x + r.w, r.y + r.h, n.corner_radius, n.rare->corner_radii, 0);
  // The layer clips to the node's rounded rect, so the disc never spills past the node's edges or
  // rounded corners.
  scene.push_layer(platform::vector::BlendMode{}, 1, geom::Affine::identity(), shape);
  scene.fill(platform::vector::Fill::NonZero, geom::Affine::identity(),
             Color{s.colour.r, s.colour.g, s.colour.b, opacity}, std::nullopt,
             geom::Circle{{cx, cy}, radius});
  scene.pop_layer();
}

} // namespace

bool RippleRegistry::paint(platform::vector::Scene& scene, std::span<const MountedNode> nodes,
                           const ComputedLayout& layout, Instant now) {
  // 1.
  std::erase_if(splashes, [&](const Splash& s) { return s.done(now); });
  if (splashes.empty())
    return false;
  // 2. A splash whose node is gone or has no area draws nothing until it ends.
  for (const Splash& s : splashes) {
    const MountedNode* n = node_of(nodes, s.key);
    if (!n)
      continue;
    const auto r = layout.get(n->node_id);
    if (!r || !(r->w > 0) || !(r->h > 0))
      continue;
    draw(scene, s, *n, *r, now);
  }
  return true;
}

} // namespace tavok_compositor::ripple
