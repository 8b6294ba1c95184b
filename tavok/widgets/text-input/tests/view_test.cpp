#include "tavok_widget_text_input/view.h"

#include <platform/vector/cairo_rasterizer.h>
#include <tavok_widget_testkit/laid_out.h>
#include <tavok_widget_text_editor_core/clipboard.h>

#include <gtest/gtest.h>

#include <variant>

namespace tavok_widget_text_input {
namespace {

using tavok_widget_testkit::LaidOut;
using Msg = TextInputEvent;
using V = tavok_compositor::View<Msg>;

// The field inside a 300 × 34 window.
LaidOut field(const TextInputState& s, const std::string& placeholder, bool focused,
              const TextInputPalette& p = {}) {
  return LaidOut(text_input_view_full<Msg>(s, placeholder, focused, p, [](Msg m) { return m; }),
                 300, p.height);
}

constexpr std::size_t kInner = 1; // the inner box, right after the frame

TEST(View, PlaceholderFrameAndSemantics) {
  TextInputState s;
  const LaidOut lo = field(s, "Nombre", false);
  ASSERT_TRUE(lo.ok);
  const auto& outer = lo.node(0);
  ASSERT_TRUE(outer.semantics);
  EXPECT_EQ(outer.semantics->role, tavok_compositor::role::kTextInput);
  EXPECT_EQ(std::string(*outer.semantics->value), "");
  EXPECT_EQ(std::string(*outer.semantics->description), "Nombre");
  EXPECT_FALSE(outer.semantics->focused);
  EXPECT_EQ(outer.rare_or_default().cursor, tavok_compositor::cursor::kText);
  const auto leaf = lo.with_text("Nombre");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(lo.node(*leaf).text->color, TextInputPalette{}.placeholder);
  // 1 px frame unfocused, 2 px focused in the focus colour.
  EXPECT_EQ(lo.rect(kInner).x, 1);
  const LaidOut focused = field(s, "Nombre", true);
  EXPECT_EQ(focused.rect(kInner).x, 2);
  EXPECT_EQ(focused.node(0).fill, TextInputPalette{}.border_focus);
  EXPECT_EQ(focused.node(1).fill, TextInputPalette{}.bg_focus);
}

TEST(View, MaskedShowsBulletsAndHidesItsValue) {
  TextInputState s = TextInputState::with_mask();
  s.set_text("abc");
  const LaidOut lo = field(s, "Clave", false);
  EXPECT_TRUE(lo.with_text("•••"));
  EXPECT_EQ(std::string(*lo.node(0).semantics->value), "");
  EXPECT_EQ(std::string(*lo.node(0).semantics->description), "Clave");
}

TEST(View, PointerHandlersSendFieldEvents) {
  TextInputState s;
  s.set_text("hola");
  const LaidOut lo = field(s, "", true);
  const auto clicked = lo.click<Msg>(40, 10);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(std::get<text_input_event::Click>(*clicked).x, 40);
  const auto& rare = lo.node(0).rare_or_default();
  ASSERT_TRUE(rare.on_drag_at);
  auto drag = tavok_compositor::take_msg<Msg>(
      (*rare.on_drag_at)(tavok_compositor::DragPhase::Move, 5, 1, 30, 9));
  ASSERT_TRUE(drag);
  EXPECT_EQ(std::get<text_input_event::Drag>(*drag).x, 30);
  EXPECT_EQ(std::get<text_input_event::Drag>(*drag).dx, 5);
  auto end = tavok_compositor::take_msg<Msg>(
      (*rare.on_drag_at)(tavok_compositor::DragPhase::End, 0, 0, 30, 9));
  EXPECT_TRUE(end && std::holds_alternative<text_input_event::DragEnd>(*end));
  ASSERT_TRUE(rare.on_right_click_screen);
  auto right = tavok_compositor::take_msg<Msg>((*rare.on_right_click_screen)(500, 600, 300, 34));
  ASSERT_TRUE(right);
  EXPECT_EQ(std::get<text_input_event::RightClick>(*right).y, 600);
}

TEST(View, ShadowAndSheen) {
  TextInputState s;
  TextInputPalette p;
  p.shadow_alpha = 250;
  const LaidOut focused = field(s, "", true, p);
  const auto& shadow = focused.node(0).rare_or_default().shadow;
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->color.a, 1.0f);
  EXPECT_DOUBLE_EQ(shadow->blur, 6.0);
  EXPECT_DOUBLE_EQ(shadow->offset_y, 1.5);
  EXPECT_DOUBLE_EQ(shadow->spread, -1);
  const std::string sheen = focused.paint_one(1);
  EXPECT_NE(sheen.find("linear("), std::string::npos) << sheen;
  p.elevated = false;
  const LaidOut flat = field(s, "", false, p);
  EXPECT_FALSE(flat.node(0).rare_or_default().shadow);
  EXPECT_EQ(flat.paint_one(1).find("linear("), std::string::npos);
}

// The caret painter on its own, against a box of known width.
std::string caret_scene(const CaretPainter& painter, tavok_compositor::PaintRect r) {
  platform::vector::Scene scene;
  painter(scene, tavok_widget_testkit::typesetter(), r);
  return platform::vector::dump(scene);
}

TEST(View, CaretAndSelectionPainter) {
  TextInputState s;
  s.set_text("hola");
  s.editor.set_caret_at(0, 0);
  const LaidOut lo = field(s, "", true);
  const auto& over = lo.node(1).rare_or_default().over_painter;
  ASSERT_TRUE(over);
  platform::vector::Scene scene;
  (*over)(scene, tavok_widget_testkit::typesetter(), {10, 20, 200, 30});
  EXPECT_EQ(s.ancho_caja->get(), 200); // the painter reports the box width
  const std::string dump = platform::vector::dump(scene);
  // The caret at the text area's left edge: x + 10, 1.5 px wide, 16 px tall, centred.
  EXPECT_NE(dump.find("M20,27 L21.5,27 L21.5,43 L20,43 Z"), std::string::npos) << dump;

  // "hola mundo" selected whole, with the caret at its end, scrolled 20 px.
  const float scroll = 20, end = prefix_width("hola mundo", 10);
  CaretPainter sel{.has_sel = true,
                   .sel_start = 0 - scroll,
                   .sel_end = end - scroll,
                   .caret_x = end - scroll,
                   .selection = Color::rgba(0, 0, 1, 0.4f),
                   .caret = Color::rgba(1, 1, 1),
                   .show_caret = false,
                   .ancho_caja = nullptr};
  // Scrolled 20 px: the selection starts left of the box and is clipped at x + 10.
  const std::string clipped = caret_scene(sel, {0, 0, 100, 34});
  EXPECT_NE(clipped.find("color(0 0 1 0.4) xf(1 0 0 1 0 0) M10,9 "), std::string::npos) << clipped;
  EXPECT_EQ(clipped.find("color(1 1 1 1)"), std::string::npos) << clipped;
  // A box narrower than its insets still paints.
  sel.show_caret = true;
  EXPECT_FALSE(caret_scene(sel, {0, 0, 8, 34}).empty());
}

TEST(View, UnfocusedFieldHasNoCaretNorScroll) {
  TextInputState s;
  s.set_text(std::string(200, 'x'));
  s.fijar_ancho_caja(100);
  const LaidOut lo = field(s, "", false);
  EXPECT_FALSE(lo.node(1).rare_or_default().over_painter);
  const auto leaf = lo.with_text(std::string(200, 'x'));
  ASSERT_TRUE(leaf);
  EXPECT_FALSE(lo.node(*leaf).rare_or_default().transform);
  const LaidOut focused = field(s, "", true);
  EXPECT_TRUE(focused.node(*leaf).rare_or_default().transform);
}

// Where the field draws character k of its text: the advance of its glyph in window x, as the
// painter places the text leaf (its transform applied).
struct GlyphSpan {
  float left = 0, right = 0;
};
GlyphSpan drawn_glyph(const LaidOut& lo, std::size_t k) {
  const std::size_t leaf = *lo.find([](const auto& n) { return n.text.has_value(); });
  const auto& n = lo.node(leaf);
  const auto placed = tavok_compositor::render::pintado::place_text(
      tavok_widget_testkit::typesetter(), *n.text, lo.rect(leaf));
  const auto& transform = n.rare_or_default().transform;
  const float x = lo.rect(leaf).x + (transform ? static_cast<float>(transform->coeffs()[4]) : 0);
  const auto& glyphs = placed.layout.glyphs;
  const float right = k + 1 < glyphs.size() ? glyphs[k + 1].x : placed.layout.full_width;
  return {x + glyphs[k].x, x + right};
}

// A click on the left half of a drawn glyph puts the caret before it, one on its right half
// after it, wherever the field draws its text: in the thin frame of an unfocused field, the
// thicker one of a focused field, scrolled to the caret or not.
TEST(View, AClickFindsTheGlyphWhereItIsDrawn) {
  enum class Half { Left, Right };
  struct Case {
    const char* name;
    bool focused;
    const char* text;
    bool box_known; // the box width a focused paint reported: a long text scrolls
    std::size_t glyph;
    Half half;
  };
  const char* const kLong = "laboratorio-rebelde-de-la-costa-norte-2024x"; // caret at the end
  const Case cases[] = {
      {"unfocused, left half", false, "nodo", false, 2, Half::Left},
      {"unfocused, right half", false, "nodo", false, 2, Half::Right},
      {"focused, left half", true, "nodo", false, 2, Half::Left},
      {"focused, right half", true, "nodo", false, 2, Half::Right},
      {"focused, first glyph", true, "nodo", false, 0, Half::Left},
      {"focused scrolled, left half", true, kLong, true, 38, Half::Left},
      {"focused scrolled, right half", true, kLong, true, 38, Half::Right},
      {"unfocused after a scroll, left half", false, kLong, true, 5, Half::Left},
      {"unfocused after a scroll, right half", false, kLong, true, 5, Half::Right},
  };
  // Within this much of a glyph's middle, either side of it.
  constexpr float kNearMiddle = 0.4f;
  for (const Case& c : cases) {
    TextInputState s;
    s.set_text(c.text);
    if (c.box_known)
      s.fijar_ancho_caja(field(s, "", true).rect(kInner).w);
    const LaidOut lo = field(s, "", c.focused);
    ASSERT_TRUE(lo.with_text(c.text)) << c.name; // the whole text is laid out
    const GlyphSpan g = drawn_glyph(lo, c.glyph);
    ASSERT_GT(g.right - g.left, 4 * kNearMiddle) << c.name;
    const float middle = (g.left + g.right) / 2;
    const float x = c.half == Half::Left ? middle - kNearMiddle : middle + kNearMiddle;
    const auto click = lo.click<Msg>(x, lo.rect(kInner).y + lo.rect(kInner).h / 2);
    ASSERT_TRUE(click) << c.name;
    tavok_widget_text_editor_core::MemClipboard clipboard;
    s.handle_at(*click, clipboard, tavok_widget_text_editor::TimePoint{});
    EXPECT_EQ(s.editor.cursor().caret.col, c.glyph + (c.half == Half::Left ? 0 : 1))
        << c.name << ": click at " << x << " on the glyph drawn over [" << g.left << ", " << g.right
        << ")";
  }
}

// The focused field 240 px wide, 100 px from the left of a 400 × 40 panel, painted and
// rasterised.
struct PaintedField {
  static constexpr std::uint32_t kWidth = 400, kHeight = 40;
  LaidOut lo;
  platform::vector::CairoRasterizer raster{1};
  platform::vector::RasterImage image;

  PaintedField(const TextInputState& s, const TextInputPalette& p)
      : lo(
            [&] {
              std::vector<V> field;
              field.push_back(text_input_view_full<Msg>(s, "", true, p, [](Msg m) { return m; }));
              std::vector<V> row;
              row.push_back(V{}.width(tavok_compositor::pt(240)).children(std::move(field)));
              return V{}
                  .row()
                  .size(tavok_compositor::pt(kWidth), tavok_compositor::pt(kHeight))
                  .padding(3, 0, 3, 100)
                  .children(std::move(row));
            }(),
            kWidth, kHeight) {
    platform::vector::Scene scene;
    platform::geom::Affine start;
    tavok_compositor::render::pintado::paint_range(scene, lo.m.nodes, lo.layout,
                                                   tavok_widget_testkit::typesetter(), std::nullopt,
                                                   std::nullopt, 0, lo.m.nodes.size(), start);
    image = *raster.render(scene, {kWidth, kHeight, Color::rgba(0, 0, 0, 0)});
  }
};

// A name is drawn only inside the field's text area, scrolled or not: nothing of it over the
// inner box's padding, the frame or the panel around the field, and its first visible glyph
// starts (or is cut) at the padding, as an unscrolled name's first glyph starts there.
TEST(View, TextStaysInsideTheTextAreaScrolledOrNot) {
  struct Case {
    const char* name;
    const char* text; // the caret at its end
  };
  const Case cases[] = {
      {"unscrolled", "nodo"},
      {"scrolled", "laboratorio-rebelde-de-la-costa-norte-2024x"},
  };
  for (const Case& c : cases) {
    TextInputState s;
    s.set_text(c.text);
    TextInputPalette p;
    const auto inner_of = [](const LaidOut& lo) {
      return lo.rect(*lo.parent(*lo.find([](const auto& n) { return n.text.has_value(); })));
    };
    // The width the painter reports, from a first frame.
    s.fijar_ancho_caja(inner_of(PaintedField(s, p).lo).w);
    ASSERT_EQ(s.scroll_x(s.display_text()) > 20, std::string_view(c.name) == "scrolled") << c.name;
    const PaintedField with_text(s, p);
    p.text = p.text.with_alpha(0);
    const PaintedField without_text(s, p);
    const auto inner = inner_of(with_text.lo);
    const float left = inner.x + kTextPadding, right = inner.x + inner.w - kTextPadding;
    std::size_t text_pixels = 0;
    std::uint32_t first_column = PaintedField::kWidth;
    for (std::uint32_t y = 0; y < PaintedField::kHeight; ++y) {
      for (std::uint32_t x = 0; x < PaintedField::kWidth; ++x) {
        if (with_text.image.rgba_at(x, y) == without_text.image.rgba_at(x, y))
          continue;
        ++text_pixels;
        first_column = std::min(first_column, x);
        ASSERT_TRUE(x >= left && x < right && y >= inner.y && y < inner.y + inner.h)
            << c.name << ": text drawn at (" << x << ", " << y << ") outside the text area";
      }
    }
    EXPECT_GT(text_pixels, 60u) << c.name;
    EXPECT_LE(first_column, left + 2) << c.name;
  }
}

} // namespace
} // namespace tavok_widget_text_input
