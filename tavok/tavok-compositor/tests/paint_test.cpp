/*
 * Checks the commands the painter emits by comparing text dumps of scenes. A table of small views
 * pairs each view with its exact expected dump. Separate tests count substrings to check nested
 * clips, the layer budget, masks, rotation, sticky offsets, clip ellipse radii and text centring.
 * Every test goes through Painted and paint_dump. BudgetIsProcessWide changes a setting shared by
 * the whole process and puts it back to 4 before it returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "paint_fixture.h"
#include "../src/render/pintado_detail.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using tavok_compositor::render::pintado::NodeIndex;

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// Only the innermost box is filled. Every level carries alpha 0.5, so depth 5 asks for five
// opacity layers.
V nested_alpha(int depth) {
  V v = box(10, 10).fill(kRed).alpha(0.5f);
  // Each pass wraps the previous view in a new parent, so the first box built ends up innermost.
  for (int i = 1; i < depth; ++i) v = box(10, 10).alpha(0.5f).children(kids(std::move(v)));
  return v;
}

V nested_clips(int depth, V inner) {
  V v = std::move(inner);
  // The wrapping runs from the inside out, so the last clip added is the outermost node.
  for (int i = 0; i < depth; ++i) v = box(10, 10).clip_children().children(kids(std::move(v)));
  return v;
}

Image white_image() {
  // The buffer holds 2×2 pixels at 4 bytes each, 16 bytes in all, every one set to 255.
  return Image::rgba8(std::vector<std::uint8_t>(4 * 4, 255), 2, 2);
}

// hovered and pressed are indices into the mounted nodes, with nullopt meaning none. dump is the
// exact expected text.
struct PaintCase {
  const char* name;
  std::function<V()> view;
  NodeIndex hovered;
  NodeIndex pressed;
  const char* dump;
};

TEST(Paint, ScenesAsCommands) {
  const PaintCase cases[] = {
      {"fill, border inside the box, shadow first",
       [] {
         // The expected blur rect is the box moved down by 6 and grown by 2 on every side. The
         // border of width 4 is stroked on a path inset by 2, half its width, so the stroke stays
         // inside the box. The shadow comes before the fill.
         return box(100, 40).fill(kRed).border(4, kBlue).shadow({Color{0, 0, 0, 0.5f}, 4, 0, 6, 2});
       },
       std::nullopt, std::nullopt,
       "blur rect(-2 4 102 48) radius=2 sd=4 color(0 0 0 0.5) xf(1 0 0 1 0 0)\n"
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L100,0 L100,40 L0,40 Z\n"
       "stroke w=4 join=round caps=round/round miter=4 color(0 0 1 1) xf(1 0 0 1 0 0) "
       "M2,2 L98,2 L98,38 L2,38 Z\n"},
      {"five nested opacities: four layers within the budget",
       [] { return nested_alpha(5); }, std::nullopt, std::nullopt,
       "layer blend=normal/src_over alpha=0.5 nonzero xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "layer blend=normal/src_over alpha=0.5 nonzero xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "layer blend=normal/src_over alpha=0.5 nonzero xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "layer blend=normal/src_over alpha=0.5 nonzero xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "end_layer\nend_layer\nend_layer\nend_layer\n"},
      {"hovered without a hover fill shows its fill over the gradient",
       [] {
         // Node 0 is hovered but has no hover fill, and the expected dump shows only the solid red
         // fill, with no gradient command.
         return box(10, 10).fill(kRed).fill_gradient(
             Gradient::linear({0, 0}, {1, 0}).with_stops({{0, kBlue}, {1, kBlue}}));
       },
       0, std::nullopt,
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"},
      {"pressed fill before hover fill",
       [] { return box(10, 10).fill(kRed).hover_fill(kBlue).pressed_fill(Color{0, 1, 0, 1}); },
       0, 0, "fill nonzero color(0 1 0 1) xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"},
      {"gradient over the node's unit square",
       [] {
         // brush(40 0 0 20 10 5) scales the gradient's unit square to the 40×20 node and moves it
         // to the node's position at (10, 5).
         return V{}.children(kids(box(40, 20).absolute(pt(10), pt(5)).fill_gradient(
             Gradient::linear({0, 0}, {1, 0}).with_stops({{0, kRed}, {1, kBlue}}))));
       },
       std::nullopt, std::nullopt,
       "fill nonzero linear(0 0 1 0) 0:(1 0 0 1) 1:(0 0 1 1) brush(40 0 0 20 10 5) "
       "xf(1 0 0 1 0 0) M10,5 L50,5 L50,25 L10,25 Z\n"},
      {"gradient in layout coordinates",
       [] {
         // With gradient_absolute the brush is the identity, so the gradient's points (10, 0) to
         // (50, 0) are read in layout coordinates.
         return V{}.children(kids(box(40, 20).absolute(pt(10), pt(5)).gradient_absolute(true)
                                      .fill_gradient(Gradient::linear({10, 0}, {50, 0}).with_stops(
                                          {{0, kRed}, {1, kBlue}}))));
       },
       std::nullopt, std::nullopt,
       "fill nonzero linear(10 0 50 0) 0:(1 0 0 1) 1:(0 0 1 1) brush(1 0 0 1 0 0) "
       "xf(1 0 0 1 0 0) M10,5 L50,5 L50,25 L10,25 Z\n"},
      {"image contained and centred",
       [] { return box(40, 20).image(white_image(), image_fit::kContain); }, std::nullopt,
       std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L40,0 L40,20 L0,20 Z\n"
       "fill nonzero image(2x2) alpha=1 brush(10 0 0 10 10 0) xf(10 0 0 10 10 0) M0,0 L2,0 L2,2 L0,2 Z\n"
       "end_layer\n"},
      {"image covering",
       [] { return box(40, 20).image(white_image(), image_fit::kCover); }, std::nullopt,
       std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L40,0 L40,20 L0,20 Z\n"
       "fill nonzero image(2x2) alpha=1 brush(20 0 0 20 0 -10) xf(20 0 0 20 0 -10) M0,0 L2,0 L2,2 L0,2 Z\n"
       "end_layer\n"},
      {"image stretched",
       [] { return box(40, 20).image(white_image(), image_fit::kFill); }, std::nullopt,
       std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L40,0 L40,20 L0,20 Z\n"
       "fill nonzero image(2x2) alpha=1 brush(20 0 0 10 0 0) xf(20 0 0 10 0 0) M0,0 L2,0 L2,2 L0,2 Z\n"
       "end_layer\n"},
      {"image at natural size",
       [] { return box(40, 20).image(white_image(), image_fit::kNone); }, std::nullopt,
       std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L40,0 L40,20 L0,20 Z\n"
       "fill nonzero image(2x2) alpha=1 brush(1 0 0 1 19 9) xf(1 0 0 1 19 9) M0,0 L2,0 L2,2 L0,2 Z\n"
       "end_layer\n"},
      {"extra drop shadows after the node's own, last first",
       [] {
         // The expected dump holds the node's own shadow (sd=1), then the entries tagged 2 in
         // reverse list order (sd=4, then sd=2). The entry tagged 1 (sd=3) draws nothing.
         return box(10, 10).shadow({kRed, 1, 0, 0, 0}).effects(
             {{2, {Color{0, 1, 0, 1}, 2, 0, 0, 0}}, {1, {kBlue, 3, 0, 0, 0}},
              {2, {kBlue, 4, 0, 0, 0}}});
       },
       std::nullopt, std::nullopt,
       "blur rect(0 0 10 10) radius=0 sd=1 color(1 0 0 1) xf(1 0 0 1 0 0)\n"
       "blur rect(0 0 10 10) radius=0 sd=4 color(0 0 1 1) xf(1 0 0 1 0 0)\n"
       "blur rect(0 0 10 10) radius=0 sd=2 color(0 1 0 1) xf(1 0 0 1 0 0)\n"},
      {"clip inset inside the padded reference box",
       [] {
         // With padding read as top, right, bottom, left, the reference box spans x 4 to 38 and y
         // 1 to 37. An inset of 5 narrows it to x 9 to 33 and y 6 to 32, matching the layer path.
         return box(40, 40).clip_children().clip_padding({1, 2, 3, 4}).clip_inset({5, 5, 5, 5})
             .children(kids(box(5, 5).fill(kRed)));
       },
       std::nullopt, std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M9,6 L33,6 L33,32 L9,32 Z\n"
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L5,0 L5,5 L0,5 Z\n"
       "end_layer\n"},
      {"blend layer",
       [] {
         // A non-default blend opens a layer with that mix, even at full opacity.
         return box(10, 10).fill(kRed).blend(
             BlendMode{platform::vector::Mix::Multiply, platform::vector::Compose::SrcOver});
       },
       std::nullopt, std::nullopt,
       "layer blend=multiply/src_over alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n"
       "end_layer\n"},
      {"translate_rel moves by half the width",
       [] { return box(40, 10).fill(kRed).translate_rel(0.5f, 0); }, std::nullopt, std::nullopt,
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 20 0) M0,0 L40,0 L40,10 L0,10 Z\n"},
      {"over-flagged child is left to the over layer",
       [] { return box(20, 20).children(kids(box(5, 5).fill(kRed).over_layer(), box(5, 5).fill(kBlue))); },
       std::nullopt, std::nullopt,
       "fill nonzero color(0 0 1 1) xf(1 0 0 1 0 0) M5,0 L10,0 L10,5 L5,5 Z\n"},
      {"empty polygon clips every child away",
       [] {
         // The layer opens with an empty path. The child is still emitted inside it, so clipping
         // hides it.
         return box(20, 20).clip_children().clip_polygon({}).children(kids(box(5, 5).fill(kRed)));
       },
       std::nullopt, std::nullopt,
       "layer blend=normal/src_over alpha=1 nonzero xf(1 0 0 1 0 0)\n"
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L5,0 L5,5 L0,5 Z\n"
       "end_layer\n"},
      {"unparseable clip path clips nothing",
       [] {
         // A path that does not parse opens no layer at all, and the child paints unclipped.
         return box(20, 20).clip_children().clip_path("M 0 0 L zz").children(
             kids(box(5, 5).fill(kRed)));
       },
       std::nullopt, std::nullopt,
       "fill nonzero color(1 0 0 1) xf(1 0 0 1 0 0) M0,0 L5,0 L5,5 L0,5 Z\n"},
  };
  // One Typesetter is shared across all cases. SCOPED_TRACE names the failing case in each report.
  tavok_text::Typesetter ts;
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Painted p(ts, c.view());
    EXPECT_EQ(paint_dump(ts, p, c.hovered, c.pressed), c.dump);
  }
}

// Counts occurrences of what in text. Each search restarts one character past the last match, so
// overlapping matches are counted too.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Paint, EveryNestedClipClipsAndImagesPastThreeGoUnrounded) {
  tavok_text::Typesetter ts;
  // Four nested clipping nodes around an image: all four clip, the image does not.
  const Painted p(ts, nested_clips(4, box(10, 10).image(white_image())));
  const std::string d = paint_dump(ts, p);
  EXPECT_EQ(count(d, "layer blend"), 4);
  EXPECT_EQ(count(d, "image(2x2)"), 1);
  // With two clips the image gets a rounded clip of its own.
  const Painted q(ts, nested_clips(2, box(10, 10).image(white_image())));
  // Two clip layers plus one rounded clip around the image gives three.
  EXPECT_EQ(count(paint_dump(ts, q), "layer blend"), 3);
}

TEST(Paint, MaskOpensEvenPastTheBudget) {
  tavok_text::Typesetter ts;
  const Painted p(ts, nested_alpha(4).mask_image(white_image()));
  const std::string d = paint_dump(ts, p);
  // The outer node's opacity and content layers, then two more opacities fill the budget of
  // four: the mask's content layer counts against it, the innermost opacity is dropped.
  EXPECT_EQ(count(d, "alpha=0.5"), 3);
  EXPECT_EQ(count(d, "luminance_mask"), 1);
  // The luminance mask opens its layer beyond the budget of four, so five layers are closed.
  EXPECT_EQ(count(d, "end_layer"), 5);
}

TEST(Paint, RotationTurnsAboutTheCentre) {
  tavok_text::Typesetter ts;
  const Painted p(
      ts, box(40, 20).fill(kRed).transform(platform::geom::Affine::rotate(std::numbers::pi / 2)));
  // Passing the node's 40×20 rect makes the rotation turn about the rect's centre.
  const auto t = render::pintado::resolve_node_transform(
      platform::geom::Affine::rotate(std::numbers::pi / 2), std::nullopt, std::nullopt,
      Rect{0, 0, 40, 20});
  ASSERT_TRUE(t);
  // The centre (20, 10) stays where it is.
  EXPECT_NEAR(t->a * 20 + t->c * 10 + t->e, 20, 1e-9);
  EXPECT_NEAR(t->b * 20 + t->d * 10 + t->f, 10, 1e-9);
  // Rotating by pi/2 gives cos = 6.12323e-17 in double precision. The translation (30, −10) keeps
  // the centre fixed: 0 − 10 + 30 = 20 and 20 + 0 − 10 = 10.
  EXPECT_NE(paint_dump(ts, p).find("xf(6.12323e-17 1 -1 6.12323e-17 30 -10)"), std::string::npos);
}

TEST(Paint, StickyTopFollowsTheClippingContainer) {
  tavok_text::Typesetter ts;
  // The container sits at y = 100; its child is scrolled 40 px above it.
  V child = box(10, 10).fill(kRed).sticky({.top = 0.0f}).margin(-40, 0, 0, 0);
  V both = box(10, 10).fill(kRed).sticky({.top = 0.0f, .bottom = 0.0f}).margin(-40, 0, 0, 0);
  const Painted p(ts, V{}.column().children(kids(
                          box(10, 100),
                          box(50, 50).clip_children().column().children(kids(std::move(child))))),
                  200, 300);
  // The child's path stays at its laid-out y of 100 − 40 = 60. The transform moves it down 40 to
  // the container's top edge.
  EXPECT_NE(paint_dump(ts, p).find("xf(1 0 0 1 0 40) M0,60"), std::string::npos);
  const Painted q(ts, V{}.column().children(kids(
                          box(10, 100),
                          box(50, 50).clip_children().column().children(kids(std::move(both))))),
                  200, 300);
  // Adding a bottom offset does not change the result here, because the top constraint moves the
  // node by the same 40.
  EXPECT_NE(paint_dump(ts, q).find("xf(1 0 0 1 0 40) M0,60"), std::string::npos);
}

TEST(Paint, ClipEllipseKeywords) {
  using render::pintado::detail::children_clip;
  ViewRare rare;
  rare.clip_ellipse = ClipEllipse{.cx_pct = 50, .cy_pct = 50, .rx = {.keyword = 1},
                                  .ry = {.keyword = 1}};
  // The centre at 50% of a 200×100 rect is (100, 50). With keyword 1 both radii are 50, the
  // distance to the nearest side, giving x 50 to 150.
  const auto closest = children_clip(rare, Rect{0, 0, 200, 100});
  ASSERT_TRUE(closest);
  EXPECT_EQ(closest->path.control_box(), (platform::geom::Rect{50, 0, 150, 100}));
  rare.clip_ellipse->rx.keyword = 3;
  rare.clip_ellipse->ry.keyword = 3;
  const auto axis = children_clip(rare, Rect{0, 0, 200, 100});
  // With keyword 3, rx is 100 and ry is 50, each reaching its own pair of sides, so the ellipse
  // fills the rect.
  EXPECT_EQ(axis->path.control_box(), (platform::geom::Rect{0, 0, 200, 100}));
}

TEST(Paint, BudgetIsProcessWide) {
  using namespace render::pintado;
  // The budget starts at 4. Setting it to 0 is ignored and leaves it at 4.
  EXPECT_EQ(max_capas(), 4u);
  set_max_capas(0);
  EXPECT_EQ(max_capas(), 4u);
  set_max_capas(2);
  tavok_text::Typesetter ts;
  const Painted p(ts, nested_alpha(5));
  // With a budget of 2, only two of the five nested opacities open layers.
  EXPECT_EQ(count(paint_dump(ts, p), "alpha=0.5"), 2);
  // The budget is shared by the whole process, so it is restored to 4 for later tests. The EXPECTs
  // above do not abort, so this line runs even when they fail.
  set_max_capas(4);
}

TEST(Paint, CentredTextSitsInTheMiddle) {
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.text_aligned("hola", 10, kRed, 1).size(pt(40), pt(30)));
  // A 12 px line in a 30 px box: 9 px down.
  EXPECT_NE(paint_dump(ts, p).find("glyphs size=10 n=4 color(1 0 0 1) xf(1 0 0 1 "),
            std::string::npos);
  // This second search scans the whole dump on its own and is not tied to the glyph command found
  // above.
  EXPECT_NE(paint_dump(ts, p).find(" 9)"), std::string::npos);
}

}  // namespace
