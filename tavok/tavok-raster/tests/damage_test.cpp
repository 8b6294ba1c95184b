// A kept picture drawn again only where the scene changed must equal the whole picture of the
// new scene, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include <tavok_testing/gpu.h>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"
#include "platform/vector/scene.h"
#include "platform/vector/testing.h"
#include "tavok_raster/damage.h"
#include "tavok_raster/renderer.h"

namespace {

using namespace platform::vector;
using platform::geom::PixelBox;
using platform::geom::Rect;
using platform::geom::RoundedRect;
using tavok_raster::Damage;
using tavok_raster::damage_between;

constexpr std::uint32_t kW = 240, kH = 160;
constexpr Color kBase{0.1f, 0.1f, 0.12f, 1};

const std::optional<Font>& font() {
  static const std::optional<Font> f = platform::vector::testing::system_dejavu_sans();
  return f;
}

// Glyph ids that draw something in DejaVu Sans, one per character (which glyph shows does
// not matter here), placed as a typesetter places them: the first one away from the run's
// origin, on a baseline below it.
std::vector<Glyph> glyphs_of(const std::string& text, float size) {
  std::vector<Glyph> out;
  float x = 3;
  for (char c : text) {
    out.push_back({std::uint32_t(static_cast<unsigned char>(c)), x, 9});
    x += size * 0.6f;
  }
  return out;
}

// A small interface: a panel with a border, a shadowed button with a gradient, a status
// label, a clipped and faded list whose rows sit under a scale and a rotation, an icon, and
// an overlay (a shadowed menu) when open.
struct Ui {
  double button_x = 20;
  Color button_color{0.2f, 0.4f, 0.9f, 1};
  double row_x = 4;
  float list_alpha = 0.8f;
  std::string status = "tick 41";
  bool overlay = false;
  bool row_outside_clip = false;
};

Image icon() {
  static const Image img = [] {
    std::vector<std::uint8_t> px(16 * 16 * 4);
    for (std::size_t i = 0; i < 16 * 16; ++i) {
      px[i * 4 + 0] = std::uint8_t(i * 7);
      px[i * 4 + 1] = std::uint8_t(255 - i);
      px[i * 4 + 2] = 90;
      px[i * 4 + 3] = std::uint8_t(128 + (i % 128));
    }
    return Image::rgba8(std::move(px), 16, 16);
  }();
  return img;
}

Scene build(const Ui& ui) {
  Scene s;
  const Affine id;
  s.fill(Fill::NonZero, id, Color{0.85f, 0.85f, 0.8f, 1}, std::nullopt,
         RoundedRect::from_rect(Rect{8, 8, 232, 152}, 6));
  s.stroke(Stroke::with_width(1.5), id, Color{0.3f, 0.3f, 0.3f, 1}, std::nullopt,
           RoundedRect::from_rect(Rect{8, 8, 232, 152}, 6));
  const Rect button = Rect::from_origin_size(ui.button_x, 20, 60, 24);
  s.draw_blurred_rounded_rect(Affine::translate(0, 2), button, Color{0, 0, 0, 0.4f}, 4, 3);
  s.fill(Fill::NonZero, id,
         Gradient::linear({0, 20}, {0, 44})
             .with_stops({{0, ui.button_color}, {1, Color{0.1f, 0.1f, 0.3f, 1}}}),
         std::nullopt, RoundedRect::from_rect(button, 4));
  s.draw_image(icon(), Affine::translate(200, 24));
  if (font()) {
    const auto g = glyphs_of(ui.status, 12);
    s.draw_glyphs(*font())
        .font_size(12)
        .transform(Affine::translate(17, 131))
        .brush(Color{0.1f, 0.1f, 0.1f, 1})
        .draw(Fill::NonZero, g);
  }
  // The list: clipped, faded as a group, its rows scaled and rotated.
  const auto list_clip = RoundedRect::from_rect(Rect{20, 56, 140, 120}, 3);
  s.push_layer(BlendMode{}, ui.list_alpha, id, list_clip);
  for (int r = 0; r < 4; ++r) {
    const Affine t =
        Affine::translate(24, 60 + 15.0 * r) * Affine::rotate(0.05) * Affine::scale(1.1, 0.9);
    if (!(ui.row_outside_clip && r == 1))
      s.fill(Fill::NonZero, t, Color{0.9f, 0.3f + 0.1f * float(r), 0.2f, 1}, std::nullopt,
             Rect::from_origin_size(r == 2 ? ui.row_x : 4, 0, 70, 10));
  }
  s.pop_layer();
  if (ui.row_outside_clip)
    s.fill(Fill::NonZero,
           Affine::translate(24, 75) * Affine::rotate(0.05) * Affine::scale(1.1, 0.9),
           Color{0.9f, 0.4f, 0.2f, 1}, std::nullopt, Rect::from_origin_size(4, 0, 70, 10));
  if (ui.overlay) {
    const Rect menu{150, 50, 225, 140};
    s.draw_blurred_rounded_rect(id, menu, Color{0, 0, 0, 0.5f}, 5, 6);
    s.fill(Fill::NonZero, id, Color{1, 1, 1, 0.95f}, std::nullopt, RoundedRect::from_rect(menu, 5));
    platform::geom::BezPath line;
    line.move_to({155, 80});
    line.line_to({220, 80});
    s.stroke(Stroke::with_width(1), id, Color{0.5f, 0.5f, 0.5f, 1}, std::nullopt, line);
  }
  return s;
}

struct Objects {
  explicit Objects(const Scene& s) : scene(s) { list_draw_objects(scene.encoding(), list); }
  Scene scene;
  std::vector<DrawObject> list;
  BoundsCache bounds;
  [[nodiscard]] tavok_raster::SceneObjects view() { return {scene.encoding(), list, bounds}; }
};

bool inside(const Damage& d, std::uint32_t x, std::uint32_t y) {
  for (const auto& b : d.boxes)
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
      return true;
  return false;
}

// The first byte that differs between two images of the same size, as text; empty if none.
std::string first_difference(const RasterImage& a, const RasterImage& b) {
  for (std::uint32_t y = 0; y < a.height; ++y)
    if (std::memcmp(a.pixels + std::size_t(y) * a.stride, b.pixels + std::size_t(y) * b.stride,
                    std::size_t(a.width) * 4) != 0)
      for (std::uint32_t x = 0; x < a.width; ++x)
        if (a.rgba_at(x, y) != b.rgba_at(x, y)) {
          std::uint32_t n = 0;
          for (std::uint32_t yy = 0; yy < a.height; ++yy)
            for (std::uint32_t xx = 0; xx < a.width; ++xx)
              n += a.rgba_at(xx, yy) != b.rgba_at(xx, yy);
          char buf[64];
          std::snprintf(buf, sizeof buf, " %08x vs %08x", a.rgba_at(x, y), b.rgba_at(x, y));
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + buf + " of " +
                 std::to_string(n);
        }
  return {};
}

struct Case {
  const char* name;
  Ui before, after;
  // Pixels that must lie in the damage (old and new places).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> damaged;
  // A pixel that must not.
  std::pair<std::uint32_t, std::uint32_t> untouched;
};

Ui with(auto f) {
  Ui u;
  f(u);
  return u;
}

const Case kCases[] = {
    {"a node moves", {}, with([](Ui& u) { u.button_x = 120; }), {{50, 30}, {150, 30}}, {100, 140}},
    {"a node's colour changes",
     {},
     with([](Ui& u) {
       u.button_color = {0.9f, 0.2f, 0.2f, 1};
     }),
     {{50, 30}},
     {180, 100}},
    {"a node under a clip and a transform moves",
     {},
     with([](Ui& u) { u.row_x = 40; }),
     {{40, 95}, {100, 95}},
     {200, 30}},
    {"a faded group's alpha changes",
     {},
     with([](Ui& u) { u.list_alpha = 0.5f; }),
     {{60, 70}},
     {200, 30}},
    {"a node leaves its clip",
     {},
     with([](Ui& u) { u.row_outside_clip = true; }),
     {{50, 78}},
     {200, 30}},
    {"an overlay appears",
     {},
     with([](Ui& u) { u.overlay = true; }),
     {{190, 60}, {210, 130}},
     {30, 30}},
    {"an overlay goes", with([](Ui& u) { u.overlay = true; }), {}, {{190, 60}}, {30, 30}},
    {"the status text changes",
     {},
     with([](Ui& u) { u.status = "tick 42"; }),
     {{60, 135}},
     {200, 100}},
};

class Damaged : public ::testing::TestWithParam<Case> {};

TEST_P(Damaged, PartialRasterEqualsTheWholeRaster) {
  const Case& c = GetParam();
  if (!font())
    GTEST_SKIP() << "DejaVu Sans not installed";
  Objects before(build(c.before)), after(build(c.after));
  const RenderParams params{kW, kH, kBase};

  const Damage d = damage_between(before.view(), after.view(), kW, kH);
  ASSERT_FALSE(d.everything);
  ASSERT_FALSE(d.boxes.empty());
  for (auto [x, y] : c.damaged)
    EXPECT_TRUE(inside(d, x, y)) << x << "," << y;
  EXPECT_FALSE(inside(d, c.untouched.first, c.untouched.second));
  EXPECT_LT(d.area(), std::uint64_t{kW} * kH / 2);

  CairoRasterizer kept, whole;
  ASSERT_TRUE(kept.render(before.scene, params));
  auto partial = kept.render_within(after.scene, params, d.boxes, d.redraw);
  ASSERT_TRUE(partial) << partial.error().message;
  auto full = whole.render(after.scene, params);
  ASSERT_TRUE(full);
  EXPECT_EQ(first_difference(*partial, *full), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, Damaged, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p)
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST(Damage, ARedrawElsewhereKeepsImagesConverted) {
  if (!font())
    GTEST_SKIP() << "DejaVu Sans not installed";
  Objects before(build({})), after(build(with([](Ui&u) { u.status = "tick 42"; })));
  const Damage d = damage_between(before.view(), after.view(), kW, kH);
  ASSERT_FALSE(d.everything);
  ASSERT_FALSE(inside(d, 205, 30)); // the icon
  CairoRasterizer kept;
  const RenderParams params{kW, kH, kBase};
  ASSERT_TRUE(kept.render(before.scene, params));
  ASSERT_EQ(kept.cached_images(), 1u);
  ASSERT_TRUE(kept.render_within(after.scene, params, d.boxes, d.redraw));
  EXPECT_EQ(kept.cached_images(), 1u);
  ASSERT_TRUE(kept.render(Scene{}, params));
  EXPECT_EQ(kept.cached_images(), 0u);
}

TEST(Damage, NothingChangedDamagesNothing) {
  Objects a(build({})), b(build({}));
  const Damage d = damage_between(a.view(), b.view(), kW, kH);
  EXPECT_FALSE(d.everything);
  EXPECT_TRUE(d.boxes.empty());
}

TEST(Damage, ManyChangesDrawEverything) {
  Ui moved;
  moved.button_x = 150;
  moved.overlay = true;
  moved.list_alpha = 0.3f;
  Objects a(build({})), b(build(moved));
  // Past the share of the frame, or past the edits allowed.
  EXPECT_TRUE(damage_between(a.view(), b.view(), kW, kH, {.max_share = 0.1}).everything);
  EXPECT_TRUE(damage_between(a.view(), b.view(), kW, kH, {.max_edits = 2}).everything);
}

TEST(Damage, ObjectsKeyWhatTheyDraw) {
  // The same drawing calls give the same keys; a gradient's slot is no part of its key, so a
  // gradient after a new gradient keeps it.
  const Objects a(build({})), b(build({}));
  ASSERT_EQ(a.list.size(), b.list.size());
  for (std::size_t i = 0; i < a.list.size(); ++i)
    EXPECT_EQ(a.list[i].key, b.list[i].key);
  Scene one, two;
  const auto grad = Gradient::linear({0, 0}, {10, 0}).with_stops({{0, kBase}, {1, kBase}});
  two.fill(Fill::NonZero, Affine{}, grad, std::nullopt, Rect{0, 0, 5, 5});
  one.fill(Fill::NonZero, Affine{}, grad, std::nullopt, Rect{10, 10, 20, 20});
  two.fill(Fill::NonZero, Affine{}, grad, std::nullopt, Rect{10, 10, 20, 20});
  const Objects o(one), t(two);
  EXPECT_EQ(o.list.back().key, t.list.back().key);
}

TEST(Damage, BoxesMergeUntilFewAndApart) {
  using tavok_raster::merge_boxes;
  // Overlapping and touching boxes become one.
  auto m = merge_boxes({{0, 0, 10, 10}, {5, 5, 10, 10}, {15, 0, 5, 5}}, 8);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], (PixelBox{0, 0, 20, 15}));
  // Apart they stay apart, until there are too many: the nearest pair goes first.
  m = merge_boxes({{0, 0, 4, 4}, {100, 0, 4, 4}, {0, 100, 4, 4}, {106, 0, 4, 4}}, 3);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_NE(std::find(m.begin(), m.end(), PixelBox{100, 0, 10, 4}), m.end());
}

// The kept render on the GPU: each step's target equals a whole render of the same scene.
// Into an RGBA target through an upload texture, and into a BGRA one, which takes the
// rasteriser's bytes directly; the reference is a whole render into an RGBA target.
class KeptRender : public ::testing::TestWithParam<platform::gpu::TextureFormat> {};

TEST_P(KeptRender, UploadsOnlyTheDamageAndMatchesAWholeRender) {
  if (!font())
    GTEST_SKIP() << "DejaVu Sans not installed";
  auto hal = tavok_testing::make_hal();
  ASSERT_TRUE(hal.device);
  auto renderer = tavok_raster::Renderer::create(hal);
  ASSERT_TRUE(renderer);
  auto reference = tavok_raster::Renderer::create(hal);
  ASSERT_TRUE(reference);
  auto kept_target = tavok_testing::make_target(hal.device, kW, kH, GetParam());
  auto whole_target = tavok_testing::make_target(hal.device, kW, kH);
  const auto kept_view = kept_target.create_view(), whole_view = whole_target.create_view();

  struct Step {
    Ui ui;
    bool whole;
    bool nothing;
  };
  const Step steps[] = {
      {{}, true, false},
      {with([](Ui& u) { u.button_x = 120; }), false, false},
      {with([](Ui& u) { u.button_x = 120; }), false, true},
      {with([](Ui& u) {
         u.button_x = 120;
         u.overlay = true;
       }),
       false, false},
      {with([](Ui& u) {
         u.button_x = 120;
         u.overlay = true;
         u.status = "tick 43";
       }),
       false, false},
  };
  for (const Step& step : steps) {
    const Scene s = build(step.ui);
    auto r = renderer->render_kept(hal, s, kept_view, kW, kH, kBase);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->whole, step.whole);
    EXPECT_EQ(r->pixels == 0, step.nothing);
    if (!step.whole) {
      EXPECT_LT(r->pixels, std::uint64_t{kW} * kH / 2);
    }
    ASSERT_TRUE(reference->render_to_view(hal, s, whole_view, kW, kH, kBase));
    auto got = platform::gpu::read_texture(hal.device, hal.queue, kept_target);
    auto want = platform::gpu::read_texture(hal.device, hal.queue, whole_target);
    ASSERT_TRUE(got && want);
    ASSERT_EQ(got->bytes.size(), want->bytes.size());
    EXPECT_TRUE(got->bytes == want->bytes);
  }
  // A new base colour, or a forgotten target, draws everything again.
  auto r = renderer->render_kept(hal, build({}), kept_view, kW, kH, Color{0, 0, 0, 1});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->whole);
  renderer->forget_kept();
  r = renderer->render_kept(hal, build({}), kept_view, kW, kH, Color{0, 0, 0, 1});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->whole);
}

INSTANTIATE_TEST_SUITE_P(Targets, KeptRender,
                         ::testing::Values(platform::gpu::TextureFormat::Rgba8Unorm,
                                           platform::gpu::TextureFormat::Bgra8Unorm),
                         [](const auto& info) { return platform::gpu::to_string(info.param); });

} // namespace

namespace {

// Many lines of text at fractional positions, as a panel of labels holds; one line changes.
Scene text_panel(int changed_line, Color changed_color) {
  Scene s;
  s.fill(Fill::NonZero, Affine{}, Color{0.2f, 0.2f, 0.22f, 1}, std::nullopt, Rect{0, 0, kW, kH});
  for (int i = 0; i < 12; ++i) {
    const auto g = glyphs_of("Parametro " + std::to_string(i * 37) + " 0.31", 11 + float(i % 3));
    s.draw_glyphs(*font())
        .font_size(11 + float(i % 3))
        .transform(Affine::translate(4.3 + (i % 4) * 0.25, 2.7 + i * 12.6))
        .brush(i == changed_line ? changed_color : Color{0.8f, 0.82f, 0.85f, 1})
        .draw(Fill::NonZero, g);
  }
  return s;
}

TEST(Damage, TextLinesAroundAChangedOneKeepTheirPixels) {
  if (!font())
    GTEST_SKIP() << "DejaVu Sans not installed";
  for (int line : {0, 5, 11}) {
    SCOPED_TRACE(line);
    Objects before(text_panel(-1, {})), after(text_panel(line, Color{1, 0.5f, 0, 1}));
    const Damage d = damage_between(before.view(), after.view(), kW, kH);
    ASSERT_FALSE(d.everything);
    CairoRasterizer kept, whole;
    const RenderParams params{kW, kH, kBase};
    ASSERT_TRUE(kept.render(before.scene, params));
    auto partial = kept.render_within(after.scene, params, d.boxes, d.redraw);
    ASSERT_TRUE(partial);
    auto full = whole.render(after.scene, params);
    ASSERT_TRUE(full);
    EXPECT_EQ(first_difference(*partial, *full), "");
  }
}

} // namespace
