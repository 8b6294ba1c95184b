#pragma once
// Size animations: a view with a size_anim spec and a width and height in points does not
// jump to a new size; its style size moves from the size shown at that moment to the new one,
// so layout sees the animated size. It works on the view tree before mounting.

#include "tavok_compositor/key_map.h"
#include <cstdint>
#include <vector>

#include "platform/flexgrid/geometry.h"
#include "tavok_compositor/anim/timing.h"
#include "tavok_compositor/view.h"

namespace tavok_compositor::anim {

using SizeF = platform::flexgrid::Size<float>;

struct SizeAnimEntry {
  SizeF from;
  SizeF to; // the size the view asks for
  Easing easing = ease_out_cubic;
  Instant start;
  Duration duration{}; // zero: at rest

  [[nodiscard]] SizeF value(Instant now) const;
  [[nodiscard]] bool done(Instant now) const;
};

struct SizeAnimRegistry {
  KeyMap<SizeAnimEntry> entries;

  [[nodiscard]] bool is_animating(std::uint64_t key, Instant now) const;
  void clear() { entries.clear(); }
};

// Brings the entries up to date with the tree, writes the animated sizes into the views'
// styles and forgets keys not seen; true while any size change runs.
bool reconcile_size_anim(ViewNode& root, SizeAnimRegistry& registry, Instant now);
template <class Msg>
bool reconcile_size_anim(View<Msg>& root, SizeAnimRegistry& registry, Instant now) {
  return reconcile_size_anim(root.node(), registry, now);
}
// The step for one view and its subtree; adds the keys it meets to `seen`.
bool reconcile_size_anim_inner(ViewNode& view, SizeAnimRegistry& registry, Instant now,
                               std::vector<std::uint64_t>& seen);

} // namespace tavok_compositor::anim
