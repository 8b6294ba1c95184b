#pragma once
// The animation settings a view node carries, and the timing values they use.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/geom/affine.h"
#include "platform/geom/color.h"

namespace tavok_compositor {

using Duration = std::chrono::nanoseconds;
// A plain, stateless function from progress in [0, 1] to eased progress.
using Easing = float (*)(float);

namespace anim {
// 1 - (1 - t)^3 with t clamped to [0, 1].
[[nodiscard]] float ease_out_cubic(float t);
[[nodiscard]] float linear(float t);
}  // namespace anim

// Enter and exit animation of a keyed node.
struct EnterExitSpec {
  std::optional<platform::geom::Affine> from;     // transform the node enters from
  std::optional<std::uint64_t> content_key;       // a change cross-fades old content into new
  std::optional<platform::geom::Affine> exit_to;  // where the exit picture moves
  Duration duration{};
  Easing easing = anim::ease_out_cubic;
  std::uint64_t key = 0;  // identity of the node across frames
  bool enter = false;     // animate the first appearance
  bool exit = false;      // keep an exit picture and play it when the node leaves
  bool fade = false;      // a content-key restart starts from opacity 0
  bool underlay_ghost = false;
  bool exit_no_fade = false;
};

// Size animation of a node of fixed size.
struct SizeAnimSpec {
  std::uint64_t key = 0;
  Easing easing = anim::ease_out_cubic;
  Duration duration{};
};

// Glide of a keyed element from its old rectangle to its new one.
struct HeroSpec {
  std::uint64_t key = 0;
  Easing easing = anim::ease_out_cubic;
  Duration duration{};
};

// Press ripple: a disc of `colour` (its alpha the starting opacity).
struct RippleSpec {
  platform::geom::Color colour;
  std::uint64_t key = 0;
  Duration duration{};
};

}  // namespace tavok_compositor
