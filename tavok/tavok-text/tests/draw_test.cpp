/*
 * Checks that typeset layouts become the expected scene encoding and pixels, and that the
 * measuring helpers agree with the layouts they stand for. `objects` decodes a scene's encoded
 * path stream into draw objects, so the tests can assert on the order of glyph runs and bars and
 * on bar coordinates. Other tests rasterize with Cairo and count coloured pixels by row band,
 * compare `measure` with `layout_block`, check the per-thread typesetter behind `text_width`
 * through its cache counters, and compare a `medir` wire request with `layout_clamped`.
 */
#include <gtest/gtest.h>

#include <bit>
#include <thread>

#include "platform/vector/cairo_rasterizer.h"
#include "tavok_text/draw.h"
#include "tavok_text/medir.h"

using namespace tavok_text;
using platform::vector::DrawTag;
using platform::vector::PathTag;

namespace {

// One decoded draw object: its draw tag, whether a Glyphs tag came before it, and the x,y pairs of
// its MoveTo and LineTo points only; curve points are skipped.
struct DrawObject {
  DrawTag tag;
  bool glyphs;
  std::vector<float> coords;
};

// The draw objects of a scene in order, with their path coordinates.
std::vector<DrawObject> objects(const Scene& s) {
  // Walks the path tags in order, keeping a cursor into `path_data` and one into `draw_tags`; each
  // Path tag closes the current object and takes the next draw tag, so both cursors stay aligned
  // only if every tag consumes its exact word count.
  const auto& e = s.encoding();
  std::vector<DrawObject> out;
  DrawObject cur{};
  std::size_t pd = 0, di = 0;
  for (auto t : e.path_tags) {
    switch (PathTag(t)) {
    case PathTag::MoveTo:
    case PathTag::LineTo:
      for (int i = 0; i < 2; ++i)
        cur.coords.push_back(std::bit_cast<float>(e.path_data[pd++]));
      break;
    case PathTag::QuadTo:
      // Quadratic and cubic segments are skipped, but their 4 and 6 words must still be consumed
      // to keep `pd` aligned.
      pd += 4;
      break;
    case PathTag::CubicTo:
      pd += 6;
      break;
    case PathTag::Glyphs:
      cur.glyphs = true;
      break;
    case PathTag::Path:
      cur.tag = DrawTag(e.draw_tags[di++]);
      out.push_back(cur);
      // Reset so coordinates and the glyph flag do not carry into the next object.
      cur = {};
      break;
    default:
      break;
    }
  }
  return out;
}

} // namespace

TEST(DrawLayout, GlyphRunsThenUnderlineThenStrikethrough) {
  Typesetter ts;
  Layout l = ts.layout("Underlined", 20, std::nullopt, 0, 1.2f, false, std::nullopt, 400, true,
                       true, 0, 0);
  ASSERT_EQ(l.runs.size(), 1u);
  Scene scene;
  draw_layout(scene, l, {0, 0, 0, 1}, 10, 20);
  auto objs = objects(scene);
  // One glyph object followed by two bar objects, underline first and strikethrough second.
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_TRUE(objs[0].glyphs);
  const auto& run = l.runs[0];
  for (int bar = 1; bar <= 2; ++bar) {
    EXPECT_EQ(objs[bar].tag, DrawTag::Color);
    // Eight coordinates are the four x,y corners of a bar, and the first two x values span its
    // length, which must equal the run's advance.
    ASSERT_EQ(objs[bar].coords.size(), 8u);
    EXPECT_FLOAT_EQ(objs[bar].coords[2] - objs[bar].coords[0], run.advance);
  }
  // The underline lies below the baseline, the strikethrough above it.
  EXPECT_GT(objs[1].coords[1], run.baseline);
  EXPECT_LT(objs[2].coords[1], run.baseline);
  // All in the same transform: one transform entry.
  ASSERT_EQ(scene.encoding().transforms.size(), 1u);
  // Element 4 of the single transform is the x translation, matching the x of 10 passed to
  // `draw_layout`.
  EXPECT_FLOAT_EQ(scene.encoding().transforms[0].m[4], 10);

  Scene empty;
  draw_layout(empty, Layout{}, {0, 0, 0, 1}, 0, 0);
  EXPECT_TRUE(empty.empty());
}

TEST(DrawLayout, TextRastersWhereItsGlyphsAre) {
  Typesetter ts;
  Scene scene;
  draw_block(scene, ts, {.text = "IIII", .x = 10, .y = 10, .size = 40, .color = {0, 0, 1, 1}});
  draw_layout_runs(scene,
                   ts.layout_runs("IIII", 40, RunBrush{{0, 0, 0, 1}},
                                  std::vector<ColorRun>{{0, 4, {1, 0, 0, 1}}}, 0, 1.2f, 400, false,
                                  false, std::nullopt),
                   10, 60);
  platform::vector::CairoRasterizer r;
  // A 120 by 110 white canvas: the blue block spans about y 10 to 50 and the red run starts at y
  // 60.
  auto img = r.render(scene, {120, 110, {1, 1, 1, 1}});
  ASSERT_TRUE(img.has_value());
  auto count = [&](std::uint32_t want, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (std::uint32_t x = 0; x < img->width; ++x)
        if ((img->rgba_at(x, std::uint32_t(y)) & 0xffffff00u) == want)
          ++n;
    return n;
  };
  EXPECT_GT(count(0x0000ff00u, 10, 58), 100);  // blue stems in the block
  EXPECT_GT(count(0xff000000u, 60, 108), 100); // red stems in the coloured run
  // No red pixels in the block's band show that the run drawn at y 60 does not reach into the
  // block's rows.
  EXPECT_EQ(count(0xff000000u, 10, 58), 0);
}

TEST(Measure, BlocksWrapOnlyWithAWidth) {
  Typesetter ts;
  const char* text = "a long text that would wrap if it had a width";
  auto [w, h] = measure(ts, {.text = text, .size = 16});
  Layout one = layout_block(ts, {.text = text, .size = 16});
  EXPECT_EQ(one.lines.size(), 1u);
  EXPECT_FLOAT_EQ(w, one.width);
  Layout many = layout_block(ts, {.text = text, .size = 16, .max_width = 10});
  EXPECT_GT(many.lines.size(), 3u);
  auto [w2, h2] = measure(ts, {.text = text, .size = 16, .max_width = 10});
  EXPECT_FLOAT_EQ(h2, many.height);
  // With a 10-pixel width most words get their own line, and the wrapped height stays within 1 of
  // the single-line height times the line count.
  EXPECT_NEAR(h2, h * many.lines.size(), 1);
}

TEST(Measure, TextWidthUsesOneTypesetterPerThread) {
  std::thread([] {
    // Empty text returns 0 without creating the thread's typesetter, as the next check shows.
    EXPECT_EQ(text_width("", 14), 0);
    EXPECT_FALSE(measure_ts_exists());
    float a = text_width("Archivo", 14);
    float b = text_width("Archivo", 14);
    EXPECT_GT(a, 0);
    EXPECT_EQ(a, b);
    // The second identical call is served from the cache: one miss, then one hit.
    EXPECT_EQ(measure_ts().cache().misses, 1u);
    EXPECT_EQ(measure_ts().cache().hits, 1u);
  }).join();
  std::thread([] {
    (void)text_width("Archivo", 14);
    // A new thread starts with its own empty cache, so the same text is a miss again.
    EXPECT_EQ(measure_ts().cache().misses, 1u);
    EXPECT_EQ(measure_ts().cache().hits, 0u);
  }).join();
}

TEST(Measure, WireRequestWithoutSpansIsTheClampedLayout) {
  Typesetter ts;
  medir::TextRequest req;
  req.size = 16;
  req.max_lines = 1;
  req.ellipsis = true;
  const char* text = "several words that will not fit on one line";
  auto m = medir::medir_peticion(ts, text, req, 80.0f);
  // The same parameters the request implies: one line with an ellipsis at width 80.
  Layout l = ts.layout_clamped(text, 16, 80.0f, 0, 1.2f, false, std::nullopt, 400, 1, true, false,
                               false, 0, 0, false, {}, {}, 100);
  EXPECT_EQ(l.lines.size(), 1u);
  EXPECT_FLOAT_EQ(m.width, l.width);
  EXPECT_FLOAT_EQ(m.full_width, l.full_width);
  EXPECT_FLOAT_EQ(m.height, l.height);
  // A span doubling the size of the first seven bytes must raise the measured height above 1.5
  // times the plain one.
  req.spans.push_back({.size = 32.0f, .start = 0, .end = 7});
  auto big = medir::medir_peticion(ts, text, req, std::nullopt);
  EXPECT_GT(big.height, m.height * 1.5f);
}
