/*
 * Compares line_boxes with Pango's own measures, then checks the cases where Pango's int sums
 * would wrap. PangoText builds a layout on its own Cairo font map bound to the shared font_setup
 * configuration, so each case shapes with the same fonts; the first test walks a PangoLayoutIter
 * in step with the returned boxes and matches each line's x, y, width, height, baseline and
 * content edge. The second test grows a line and a text just past INT_MAX Pango units and expects
 * exact 64-bit products of one glyph's advance or one row's height. line_boxes is always given the
 * same text the layout holds.
 */
#include <gtest/gtest.h>

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <climits>
#include <optional>
#include <string>

#include "../src/font_setup.h"
#include "../src/line_boxes.h"

using namespace tavok_text::detail;

namespace {

// A Pango layout on a font map of the shared configuration, released with the fixture.
struct PangoText {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;

  PangoText(const std::string& text, double size, std::optional<double> width,
            PangoAlignment align = PANGO_ALIGN_LEFT, bool justify = false) {
    // The configuration is bound before the context is created, so the context's fonts come from
    // it.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), font_setup().config);
    context = pango_font_map_create_context(map);
    // At 72 dpi one point is one device unit, keeping sizes and widths in the same pixels.
    pango_cairo_context_set_resolution(context, 72);
    layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    PangoFontDescription* d = pango_font_description_from_string("sans-serif");
    // The absolute size is in Pango units: size 16 becomes 16 × 1024 = 16384.
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    // Without a width nothing wraps, and alignment is taken against the widest line.
    if (width)
      pango_layout_set_width(layout, int(*width * PANGO_SCALE));
    pango_layout_set_alignment(layout, align);
    pango_layout_set_justify(layout, justify);
  }
  // Objects are released in the reverse order of their creation.
  ~PangoText() {
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
  }
  // A copy would unref the same layout, context and map twice.
  PangoText(const PangoText&) = delete;
  PangoText& operator=(const PangoText&) = delete;
};

// The advance of one glyph of `text` set alone.
std::int64_t advance_of(const std::string& text, double size) {
  // No width, so a single glyph stays on one line whose width is its advance in Pango units.
  PangoText one(text, size, std::nullopt);
  return line_boxes(one.layout, text).lines.at(0).width;
}

} // namespace

// Where Pango's int sums do not overflow, the boxes are Pango's own numbers: alignment in a
// set width and in the widest line, right-to-left lines, justified and wrapped lines, empty
// lines and trailing whitespace.
TEST(LineBoxes, EqualPangosOwnWhereNothingOverflows) {
  const struct {
    const char* name;
    std::string text;
    std::optional<double> width;
    PangoAlignment align;
    bool justify;
  } cases[] = {
      {"left", "hola mundo", std::nullopt, PANGO_ALIGN_LEFT, false},
      {"trailing spaces", "hola   ", std::nullopt, PANGO_ALIGN_LEFT, false},
      {"centred in whole pixels", "abc", 200, PANGO_ALIGN_CENTER, false},
      {"centred in a fraction", "abc", 201.3, PANGO_ALIGN_CENTER, false},
      {"centred in the widest", "a\nlonger line\nmid", std::nullopt, PANGO_ALIGN_CENTER, false},
      {"right, wrapped", "aa bb cc dd ee ff gg hh ii", 60, PANGO_ALIGN_RIGHT, false},
      {"justified", "aa bb cc dd ee ff gg hh ii jj kk", 90, PANGO_ALIGN_LEFT, true},
      {"right to left",
       "\u05E9\u05DC\u05D5\u05DD\n\u05E2\u05D5\u05DC\u05DD \u05D2\u05D3\u05D5\u05DC", std::nullopt,
       PANGO_ALIGN_LEFT, false},
      {"right to left, trailing spaces", "\u05E9\u05DC\u05D5\u05DD  ", 300, PANGO_ALIGN_LEFT,
       false},
      {"mixed directions", "abc \u05E9\u05DC\u05D5\u05DD def  ", std::nullopt, PANGO_ALIGN_RIGHT,
       false},
      {"empty lines", "a\n\nbcd\n", std::nullopt, PANGO_ALIGN_LEFT, false},
      {"a word wider than the line", "Supercalifragilistic ab", 40, PANGO_ALIGN_CENTER, false},
  };
  for (const auto& c : cases) {
    PangoText t(c.text, 16, c.width, c.align, c.justify);
    const LayoutBoxes boxes = line_boxes(t.layout, c.text);
    PangoRectangle total;
    pango_layout_get_extents(t.layout, nullptr, &total);
    EXPECT_EQ(boxes.height, total.height) << c.name;
    // ASSERT rather than EXPECT: the loop below walks the boxes and the iterator in step and needs
    // equal counts.
    ASSERT_EQ(boxes.lines.size(), std::size_t(pango_layout_get_line_count(t.layout))) << c.name;
    PangoLayoutIter* it = pango_layout_get_iter(t.layout);
    for (const LineBox& box : boxes.lines) {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      EXPECT_EQ(box.x, logical.x) << c.name;
      EXPECT_EQ(box.y, logical.y) << c.name;
      EXPECT_EQ(box.width, logical.width) << c.name;
      EXPECT_EQ(box.height, logical.height) << c.name;
      EXPECT_EQ(box.baseline, pango_layout_iter_get_baseline(it)) << c.name;
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      if (pango_layout_line_get_resolved_direction(line) == PANGO_DIRECTION_RTL) {
        EXPECT_EQ(box.content, box.width) << c.name;
      } else {
        // Where the line's trailing whitespace starts.
        std::size_t cut = std::size_t(line->start_index + line->length);
        while (cut > std::size_t(line->start_index) && c.text[cut - 1] == ' ')
          --cut;
        int x = 0;
        // FALSE asks for the leading edge of the character at cut: for "hola   " cut is 4 and x is
        // where the first trailing space begins.
        pango_layout_line_index_to_x(line, int(cut), FALSE, &x);
        EXPECT_EQ(box.content, x) << c.name;
      }
      pango_layout_iter_next_line(it);
    }
    pango_layout_iter_free(it);
  }
}

// A line wider than 2^31 Pango units and a text taller than that are summed whole: each
// glyph and line adds its own advance or height, where Pango's own sums wrap around.
TEST(LineBoxes, ALineOrATextPastPangosIntIsSummedWhole) {
  constexpr double size = 1000;
  const std::int64_t x = advance_of("x", size);
  // Fifty advances past INT_MAX: if one x were 600000 units, INT_MAX / x is 3579 and count is
  // 3629, about 2.18e9 units in all.
  const int count = int(INT_MAX / x) + 50;
  const std::string line(std::size_t(count), 'x');
  // One unbroken word cannot wrap in 1000 px, so the single line is far wider than its box.
  PangoText wide(line, size, 1000, PANGO_ALIGN_CENTER);
  LayoutBoxes boxes = line_boxes(wide.layout, line);
  ASSERT_EQ(boxes.lines.size(), 1u); // one word: nothing to wrap at
  EXPECT_EQ(boxes.lines[0].width, count * x);
  EXPECT_GT(boxes.lines[0].width, std::int64_t(INT_MAX));
  // The difference is negative, so the centred line starts left of 0 and overhangs both sides
  // equally; the division truncates toward zero.
  EXPECT_EQ(boxes.lines[0].x, (1000 * PANGO_SCALE - count * x) / 2);

  std::string tall;
  // The temporary PangoText lives until the end of this full expression, so its layout is still
  // valid during the call.
  const std::int64_t row = line_boxes(PangoText("x", size, std::nullopt).layout, "x").height;
  const int rows = int(INT_MAX / row) + 3;
  for (int i = 0; i < rows; ++i)
    tall += "x\n";
  // Dropping the final newline avoids an extra empty line, which would make rows + 1 lines.
  tall.pop_back();
  PangoText high(tall, size, std::nullopt);
  boxes = line_boxes(high.layout, tall);
  ASSERT_EQ(boxes.lines.size(), std::size_t(rows));
  for (std::size_t i = 0; i < boxes.lines.size(); ++i)
    ASSERT_EQ(boxes.lines[i].y, std::int64_t(i) * row) << i;
  EXPECT_EQ(boxes.height, rows * row);
  EXPECT_GT(boxes.height, std::int64_t(INT_MAX));
  // The last line's baseline lies as far below its top as the first line's lies below 0, so no
  // offset was lost past INT_MAX.
  EXPECT_EQ(boxes.lines.back().baseline - boxes.lines.back().y, boxes.lines[0].baseline);
}
