#pragma once
// View<Msg>: the declarative view node as applications and widgets build it, generic over the
// application's message type. It is a thin typed face over ViewNode: builders take the node
// by value, change one thing and return it, so that calls chain:
//
//   View<Msg>{}.column().padding(8).fill(bg).children(std::move(rows)).on_click(Msg::Close{})
//
// Handlers are the application's closures returning std::optional<Msg> (or a Msg); they are
// stored as shared, immutable function objects with the message type erased. Setting a field
// again replaces the old value and releases it. A builder consumes its node: a View that was
// moved from (or built on) may only be assigned to or destroyed. To change a named view, move
// it through the builder: `v = std::move(v).border(1, c);`.
//
// Index of builders: layout style; fill and shape; text; children; messages and handlers;
// painters; geometry; clips and masks; structure and animation; accessibility.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavok_compositor/view_node.h"

namespace tavok_compositor {

using Dimension = platform::flexgrid::Dimension;
using platform::flexgrid::AlignContent;
using platform::flexgrid::AlignItems;
using platform::flexgrid::Display;
using platform::flexgrid::FlexDirection;
using platform::flexgrid::FlexWrap;
using platform::flexgrid::kAuto;
using platform::flexgrid::Overflow;
using platform::flexgrid::Position;
using platform::flexgrid::pct;
using platform::flexgrid::pt;

namespace detail {

// A handler's result as an erased optional message.
template <class Msg, class R>
AnyMsg lift(R&& result) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<T, AnyMsg>) {
    return std::forward<R>(result);
  } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
    return {};
  } else if constexpr (std::is_same_v<T, std::optional<Msg>>) {
    return result ? AnyMsg::of<Msg>(std::move(*result)) : AnyMsg{};
  } else {
    return AnyMsg::of<Msg>(Msg(std::forward<R>(result)));
  }
}

template <class Signature, class F>
SharedFn<Signature> share(F&& f) {
  return std::make_shared<const std::function<Signature>>(std::forward<F>(f));
}

// Wraps f(args...) -> optional<Msg> into a shared erased handler.
template <class Msg, class... Args, class F>
SharedFn<AnyMsg(Args...)> handler(F&& f) {
  return share<AnyMsg(Args...)>(
      [f = std::forward<F>(f)](Args... args) -> AnyMsg { return lift<Msg>(f(args...)); });
}

// The three steps of a typed gesture, shared by every record made from one view node.
template <class Press, class Move, class Release> struct GestureSteps {
  Press press;
  Move move;
  Release release;
};

// A gesture's record over the application's own State, made fresh at every press.
template <class Msg, class State, class Steps> class HeldGesture final : public GestureRecord {
public:
  explicit HeldGesture(std::shared_ptr<const Steps> steps) : m_steps(std::move(steps)) {}
  AnyMsg press(float x, float y, float w, float h) override {
    return lift<Msg>(m_steps->press(m_state, x, y, w, h));
  }
  AnyMsg move(float dx, float dy) override { return lift<Msg>(m_steps->move(m_state, dx, dy)); }
  AnyMsg release() override { return lift<Msg>(m_steps->release(m_state)); }

private:
  std::shared_ptr<const Steps> m_steps;
  State m_state{};
};

// The work of text_aligned and of the aria_* text setters, out of line.
void set_text_aligned(ViewNode& node, std::string text, float size, Color color,
                      std::uint8_t align);
void set_shared_text(semantics::SharedText& field, std::string_view text);

}  // namespace detail

template <class Msg>
class View {
public:
  using Message = Msg;

  // The default node: default style, no text, children, handlers or painter.
  View() : m_node(ViewNode{}) {}
  explicit View(ViewNode node) : m_node(std::move(node)) {}

  [[nodiscard]] ViewNode& node() { return *m_node; }
  [[nodiscard]] const ViewNode& node() const { return *m_node; }
  [[nodiscard]] ViewNode into_node() && { return std::move(*m_node); }
  // The node's extras, created with their defaults on first use.
  ViewRare& raro() { return m_node->raro(); }

  // --- Layout style -------------------------------------------------------------------------
  View style(Style s) && { return set([&] { m_node->style = std::move(s); }); }
  View display(Display d) && { return set([&] { m_node->style.display = d; }); }
  View row() && { return set([&] { m_node->style.flex_direction = FlexDirection::Row; }); }
  View column() && { return set([&] { m_node->style.flex_direction = FlexDirection::Column; }); }
  View flex_direction(FlexDirection d) && { return set([&] { m_node->style.flex_direction = d; }); }
  View flex_wrap(FlexWrap w) && { return set([&] { m_node->style.flex_wrap = w; }); }
  View width(Dimension w) && { return set([&] { m_node->style.size.width = w; }); }
  View height(Dimension h) && { return set([&] { m_node->style.size.height = h; }); }
  View size(Dimension w, Dimension h) && { return set([&] { m_node->style.size = {w, h}; }); }
  View min_width(Dimension w) && { return set([&] { m_node->style.min_size.width = w; }); }
  View min_height(Dimension h) && { return set([&] { m_node->style.min_size.height = h; }); }
  View max_width(Dimension w) && { return set([&] { m_node->style.max_size.width = w; }); }
  View max_height(Dimension h) && { return set([&] { m_node->style.max_size.height = h; }); }
  // Padding in points: all sides; horizontal and vertical; each side.
  View padding(float all) && { return std::move(*this).padding(all, all, all, all); }
  View padding(float x, float y) && { return std::move(*this).padding(y, x, y, x); }
  View padding(float top, float right, float bottom, float left) && {
    return set([&] { m_node->style.padding = {pt(left), pt(right), pt(top), pt(bottom)}; });
  }
  View margin(float all) && { return std::move(*this).margin(all, all, all, all); }
  View margin(float top, float right, float bottom, float left) && {
    return set([&] { m_node->style.margin = {pt(left), pt(right), pt(top), pt(bottom)}; });
  }
  View gap(float g) && { return set([&] { m_node->style.gap = {pt(g), pt(g)}; }); }
  View gap(float column, float row) && {
    return set([&] { m_node->style.gap = {pt(column), pt(row)}; });
  }
  View flex_grow(float g) && { return set([&] { m_node->style.flex_grow = g; }); }
  View flex_shrink(float s) && { return set([&] { m_node->style.flex_shrink = s; }); }
  View flex_basis(Dimension b) && { return set([&] { m_node->style.flex_basis = b; }); }
  View align_items(AlignItems a) && { return set([&] { m_node->style.align_items = a; }); }
  View align_self(AlignItems a) && { return set([&] { m_node->style.align_self = a; }); }
  View justify_content(AlignContent j) && {
    return set([&] { m_node->style.justify_content = j; });
  }
  View align_content(AlignContent a) && { return set([&] { m_node->style.align_content = a; }); }
  View aspect_ratio(float r) && { return set([&] { m_node->style.aspect_ratio = r; }); }
  View overflow(Overflow x, Overflow y) && { return set([&] { m_node->style.overflow = {x, y}; }); }
  // Absolute position by left and top insets from the parent.
  View absolute(Dimension left, Dimension top) && {
    return set([&] {
      m_node->style.position = Position::Absolute;
      m_node->style.inset.left = left;
      m_node->style.inset.top = top;
    });
  }
  View position(Position p) && { return set([&] { m_node->style.position = p; }); }
  View inset(Dimension left, Dimension right, Dimension top, Dimension bottom) && {
    return set([&] { m_node->style.inset = {left, right, top, bottom}; });
  }

  // --- Fill and shape -----------------------------------------------------------------------
  View fill(Color c) && { return set([&] { m_node->fill = c; }); }
  View hover_fill(Color c) && { return set([&] { m_node->hover_fill = c; }); }
  View pressed_fill(Color c) && { return set([&] { raro().pressed_fill = c; }); }
  View corner_radius(double r) && { return set([&] { m_node->corner_radius = r; }); }
  View corner_radii(CornerRadii r) && { return set([&] { raro().corner_radii = r; }); }
  // Opacity of the node and its subtree, clamped to [0, 1].
  View alpha(float a) && {
    return set([&] { m_node->alpha = a > 1.0f ? 1.0f : (a >= 0.0f ? a : 0.0f); });
  }
  View fill_gradient(std::optional<Gradient> g) && {
    return set([&] { raro().gradient = std::move(g); });
  }
  View gradient_absolute(bool absolute) && {
    return set([&] { raro().gradient_absolute = absolute; });
  }
  View border(double width, Color color) && {
    return set([&] { raro().border = Border{color, width}; });
  }
  View shadow(Shadow s) && { return set([&] { raro().shadow = s; }); }
  View effects(std::vector<Effect> e) && { return set([&] { raro().effects = std::move(e); }); }
  View image(Image img, std::uint8_t fit = image_fit::kUnset) && {
    return set([&] {
      raro().image = std::move(img);
      raro().image_fit = fit;
    });
  }
  View blend(std::optional<BlendMode> b) && { return set([&] { raro().blend = b; }); }
  View over_layer(bool on = true) && { return set([&] { m_node->over_layer = on; }); }
  View clip_children(bool on = true) && { return set([&] { m_node->clip_children = on; }); }
  View backdrop_blur(float radius) && { return set([&] { raro().backdrop_blur = radius; }); }
  View filters(std::vector<FilterOp> f) && { return set([&] { raro().filters = std::move(f); }); }

  // --- Text ---------------------------------------------------------------------------------
  // Makes the node a text leaf with these four and every other text field at its default.
  View text_aligned(std::string text, float size, Color color, std::uint8_t align) && {
    return set([&] { detail::set_text_aligned(*m_node, std::move(text), size, color, align); });
  }
  View text(TextSpec t) && { return set([&] { m_node->text = std::move(t); }); }
  // The following change the node's text and do nothing on a node without one.
  View text_weight(float w) && { return text_field([&](TextSpec& t) { t.weight = w; }); }
  View text_line_height(float h) && { return text_field([&](TextSpec& t) { t.line_height = h; }); }
  View text_no_wrap(bool on = true) && { return text_field([&](TextSpec& t) { t.no_wrap = on; }); }
  View text_max_lines(std::size_t n, bool ellipsis) && {
    return text_field([&](TextSpec& t) {
      t.max_lines = n;
      t.ellipsis = ellipsis;
    });
  }
  View text_family(std::string f) && {
    return text_field([&](TextSpec& t) { t.family = std::move(f); });
  }
  View text_italic(bool on = true) && { return text_field([&](TextSpec& t) { t.italic = on; }); }
  View text_underline(bool on = true) && {
    return text_field([&](TextSpec& t) { t.underline = on; });
  }
  View text_strikethrough(bool on = true) && {
    return text_field([&](TextSpec& t) { t.strikethrough = on; });
  }
  View text_break_anywhere(bool on = true) && {
    return text_field([&](TextSpec& t) { t.break_anywhere = on; });
  }
  View text_letter_spacing(float s) && {
    return text_field([&](TextSpec& t) { t.letter_spacing = s; });
  }
  View text_runs(std::vector<ColorRun> runs) && {
    return text_field([&](TextSpec& t) { t.runs = std::move(runs); });
  }
  View text_spans(std::vector<TextSpan> spans) && {
    return text_field([&](TextSpec& t) { t.spans = std::move(spans); });
  }

  // --- Children -----------------------------------------------------------------------------
  // Replaces the children; the old ones are dropped.
  View children(std::vector<View> kids) && {
    return set([&] {
      m_node->children.clear();
      m_node->children.reserve(kids.size());
      for (View& k : kids) m_node->children.push_back(std::move(*k.m_node));
    });
  }

  // --- Messages and handlers ----------------------------------------------------------------
  View on_click(Msg m) && { return set([&] { m_node->on_click = AnyMsg::of<Msg>(std::move(m)); }); }
  View on_pointer_enter(Msg m) && { return msg_field(&ViewRare::pointer_enter_msg, std::move(m)); }
  View on_pointer_leave(Msg m) && { return msg_field(&ViewRare::pointer_leave_msg, std::move(m)); }
  View on_right_click(Msg m) && { return msg_field(&ViewRare::right_click_msg, std::move(m)); }
  View on_middle_click(Msg m) && { return msg_field(&ViewRare::middle_click_msg, std::move(m)); }
  View on_double_tap(Msg m) && { return msg_field(&ViewRare::double_tap_msg, std::move(m)); }
  View on_long_press(Msg m) && { return msg_field(&ViewRare::long_press_msg, std::move(m)); }
  View on_spring(Msg m) && { return msg_field(&ViewRare::spring_msg, std::move(m)); }

  // f(x, y, w, h): point in node space, node size.
  template <class F>
  View on_click_at(F f) && {
    return set([&] { raro().on_click_at = point_handler(std::move(f)); });
  }
  // f(x, y, w, h): the node's window rectangle when the primary button goes down.
  template <class F>
  View on_press_at(F f) && {
    return set([&] { raro().on_press_at = point_handler(std::move(f)); });
  }
  template <class F>
  View on_right_click_at(F f) && {
    return set([&] { raro().on_right_click_at = point_handler(std::move(f)); });
  }
  // f(x, y, w, h): pointer in window coordinates, node size.
  template <class F>
  View on_right_click_screen(F f) && {
    return set([&] { raro().on_right_click_screen = point_handler(std::move(f)); });
  }
  template <class F>
  View on_pointer_move(F f) && {
    return set([&] { raro().on_pointer_move = point_handler(std::move(f)); });
  }
  template <class F>
  View on_double_tap_at(F f) && {
    return set([&] { raro().on_double_tap_at = point_handler(std::move(f)); });
  }
  template <class F>
  View on_long_press_at(F f) && {
    return set([&] { raro().on_long_press_at = point_handler(std::move(f)); });
  }
  // f(phase, dx, dy): movement since the last event.
  template <class F>
  View draggable(F f) && {
    return set([&] {
      raro().on_drag = detail::handler<Msg, DragPhase, float, float>(std::move(f));
    });
  }
  // f(phase, dx, dy, x, y): movement since the last event and the press point in node space.
  template <class F>
  View draggable_at(F f) && {
    return set([&] {
      raro().on_drag_at =
          detail::handler<Msg, DragPhase, float, float, float, float>(std::move(f));
    });
  }
  // f(phase, dx, dy); with End, the release velocity in place of the movement.
  template <class F>
  View on_drag_fling(F f) && {
    return set([&] {
      raro().on_drag_fling = detail::handler<Msg, DragPhase, float, float>(std::move(f));
    });
  }
  // f(payload) for a drag that lands on the node.
  template <class F>
  View on_drop(F f) && {
    return set(
        [&] { raro().on_drop = detail::handler<Msg, const SharedDragPayload&>(std::move(f)); });
  }
  template <class F>
  View on_scroll(F f) && {
    return set([&] { raro().on_scroll = detail::handler<Msg, float, float>(std::move(f)); });
  }
  // f(dx, dy) -> (optional message, remaining dx, remaining dy).
  template <class F>
  View on_scroll_consume(F f) && {
    return set([&] {
      raro().on_scroll_consume = detail::share<ScrollConsumed(float, float)>(
          [f = std::move(f)](float dx, float dy) -> ScrollConsumed {
            auto [msg, rx, ry] = f(dx, dy);
            return {detail::lift<Msg>(std::move(msg)), rx, ry};
          });
    });
  }
  // f(phase, factor, x, y).
  template <class F>
  View on_scale(F f) && {
    return set([&] {
      raro().on_scale = detail::handler<Msg, std::uint8_t, float, float, float>(std::move(f));
    });
  }
  // f(phase, radians, x, y).
  template <class F>
  View on_rotate(F f) && {
    return set([&] {
      raro().on_rotate = detail::handler<Msg, std::uint8_t, float, float, float>(std::move(f));
    });
  }
  // A press-to-release gesture whose State the runtime keeps: a State{} made at the press,
  // handed to every step and dropped after the release, so that the view holds none.
  // press(state, x, y, w, h): the press point in node space and the node's size;
  // move(state, dx, dy): the pointer's movement since the last step;
  // release(state): the release (also when the window loses the pointer mid-gesture).
  // Each answers an optional message. A click without a pointer (assistive technology) is a
  // press on a State of its own.
  template <class State, class Press, class Move, class Release>
  View gesture(Press press, Move move, Release release) && {
    return set([&] {
      using Steps = detail::GestureSteps<Press, Move, Release>;
      auto steps = std::make_shared<const Steps>(
          Steps{std::move(press), std::move(move), std::move(release)});
      raro().gesture = detail::share<std::unique_ptr<GestureRecord>()>(
          [steps]() -> std::unique_ptr<GestureRecord> {
            return std::make_unique<detail::HeldGesture<Msg, State, Steps>>(steps);
          });
      raro().on_click_at = point_handler([steps](float x, float y, float w, float h) {
        State state{};
        return steps->press(state, x, y, w, h);
      });
    });
  }
  View drag_payload(CargaArrastre c) && {
    return set([&] { raro().drag_payload = std::make_shared<const CargaArrastre>(std::move(c)); });
  }
  View drag_key(std::uint64_t k) && { return set([&] { raro().drag_key = k; }); }
  View focus_key(std::uint64_t k) && { return set([&] { raro().focus_key = k; }); }
  View selectable(std::uint64_t k) && { return set([&] { raro().selectable = k; }); }
  View press_key(std::uint64_t k) && { return set([&] { raro().press_key = k; }); }
  View double_tap_mode(std::uint8_t m) && { return set([&] { raro().double_tap_mode = m; }); }
  View cursor(std::uint8_t code) && { return set([&] { raro().cursor = code; }); }

  // --- Painters -----------------------------------------------------------------------------
  // f(scene, typesetter, rect): drawn after the background, before the text and children,
  // in layout coordinates.
  template <class F>
  View paint_with(F f) && {
    return set([&] {
      m_node->painter = detail::share<void(platform::vector::Scene&, tavok_text::Typesetter&,
                                          PaintRect)>(std::move(f));
    });
  }
  // As paint_with, drawn in the over layer above GPU content.
  template <class F>
  View paint_over(F f) && {
    return set([&] {
      raro().over_painter = detail::share<void(platform::vector::Scene&,
                                               tavok_text::Typesetter&, PaintRect)>(std::move(f));
    });
  }
  // f(device, queue, encoder, target view, rect, surface width, surface height).
  template <class F>
  View gpu_paint_with(F f) && {
    return set([&] {
      raro().gpu_painter = detail::share<void(
          const platform::gpu::Device&, const platform::gpu::Queue&,
          platform::gpu::CommandEncoder&, const platform::gpu::TextureView&, PaintRect,
          std::uint32_t, std::uint32_t)>(std::move(f));
    });
  }

  // --- Geometry -----------------------------------------------------------------------------
  View transform(Affine t) && { return set([&] { raro().transform = t; }); }
  View translate_rel(float fx, float fy) && {
    return set([&] { raro().translate_rel = RelativeTranslation{fx, fy}; });
  }
  View transform_origin(TransformOrigin o) && { return set([&] { raro().transform_origin = o; }); }
  View sticky(Sticky s) && { return set([&] { raro().sticky = s; }); }
  View intrinsic_size(float w, float h) && {
    return set([&] { raro().intrinsic_size = IntrinsicSize{w, h}; });
  }
  View geometry_id(std::uint64_t id) && { return set([&] { raro().geometry_id = id; }); }

  // --- Clips and masks ----------------------------------------------------------------------
  View clip_path(std::string svg_path, std::uint8_t fill_rule = 0) && {
    return set([&] { raro().clip_path = ClipPath{fill_rule, std::move(svg_path)}; });
  }
  View clip_polygon(std::vector<PolygonVertex> vertices, std::uint8_t fill_rule = 0) && {
    return set([&] { raro().clip_polygon = ClipPolygon{fill_rule, std::move(vertices)}; });
  }
  View clip_ellipse(ClipEllipse e) && { return set([&] { raro().clip_ellipse = e; }); }
  View clip_inset(Insets i) && { return set([&] { raro().clip_inset = i; }); }
  View clip_padding(Insets i) && { return set([&] { raro().clip_padding = i; }); }
  View mask_image(Image img) && { return set([&] { raro().mask_image = std::move(img); }); }
  View mask_layers(std::vector<MaskLayer> layers) && {
    return set([&] { raro().mask_layers = std::move(layers); });
  }
  View mask_placement(MaskPlacement p) && { return set([&] { raro().mask_placement = p; }); }

  // --- Structure and animation --------------------------------------------------------------
  // A memoised subtree: builder() -> View<Msg> is called only when dep_hash or the slot's
  // size changed; this node stays a childless placeholder.
  template <class F>
  View memo(std::uint64_t key, std::uint64_t dep_hash, F builder) && {
    return set([&] {
      raro().memo = MemoNode{
          detail::share<ViewNode()>(
              [b = std::move(builder)]() -> ViewNode { return View(b()).into_node(); }),
          key, dep_hash};
    });
  }
  // builder(width, height) -> View<Msg>: the content made from the size layout gives the node.
  template <class F>
  View layout_builder(F builder) && {
    return set([&] {
      raro().layout_builder = detail::share<ViewNode(float, float)>(
          [b = std::move(builder)](float w, float h) -> ViewNode {
            return View(b(w, h)).into_node();
          });
    });
  }
  // Marks a repaint-cache boundary.
  View repaint_boundary(std::uint64_t key) && { return set([&] { raro().cache_boundary = key; }); }
  View animated_enter(std::uint64_t key, Duration d) && {
    return set([&] { raro().enter_exit = enter_spec(key, d, false, std::nullopt); });
  }
  View animated_inout(std::uint64_t key, Duration d) && {
    return set([&] { raro().enter_exit = enter_spec(key, d, true, std::nullopt); });
  }
  View animated_enter_from(std::uint64_t key, Duration d, Affine from) && {
    return set([&] { raro().enter_exit = enter_spec(key, d, false, from); });
  }
  View enter_exit(EnterExitSpec s) && { return set([&] { raro().enter_exit = s; }); }
  View size_anim(SizeAnimSpec s) && { return set([&] { raro().size_anim = s; }); }
  View hero(HeroSpec s) && { return set([&] { raro().hero = s; }); }
  View ripple(RippleSpec s) && { return set([&] { raro().ripple = s; }); }

  // --- Accessibility ------------------------------------------------------------------------
  View role(std::uint8_t code) && { return set([&] { m_node->semantics_block().role = code; }); }
  View aria_label(std::string_view text) && {
    return set([&] { detail::set_shared_text(m_node->semantics_block().label, text); });
  }
  View aria_value(std::string_view text) && {
    return set([&] { detail::set_shared_text(m_node->semantics_block().value, text); });
  }
  View aria_description(std::string_view text) && {
    return set([&] { detail::set_shared_text(m_node->semantics_block().description, text); });
  }
  View aria_disabled(bool v) && { return set([&] { m_node->semantics_block().disabled = v; }); }
  View aria_expanded(bool v) && { return set([&] { m_node->semantics_block().expanded = v; }); }
  View aria_checked(bool v) && { return set([&] { m_node->semantics_block().checked = v; }); }
  // true marks the node focused; false leaves it unchanged.
  View aria_focused(bool v) && {
    return set([&] {
      if (v) m_node->semantics_block().focused = true;
    });
  }
  View semantics(SemanticsSpec s) && { return set([&] { m_node->semantics = std::move(s); }); }
  View alt_text(std::string text) && { return set([&] { raro().alt_text = std::move(text); }); }
  View a11y_subtree(std::shared_ptr<const ArbolAccesible> tree) && {
    return set([&] { raro().a11y_subtree = std::move(tree); });
  }
  // f(node index) -> optional message.
  template <class F>
  View a11y_action(F f) && {
    return set([&] { raro().a11y_action = detail::handler<Msg, std::uint32_t>(std::move(f)); });
  }

private:
  template <class Change>
  View set(Change&& change) {
    change();
    return std::move(*this);
  }
  template <class Change>
  View text_field(Change&& change) {
    if (m_node->text) change(*m_node->text);
    return std::move(*this);
  }
  View msg_field(AnyMsg ViewRare::*field, Msg m) {
    raro().*field = AnyMsg::of<Msg>(std::move(m));
    return std::move(*this);
  }
  template <class F>
  static PointHandler point_handler(F&& f) {
    return detail::handler<Msg, float, float, float, float>(std::forward<F>(f));
  }
  static EnterExitSpec enter_spec(std::uint64_t key, Duration d, bool exit,
                                  std::optional<Affine> from) {
    EnterExitSpec s;
    s.from = from;
    s.duration = d;
    s.easing = anim::ease_out_cubic;
    s.key = key;
    s.enter = true;
    s.exit = exit;
    s.fade = true;
    return s;
  }
  // Boxed so that a builder call moves a pointer, not the whole node.
  Boxed<ViewNode> m_node;
};

// A fresh copy of an optional message of type Msg (none when empty or of another type).
template <class Msg>
[[nodiscard]] std::optional<Msg> take_msg(const AnyMsg& m) {
  return m.template clone<Msg>();
}

template <class Msg>
void censo_rec(const View<Msg>& view, std::uint64_t& nodes, std::uint64_t& rare_nodes) {
  censo_rec(view.node(), nodes, rare_nodes);
}

}  // namespace tavok_compositor
