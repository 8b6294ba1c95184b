#pragma once
// Resolving a style's lengths into pixels: percentages, box sizing, aspect ratio, clamping.

#include <algorithm>
#include <limits>

#include "platform/flexgrid/style.h"

namespace platform::flexgrid::detail {

inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline OptF opt_sub(OptF a, float b) {
  return a ? OptF{*a - b} : std::nullopt;
}
// min wins over max, as in CSS.
inline float clamp_opt(float v, OptF min, OptF max) {
  if (max)
    v = std::min(v, *max);
  if (min)
    v = std::max(v, *min);
  return v;
}
inline OptF clamp_opt(OptF v, OptF min, OptF max) {
  return v ? OptF{clamp_opt(*v, min, max)} : std::nullopt;
}

template <class T> inline T main_of(const Size<T>& s, bool row) {
  return row ? s.width : s.height;
}
template <class T> inline T cross_of(const Size<T>& s, bool row) {
  return row ? s.height : s.width;
}
template <class T> inline Size<T> from_main_cross(bool row, T main, T cross) {
  return row ? Size<T>{main, cross} : Size<T>{cross, main};
}

inline float horizontal(const Edges<float>& e) {
  return e.left + e.right;
}
inline float vertical(const Edges<float>& e) {
  return e.top + e.bottom;
}
inline Size<float> edge_sums(const Edges<float>& e) {
  return {horizontal(e), vertical(e)};
}
inline Edges<float> add(const Edges<float>& a, const Edges<float>& b) {
  return {a.left + b.left, a.right + b.right, a.top + b.top, a.bottom + b.bottom};
}

// Margins, padding and borders resolve percentages against the containing block's width,
// on all four sides, as CSS does. Auto margins read as 0 here.
inline Edges<float> resolve_edges(const Edges<Dimension>& e, OptF width) {
  return {e.left.resolve_or_zero(width), e.right.resolve_or_zero(width),
          e.top.resolve_or_zero(width), e.bottom.resolve_or_zero(width)};
}
inline Edges<OptF> resolve_insets(const Edges<Dimension>& e, Size<OptF> ref) {
  return {e.left.resolve(ref.width), e.right.resolve(ref.width), e.top.resolve(ref.height),
          e.bottom.resolve(ref.height)};
}

// The space a scrollbar takes: a vertical bar when overflow-y scrolls, a horizontal one
// when overflow-x does.
inline Size<float> scrollbar_gutter(const Style& s) {
  return {s.overflow.y == Overflow::Scroll ? s.scrollbar_width : 0.0f,
          s.overflow.x == Overflow::Scroll ? s.scrollbar_width : 0.0f};
}
inline bool is_scroll_container(Overflow o) {
  return o == Overflow::Hidden || o == Overflow::Scroll;
}

// Everything about a node's box that its algorithm and its parent need, in pixels.
struct BoxModel {
  Edges<float> margin;
  Edges<bool> margin_auto;
  Edges<float> padding;
  Edges<float> border;
  Edges<float> content_inset; // padding + border + scrollbar gutter
  Size<float> padding_border; // the smallest border box: padding + border (+ gutter)
  Size<OptF> size;            // border-box sizes from the style (aspect ratio applied)
  Size<OptF> min_size;
  Size<OptF> max_size;
};

// Style sizes are border-box sizes after this; content-box sizing adds padding and border.
inline Size<OptF> resolve_size(const Size<Dimension>& d, Size<OptF> parent, const Style& st,
                               Size<float> pb) {
  Size<OptF> r{d.width.resolve(parent.width), d.height.resolve(parent.height)};
  if (st.box_sizing == BoxSizing::ContentBox) {
    if (r.width)
      *r.width += pb.width;
    if (r.height)
      *r.height += pb.height;
  }
  return r;
}

inline Size<OptF> apply_aspect_ratio(Size<OptF> s, std::optional<float> ratio) {
  if (!ratio || *ratio <= 0)
    return s;
  if (s.width && !s.height)
    s.height = *s.width / *ratio;
  else if (s.height && !s.width)
    s.width = *s.height * *ratio;
  return s;
}

inline BoxModel resolve_box(const Style& st, Size<OptF> parent) {
  BoxModel b;
  b.margin = resolve_edges(st.margin, parent.width);
  b.margin_auto = {st.margin.left.is_auto(), st.margin.right.is_auto(), st.margin.top.is_auto(),
                   st.margin.bottom.is_auto()};
  b.padding = resolve_edges(st.padding, parent.width);
  b.border = resolve_edges(st.border, parent.width);
  const Size<float> gutter = scrollbar_gutter(st);
  b.content_inset = add(b.padding, b.border);
  b.content_inset.right += gutter.width;
  b.content_inset.bottom += gutter.height;
  b.padding_border = edge_sums(b.content_inset);
  const Size<float> pb = edge_sums(add(b.padding, b.border));
  const Size<OptF> size = resolve_size(st.size, parent, st, pb);
  b.min_size = resolve_size(st.min_size, parent, st, pb);
  b.max_size = resolve_size(st.max_size, parent, st, pb);
  // A set size crosses the ratio after its own limits; each axis keeps only its own limits
  // (a size taken from content follows the ratio in the leaf's measurement).
  b.size = apply_aspect_ratio({clamp_opt(size.width, b.min_size.width, b.max_size.width),
                               clamp_opt(size.height, b.min_size.height, b.max_size.height)},
                              st.aspect_ratio);
  if (size.width)
    b.size.width = size.width;
  if (size.height)
    b.size.height = size.height;
  return b;
}

// The border-box size a node takes from its own style and the parent's known sizes: known
// sizes first; then, in InherentSize mode, the style size clamped; a min equal to the max
// also fixes it. Floored at padding + border.
inline Size<OptF> own_known_size(const BoxModel& b, Size<OptF> known, bool inherent,
                                 std::optional<float> ratio) {
  Size<OptF> r = known;
  if (inherent && ratio && *ratio > 0) {
    if (r.width && !r.height && !b.size.height)
      r.height = *r.width / *ratio;
    else if (r.height && !r.width && !b.size.width)
      r.width = *r.height * *ratio;
  }
  auto pick = [&](OptF& out, OptF size, OptF min, OptF max, float floor) {
    if (!out && inherent && size)
      out = clamp_opt(*size, min, max);
    if (!out && min && max && *min == *max)
      out = *min;
    if (out)
      out = std::max(*out, floor);
  };
  pick(r.width, b.size.width, b.min_size.width, b.max_size.width, b.padding_border.width);
  pick(r.height, b.size.height, b.min_size.height, b.max_size.height, b.padding_border.height);
  return r;
}

} // namespace platform::flexgrid::detail
