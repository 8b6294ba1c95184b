// Bounding a style's numbers where it enters the tree.

#include "bounds.h"

namespace platform::flexgrid::detail {
namespace {

// Auto passes through; a finite value keeps its kind and is clamped; NaN or infinity replaces the
// whole dimension with the fallback, so an infinite margin becomes pt(0).
void bound(Dimension& d, Dimension fallback) {
  if (d.kind == Dimension::Kind::Auto)
    return;
  d = std::isfinite(d.value) ? Dimension{d.kind, bounded_length(d.value)} : fallback;
}
void bound(Size<Dimension>& s, Dimension fallback) {
  bound(s.width, fallback);
  bound(s.height, fallback);
}
void bound(Edges<Dimension>& e, Dimension fallback) {
  bound(e.left, fallback);
  bound(e.right, fallback);
  bound(e.top, fallback);
  bound(e.bottom, fallback);
}

// Factors and widths that CSS keeps at or above zero.
float bounded_factor(float v) {
  // NaN, infinities and negatives all read as 0.
  return std::isfinite(v) ? std::clamp(v, 0.0f, kMaxMagnitude) : 0;
}

// A fixed side with a non-finite length comes back auto and is reset to the side's default.
void bound(TrackSize& t) {
  if (t.min.kind == MinTrack::Kind::Fixed) {
    bound(t.min.fixed, kAuto);
    if (t.min.fixed.is_auto())
      t.min = {};
  }
  switch (t.max.kind) {
  case MaxTrack::Kind::Fixed:
  case MaxTrack::Kind::FitContent:
    bound(t.max.fixed, kAuto);
    if (t.max.fixed.is_auto())
      t.max = {};
    break;
  case MaxTrack::Kind::Fraction:
    // A non-finite fr count resets the max side; a finite one is held in [0, kMaxMagnitude].
    if (std::isfinite(t.max.fraction)) {
      t.max.fraction = bounded_factor(t.max.fraction);
    } else {
      t.max = {};
    }
    break;
  case MaxTrack::Kind::MinContent:
  case MaxTrack::Kind::MaxContent:
  case MaxTrack::Kind::Auto:
    break;
  }
}
void bound(std::vector<TrackSize>& tracks) {
  for (TrackSize& t : tracks)
    bound(t);
}
void bound(std::vector<TrackEntry>& entries) {
  for (TrackEntry& e : entries)
    bound(e.tracks);
}

} // namespace

Style bounded_style(Style s) {
  s.flex_grow = bounded_factor(s.flex_grow);
  s.flex_shrink = bounded_factor(s.flex_shrink);
  s.scrollbar_width = bounded_factor(s.scrollbar_width);
  if (s.aspect_ratio) {
    // A zero, negative or non-finite ratio is dropped; clamping between 1/kMaxMagnitude and
    // kMaxMagnitude also keeps its reciprocal bounded.
    if (std::isfinite(*s.aspect_ratio) && *s.aspect_ratio > 0) {
      s.aspect_ratio = std::clamp(*s.aspect_ratio, 1 / kMaxMagnitude, kMaxMagnitude);
    } else {
      s.aspect_ratio.reset();
    }
  }
  bound(s.flex_basis, kAuto);
  bound(s.size, kAuto);
  bound(s.min_size, kAuto);
  bound(s.max_size, kAuto);
  bound(s.inset, kAuto);
  // Margins, padding, border and gap fall back to zero, where sizes and insets fall back to auto.
  bound(s.margin, pt(0));
  bound(s.padding, pt(0));
  bound(s.border, pt(0));
  bound(s.gap, pt(0));
  bound(s.grid_template_rows);
  bound(s.grid_template_columns);
  bound(s.grid_auto_rows);
  bound(s.grid_auto_columns);
  return s;
}

AvailableSpace bounded_space(AvailableSpace space) {
  // Min-content and max-content pass unchanged; a definite NaN or infinity becomes max-content.
  if (!space.is_definite())
    return space;
  if (!std::isfinite(space.value))
    return AvailableSpace::max_content();
  return AvailableSpace::definite(bounded_length(space.value));
}

} // namespace platform::flexgrid::detail
