#pragma once
// The style record of a layout node: the CSS properties the engine understands, with CSS
// meanings. Styles are plain values compared field by field, so a caller can tell whether a
// node's layout input changed.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/flexgrid/geometry.h"

namespace platform::flexgrid {

// The largest magnitude of a number that layout uses: lengths, percentages (as fractions),
// flex factors and fr counts in a style, measured sizes and resolved percentages are held
// within it (a number that is not finite reads as its field's default), so that every sum
// and product layout forms stays finite. Far beyond any screen.
inline constexpr float kMaxMagnitude = 1e9f;

// A length: auto, a number of points (logical pixels) or a percentage of a reference length.
struct Dimension {
  enum class Kind : std::uint8_t { Auto, Points, Percent };
  Kind kind = Kind::Auto;
  float value = 0; // points, or a fraction (0.5 for 50 %)

  static constexpr Dimension auto_() { return {Kind::Auto, 0}; }
  static constexpr Dimension points(float v) { return {Kind::Points, v}; }
  // Percent as written in CSS: percent(100) is the whole reference length.
  static constexpr Dimension percent(float p) { return {Kind::Percent, p / 100.0f}; }
  [[nodiscard]] constexpr bool is_auto() const { return kind == Kind::Auto; }
  // The length against a reference; auto, and a percentage of an absent reference, are absent.
  // A percentage is held within kMaxMagnitude, so that chains of them stay finite.
  [[nodiscard]] constexpr OptF resolve(OptF reference) const {
    switch (kind) {
    case Kind::Auto:
      return std::nullopt;
    case Kind::Points:
      return value;
    case Kind::Percent:
      return reference ? OptF{std::clamp(*reference * value, -kMaxMagnitude, kMaxMagnitude)}
                       : std::nullopt;
    }
    return std::nullopt;
  }
  // As resolve, with absent read as 0 (padding, borders, gaps, non-auto margins).
  [[nodiscard]] constexpr float resolve_or_zero(OptF reference) const {
    return resolve(reference).value_or(0.0f);
  }
  bool operator==(const Dimension&) const = default;
};

inline constexpr Dimension kAuto = Dimension::auto_();
inline constexpr Dimension pt(float v) {
  return Dimension::points(v);
}
inline constexpr Dimension pct(float p) {
  return Dimension::percent(p);
}

enum class Display : std::uint8_t { Flex, Grid, Block, None };
enum class Position : std::uint8_t { Relative, Absolute };
// Whether size, min_size and max_size measure the border box or the content box.
enum class BoxSizing : std::uint8_t { BorderBox, ContentBox };
// Hidden and Scroll make the node a scroll container: its automatic minimum size is 0.
// Scroll also reserves scrollbar_width for a scrollbar gutter in the other axis.
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
// align-items, align-self, justify-items, justify-self. Baseline aligns first baselines
// (a leaf's baseline is its bottom edge, as CSS synthesises it for boxes without text).
enum class AlignItems : std::uint8_t { Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
// align-content and justify-content.
enum class AlignContent : std::uint8_t {
  Start,
  End,
  FlexStart,
  FlexEnd,
  Center,
  Stretch,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly
};
enum class GridAutoFlow : std::uint8_t { Row, Column, RowDense, ColumnDense };

// The minimum of a grid track's sizing function.
struct MinTrack {
  enum class Kind : std::uint8_t { Fixed, MinContent, MaxContent, Auto };
  Kind kind = Kind::Auto;
  Dimension fixed; // points or percent, when Fixed
  bool operator==(const MinTrack&) const = default;
};

// The maximum of a grid track's sizing function.
struct MaxTrack {
  enum class Kind : std::uint8_t { Fixed, MinContent, MaxContent, FitContent, Auto, Fraction };
  Kind kind = Kind::Auto;
  Dimension fixed;    // Fixed: the length; FitContent: the limit
  float fraction = 0; // Fraction: the fr count
  bool operator==(const MaxTrack&) const = default;
};

// One track's sizing function: minmax(min, max). The single-value forms set both sides.
struct TrackSize {
  MinTrack min;
  MaxTrack max;
  bool operator==(const TrackSize&) const = default;

  static TrackSize points(float v) {
    return {{MinTrack::Kind::Fixed, pt(v)}, {MaxTrack::Kind::Fixed, pt(v), 0}};
  }
  static TrackSize percent(float p) {
    return {{MinTrack::Kind::Fixed, pct(p)}, {MaxTrack::Kind::Fixed, pct(p), 0}};
  }
  // 1fr is minmax(auto, 1fr).
  static TrackSize fr(float f) {
    return {{MinTrack::Kind::Auto, {}}, {MaxTrack::Kind::Fraction, {}, f}};
  }
  static TrackSize auto_() { return {{MinTrack::Kind::Auto, {}}, {MaxTrack::Kind::Auto, {}, 0}}; }
  static TrackSize min_content() {
    return {{MinTrack::Kind::MinContent, {}}, {MaxTrack::Kind::MinContent, {}, 0}};
  }
  static TrackSize max_content() {
    return {{MinTrack::Kind::MaxContent, {}}, {MaxTrack::Kind::MaxContent, {}, 0}};
  }
  // fit-content(limit) is minmax(auto, fit-content(limit)).
  static TrackSize fit_content(Dimension limit) {
    return {{MinTrack::Kind::Auto, {}}, {MaxTrack::Kind::FitContent, limit, 0}};
  }
  static TrackSize minmax(MinTrack min, MaxTrack max) { return {min, max}; }
};

// One entry of grid-template-rows/columns: a single track, or repeat() of a list of tracks.
struct TrackEntry {
  enum class Repeat : std::uint8_t { None, Count, AutoFill, AutoFit };
  Repeat repeat = Repeat::None;
  std::uint16_t count = 1;       // for Repeat::Count
  std::vector<TrackSize> tracks; // one track when Repeat::None
  bool operator==(const TrackEntry&) const = default;

  static TrackEntry single(TrackSize t) { return {Repeat::None, 1, {t}}; }
  static TrackEntry repeat_count(std::uint16_t n, std::vector<TrackSize> t) {
    return {Repeat::Count, n, std::move(t)};
  }
  static TrackEntry auto_fill(std::vector<TrackSize> t) {
    return {Repeat::AutoFill, 1, std::move(t)};
  }
  static TrackEntry auto_fit(std::vector<TrackSize> t) {
    return {Repeat::AutoFit, 1, std::move(t)};
  }
};

// grid-row-start/end and grid-column-start/end.
struct GridPlacement {
  enum class Kind : std::uint8_t { Auto, Line, Span };
  Kind kind = Kind::Auto;
  std::int16_t value = 0; // Line: 1-based line, negative from the end; Span: track count
  bool operator==(const GridPlacement&) const = default;

  static constexpr GridPlacement auto_() { return {}; }
  static constexpr GridPlacement line(std::int16_t n) { return {Kind::Line, n}; }
  static constexpr GridPlacement span(std::int16_t n) { return {Kind::Span, n}; }
};

// Fields a parent reads of every child come first, so that they share cache lines. The tree
// keeps a style with its numbers bounded: one that is not finite reads as its field's default
// (auto, 0, no aspect ratio, an auto track side), finite ones are held within kMaxMagnitude,
// and flex factors, fr counts, scrollbar widths and aspect ratios are kept positive.
struct Style {
  Display display = Display::Flex;
  Position position = Position::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  Point<Overflow> overflow{Overflow::Visible, Overflow::Visible};
  std::optional<AlignItems> align_items;       // absent: stretch
  std::optional<AlignItems> align_self;        // absent: the parent's align_items
  std::optional<AlignItems> justify_items;     // grid only; absent: stretch
  std::optional<AlignItems> justify_self;      // grid only; absent: the parent's justify_items
  std::optional<AlignContent> align_content;   // absent: normal (stretch)
  std::optional<AlignContent> justify_content; // absent: normal (flex-start; grid: stretch)
  float flex_grow = 0;
  // 0, not CSS's 1: the toolkit's views are written against nodes that keep their size
  // unless they ask to shrink.
  float flex_shrink = 0;
  Dimension flex_basis = kAuto;
  std::optional<float> aspect_ratio; // width / height
  float scrollbar_width = 0;         // gutter reserved by Overflow::Scroll

  Size<Dimension> size{kAuto, kAuto};
  Size<Dimension> min_size{kAuto, kAuto};
  Size<Dimension> max_size{kAuto, kAuto};
  Edges<Dimension> margin{pt(0), pt(0), pt(0), pt(0)};  // auto allowed
  Edges<Dimension> padding{pt(0), pt(0), pt(0), pt(0)}; // auto reads as 0
  Edges<Dimension> border{pt(0), pt(0), pt(0), pt(0)};  // widths; auto reads as 0
  Size<Dimension> gap{pt(0), pt(0)};                    // width: column gap, height: row gap
  Edges<Dimension> inset{kAuto, kAuto, kAuto, kAuto};   // left, right, top, bottom

  std::vector<TrackEntry> grid_template_rows;
  std::vector<TrackEntry> grid_template_columns;
  std::vector<TrackSize> grid_auto_rows;    // empty: auto
  std::vector<TrackSize> grid_auto_columns; // empty: auto
  GridAutoFlow grid_auto_flow = GridAutoFlow::Row;
  Line<GridPlacement> grid_row;
  Line<GridPlacement> grid_column;

  bool operator==(const Style&) const = default;
};

} // namespace platform::flexgrid
