#pragma once
// ViewRare: the rarely used extras of a view node, allocated only on nodes that use one of
// them. A node without it reads every field at the defaults below.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/geom/affine.h"
#include "platform/geom/color.h"
#include "platform/geom/shapes.h"
#include "platform/vector/brush.h"
#include "tavok_compositor/accesible.h"
#include "tavok_compositor/animation_settings.h"
#include "tavok_compositor/callbacks.h"
#include "tavok_compositor/codes.h"
#include "tavok_compositor/mask.h"

namespace tavok_compositor {

struct ViewNode;

using platform::geom::Affine;
using platform::geom::Color;
using CornerRadii = platform::geom::RoundedRectRadii;  // top-left, top-right, bottom-right, bottom-left
using platform::vector::BlendMode;
using platform::vector::Gradient;
using platform::vector::Image;

// A blurred rounded rectangle under the node: its box moved by the offset and grown by the
// spread on every side.
struct Shadow {
  Color color;
  double blur = 0;  // standard deviation
  double offset_x = 0;
  double offset_y = 0;
  double spread = 0;
  bool operator==(const Shadow&) const = default;
};

struct Border {
  Color color;
  double width = 0;
  bool operator==(const Border&) const = default;
};

// An effect entry; kind 2 is an extra drop shadow painted after `shadow`.
struct Effect {
  static constexpr std::uint8_t kDropShadow = 2;
  std::uint8_t kind = kDropShadow;
  Shadow shadow;
  bool operator==(const Effect&) const = default;
};

struct MaskLayer {
  Image image;
  MaskCompose compose = MaskCompose::Add;
};

// Fill rule codes of the clip shapes: 0 non-zero, 1 even-odd.
struct ClipPath {
  std::uint8_t fill_rule = 0;
  std::optional<std::string> data;  // SVG path data; absent: no path clip
};

// x = x_px + x_pct / 100 · box width; y likewise.
struct PolygonVertex {
  float x_px = 0;
  float x_pct = 0;
  float y_px = 0;
  float y_pct = 0;
};

struct ClipPolygon {
  std::uint8_t fill_rule = 0;
  std::optional<std::vector<PolygonVertex>> vertices;  // absent: no polygon clip
};

// One radius of a clip ellipse. keyword (truncated to an integer): 0 the length
// px + pct_w% of the box width + pct_h% of its height + pct_diag% of its diagonal; 1 closest
// side of all four; 2 farthest side of all four; 3 closest side along the radius's axis;
// any other value farthest side along that axis.
struct EllipseRadius {
  float px = 0;
  float pct_w = 0;
  float pct_h = 0;
  float pct_diag = 0;
  float keyword = 0;
};

struct ClipEllipse {
  float cx_px = 0;
  float cx_pct = 0;
  float cy_px = 0;
  float cy_pct = 0;
  EllipseRadius rx;
  EllipseRadius ry;
};

// Translation in fractions of the node's own size.
struct RelativeTranslation {
  float x = 0;
  float y = 0;
};

// Pivot of the node transform: offset + anchor · size from the node's top-left.
struct TransformOrigin {
  float offset_x = 0;
  float offset_y = 0;
  float anchor_x = 0.5f;
  float anchor_y = 0.5f;
};

// Offsets relative to the nearest clipping ancestor.
struct Sticky {
  std::optional<float> top;
  std::optional<float> right;
  std::optional<float> bottom;
  std::optional<float> left;
};

struct IntrinsicSize {
  float width = 0;
  float height = 0;
};

// A memoised subtree: the node is a placeholder whose content the builder makes.
struct MemoNode {
  SharedFn<ViewNode()> builder;  // null once taken out for a frame
  std::uint64_t key = 0;
  std::uint64_t dep_hash = 0;
};

using LayoutBuilder = SharedFn<ViewNode(float width, float height)>;

// Filters applied to the node's rectangle of the rendered frame.
struct BlurFilter {
  float radius = 0;
};
struct ColorMatrixFilter {
  std::array<float, 20> matrix{};  // 4 × 5, row-major
};
// Variant 0 blur, 1 colour matrix.
using FilterOp = std::variant<BlurFilter, ColorMatrixFilter>;

struct ViewRare {
  // Shape and decoration.
  std::optional<CornerRadii> corner_radii;  // replaces corner_radius per corner
  std::optional<Shadow> shadow;
  std::optional<Border> border;
  std::vector<Effect> effects;
  std::optional<Gradient> gradient;
  bool gradient_absolute = false;  // true: points in layout space; false: the node's unit square
  std::optional<Color> pressed_fill;
  std::optional<Image> image;
  std::uint8_t image_fit = image_fit::kUnset;
  std::optional<BlendMode> blend;  // absent: compose code 14

  // Masks and clips (the clip shape applies to the children when clip_children is set).
  std::optional<Image> mask_image;
  std::vector<MaskLayer> mask_layers;
  std::optional<MaskPlacement> mask_placement;
  ClipPath clip_path;
  ClipPolygon clip_polygon;
  std::optional<ClipEllipse> clip_ellipse;
  std::optional<Insets> clip_inset;
  std::optional<Insets> clip_padding;  // shrinks the reference box of every clip shape

  // Geometry.
  std::optional<Affine> transform;
  std::optional<RelativeTranslation> translate_rel;
  std::optional<TransformOrigin> transform_origin;  // absent: the centre
  std::optional<Sticky> sticky;
  std::optional<IntrinsicSize> intrinsic_size;  // of a leaf; recorded at mount
  std::optional<std::uint64_t> geometry_id;     // the runtime publishes the node's rectangle

  // Input: messages.
  AnyMsg right_click_msg;
  AnyMsg middle_click_msg;
  AnyMsg double_tap_msg;
  AnyMsg long_press_msg;
  AnyMsg pointer_enter_msg;
  AnyMsg pointer_leave_msg;
  AnyMsg spring_msg;  // sent once when a drag rests on the node for 550 ms
  // Input: handlers (null: absent).
  PointHandler on_click_at;
  PointHandler on_press_at;
  PointHandler on_right_click_at;
  PointHandler on_right_click_screen;
  DragHandler on_drag;
  DragAtHandler on_drag_at;
  DragHandler on_drag_fling;
  DropHandler on_drop;
  PointHandler on_pointer_move;
  ScrollHandler on_scroll;
  ScrollConsumeHandler on_scroll_consume;
  GestureHandler on_scale;
  GestureHandler on_rotate;
  PointHandler on_double_tap_at;
  PointHandler on_long_press_at;
  GestureMaker gesture; // a press-to-release gesture whose state the runtime keeps
  SharedDragPayload drag_payload;
  std::optional<std::uint64_t> drag_key;   // a drag from this node can land on drop targets
  std::optional<std::uint64_t> focus_key;  // takes part in the Tab focus order
  std::optional<std::uint64_t> selectable;
  std::optional<std::uint64_t> press_key;
  std::uint8_t double_tap_mode = 0;
  std::uint8_t cursor = cursor::kAbsent;

  // Painting hooks.
  GpuPainter gpu_painter;
  Painter over_painter;
  // Frame passes over the node's rectangle, run by the runtime on the rendered frame.
  std::optional<float> backdrop_blur;  // blur radius
  std::vector<FilterOp> filters;

  // Structure and animation.
  std::optional<MemoNode> memo;
  LayoutBuilder layout_builder;
  std::optional<std::uint64_t> cache_boundary;  // repaint-cache boundary key
  std::optional<EnterExitSpec> enter_exit;
  std::optional<SizeAnimSpec> size_anim;
  std::optional<HeroSpec> hero;
  std::optional<RippleSpec> ripple;

  // Accessibility extras.
  std::optional<std::string> alt_text;  // accessible name of a node without text
  std::shared_ptr<const ArbolAccesible> a11y_subtree;
  A11yActionHandler a11y_action;
};

// A ViewRare with every field at its default, for reading the extras of nodes without one.
[[nodiscard]] const ViewRare& default_rare();

}  // namespace tavok_compositor
