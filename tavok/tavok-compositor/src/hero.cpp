/*
 * Runs hero transitions: when a keyed node's layout rectangle changes between frames, the node is
 * drawn with a transform that starts by carrying it back onto its old rectangle and eases to the
 * identity. HeroRegistry keeps the last rectangle per key and the tweens in flight, and reconcile
 * is meant to run once per frame after layout. It writes each node's transform and reports whether
 * any tween is still running. Keys not seen in a call are forgotten, along with their tweens.
 */
#include "tavok_compositor/hero.h"

#include <algorithm>
#include <vector>

namespace tavok_compositor::hero {

namespace {

struct Centre {
  float x, y;
};
Centre centre(const Rect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Floor for a side length or a duration in seconds, so a zero-sized rectangle or zero duration
// never divides by zero.
constexpr double kMinSide = 0.000001;

} // namespace

// Scales by the ratio of old to new sides and offsets by the difference of centres. Example: n =
// {0,0,100,50}, o = {10,10,50,50} gives sx = 0.5, sy = 1, and a translation of (35−50, 35−25) =
// (−15, 10).
Affine back_transform(const Rect& n, const Rect& o) {
  const double sx = o.w / std::max(static_cast<double>(n.w), kMinSide);
  const double sy = o.h / std::max(static_cast<double>(n.h), kMinSide);
  const Centre co = centre(o), cn = centre(n);
  return Affine{sx, 0, 0, sy, co.x - cn.x, co.y - cn.y};
}

bool HeroRegistry::reconcile(std::span<MountedNode> nodes, const ComputedLayout& layout,
                             Instant now) {
  std::vector<std::uint64_t> seen;
  bool in_flight = false;
  for (MountedNode& n : nodes) {
    if (!n.rare || !n.rare->hero)
      continue;
    const auto f = layout.get(n.node_id);
    if (!f)
      continue;
    const HeroSpec& spec = *n.rare->hero;
    const std::uint64_t k = spec.key;
    // 1-2. A move starts a tween; a tween in flight keeps its start and its origin.
    seen.push_back(k);
    if (const auto last = last_rects.find(k);
        last != last_rects.end() && last->second != *f && !tweens.contains(k)) {
      // A key with no remembered rectangle, as on its first frame, starts no tween.
      tweens.emplace(k, HeroTween{last->second, spec.easing, now, spec.duration});
    }
    // 3. Its own progress rule: the duration floored at a microsecond, no zero case.
    if (const auto t = tweens.find(k); t != tweens.end()) {
      const HeroTween& tw = t->second;
      const float p =
          std::min(anim::seconds(anim::elapsed(tw.start, now)) /
                       std::max(anim::seconds(tw.duration), static_cast<float>(kMinSide)),
                   1.0f);
      if (p >= 1) {
        // Finishing clears the node's transform entirely rather than setting it to the identity.
        n.rare->transform.reset();
        tweens.erase(t);
      } else {
        const float e = tw.easing(p);
        const Affine b = back_transform(*f, tw.from);
        const Affine id = Affine::identity();
        // Every component is interpolated linearly from the back transform to the identity. At e =
        // 0 the node appears over its old rectangle, and at e = 1 at its new one.
        n.rare->transform =
            Affine{anim::lerp(b.a, id.a, e), anim::lerp(b.b, id.b, e), anim::lerp(b.c, id.c, e),
                   anim::lerp(b.d, id.d, e), anim::lerp(b.e, id.e, e), anim::lerp(b.f, id.f, e)};
        in_flight = true;
      }
    }
    // 4.
    last_rects.insert_or_assign(k, *f);
  }
  // Every seen key is remembered, so equal counts of distinct keys mean nothing is stale.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  if (seen.size() != last_rects.size()) {
    auto stale = [&](const auto& item) {
      return !std::binary_search(seen.begin(), seen.end(), item.first);
    };
    std::erase_if(last_rects, stale);
    // The same staleness test prunes tweens, whose keys are a subset of the remembered ones.
    std::erase_if(tweens, stale);
  }
  return in_flight;
}

} // namespace tavok_compositor::hero
