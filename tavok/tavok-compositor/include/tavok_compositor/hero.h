#pragma once
// Hero transitions: a node with a hero spec whose key shows up at another layout rectangle
// than in the last frame is first drawn exactly over its old rectangle, then glides and
// scales into the new one (first, last, invert, play). Layout is untouched; only the node's
// transform is written, and while a transition runs it replaces any other.

#include "tavok_compositor/key_map.h"
#include <cstdint>
#include <span>

#include "tavok_compositor/anim/timing.h"
#include "tavok_compositor/mounted.h"

namespace tavok_compositor::hero {

using anim::Instant;

struct HeroTween {
  Rect from; // where the element was before it moved
  Easing easing = anim::ease_out_cubic;
  Instant start;
  Duration duration{};
};

struct HeroRegistry {
  KeyMap<Rect> last_rects;  // per key, its last laid-out rectangle
  KeyMap<HeroTween> tweens; // running transitions

  // Starts, advances and ends the transitions of the frame's hero nodes, writing their
  // transforms; true when a node received an in-flight transform.
  bool reconcile(std::span<MountedNode> nodes, const ComputedLayout& layout, Instant now);
};

// The transform that, applied about the centre of `new_rect`, makes it cover `old_rect`.
[[nodiscard]] Affine back_transform(const Rect& new_rect, const Rect& old_rect);

} // namespace tavok_compositor::hero
