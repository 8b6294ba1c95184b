#pragma once
// Press ripples: a disc of the node's ripple colour that grows from the press point to the
// node's farthest corner and fades out, clipped to the node's rounded rectangle. The runtime
// triggers one from its press handler and paints the running ones once per frame.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vector/scene.h"
#include "tavok_compositor/anim/timing.h"
#include "tavok_compositor/mounted.h"

namespace tavok_compositor::ripple {

using anim::Instant;

// One running ripple.
struct Splash {
  Instant start; // the press
  Duration duration{};
  Easing easing = anim::ease_out_cubic; // of the radius; the opacity fades linearly
  std::uint64_t key = 0;                // the node's ripple key, to find it in later frames
  Color colour;
  float x = 0; // press point from the top-left corner of the node's rectangle
  float y = 0;

  // Linear progress, 1 for a zero duration.
  [[nodiscard]] float raw(Instant now) const;
  [[nodiscard]] bool done(Instant now) const;
};

struct RippleRegistry {
  std::vector<Splash> splashes; // in the order they were triggered

  // Starts a ripple on the node of `key`, (x, y) relative to its rectangle's top-left.
  void trigger(std::uint64_t key, float x, float y, Color colour, Duration duration, Instant now);
  // Drops the finished ripples and draws the others in layout coordinates (node transforms
  // do not apply); true while any remains.
  bool paint(platform::vector::Scene& scene, std::span<const MountedNode> nodes,
             const ComputedLayout& layout, Instant now);
};

} // namespace tavok_compositor::ripple
