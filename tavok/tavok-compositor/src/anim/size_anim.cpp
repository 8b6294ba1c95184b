/*
 * Animates the fixed point sizes of view nodes. reconcile_size_anim walks the view tree, and each
 * node with a size animation spec and both dimensions in points gets a registry entry under its
 * spec key. The entry is retargeted when the asked size changes, and the node's style size is
 * overwritten with the size shown at `now`. The walk returns whether any animation is still
 * running. Registry entries whose keys were not met in this walk are erased afterwards.
 */
#include "tavok_compositor/anim/size_anim.h"

#include <algorithm>

namespace tavok_compositor::anim {

using platform::flexgrid::Dimension;

SizeF SizeAnimEntry::value(Instant now) const {
  // `e` is the eased fraction in [0, 1], so the result moves from `from` toward `to` per axis.
  const float e = eased_progress(start, duration, easing, now);
  return {lerp(from.width, to.width, e), lerp(from.height, to.height, e)};
}

bool SizeAnimEntry::done(Instant now) const {
  return anim::done(start, duration, now);
}

bool SizeAnimRegistry::is_animating(std::uint64_t key, Instant now) const {
  const auto it = entries.find(key);
  return it != entries.end() && !it->second.done(now);
}

bool reconcile_size_anim_inner(ViewNode& view, SizeAnimRegistry& registry, Instant now,
                               std::vector<std::uint64_t>& seen) {
  bool running = false;
  // 1. Only a fixed size in points takes part.
  Dimension& w = view.style.size.width;
  Dimension& h = view.style.size.height;
  if (view.rare && view.rare->size_anim && w.kind == Dimension::Kind::Points &&
      h.kind == Dimension::Kind::Points) {
    const SizeAnimSpec& spec = *view.rare->size_anim;
    const SizeF asked{w.value, h.value};
    // 2-4. A NaN differs from everything, so it retargets.
    seen.push_back(spec.key);
    auto it = registry.entries.find(spec.key);
    if (it == registry.entries.end()) {
      // A key seen for the first time has from == to == asked and an empty duration, so it counts
      // as done at once: a node's first size is shown without animating.
      it = registry.entries.emplace(spec.key, SizeAnimEntry{asked, asked, spec.easing, now, {}})
               .first;
    } else if (!(asked.width == it->second.to.width) || !(asked.height == it->second.to.height)) {
      SizeAnimEntry& e = it->second;
      // The new start is the size shown at this instant, so retargeting mid-flight does not jump.
      // It must be read before `start` and `to` are overwritten. Because a NaN target never
      // compares equal, a NaN request retargets again on every call.
      e.from = e.value(now);
      e.to = asked;
      e.start = now;
      e.duration = spec.duration;
      e.easing = spec.easing;
    }
    // 5-6.
    const SizeAnimEntry& e = it->second;
    const bool done = e.done(now);
    // Once done, `to` itself is shown, so the final style size is exactly the asked one.
    const SizeF shown = done ? e.to : e.value(now);
    w = Dimension::points(shown.width);
    h = Dimension::points(shown.height);
    running = !done;
  }
  // 7.
  for (ViewNode& child : view.children) {
    // The child is reconciled before `||` is evaluated, so an earlier running node never
    // short-circuits the walk of later subtrees.
    running = reconcile_size_anim_inner(child, registry, now, seen) || running;
  }
  return running;
}

bool reconcile_size_anim(ViewNode& root, SizeAnimRegistry& registry, Instant now) {
  std::vector<std::uint64_t> seen;
  const bool running = reconcile_size_anim_inner(root, registry, now, seen);
  // Every seen key has an entry, so equal counts of distinct keys mean nothing is stale.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  if (registry.entries.size() != seen.size()) {
    std::erase_if(registry.entries, [&](const auto& item) {
      return !std::binary_search(seen.begin(), seen.end(), item.first);
    });
  }
  return running;
}

} // namespace tavok_compositor::anim
