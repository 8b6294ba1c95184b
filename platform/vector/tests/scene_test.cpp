/*
 * Tests for the vector Scene. One test checks that dump prints every command kind back as text,
 * one that the encoding's counters and its transform and style streams follow the commands and a
 * reset, and one that append moves a child scene's gradient resources behind the parent's. Each
 * test builds a fresh Scene, issues commands and then inspects the dump string or the fields of
 * encoding().
 */
#include <gtest/gtest.h>

#include "platform/vector/dump.h"
#include "platform/vector/scene.h"

using namespace platform::vector;
using platform::geom::Rect;

TEST(SceneDump, ReadsBackEveryKindOfCommand) {
  Scene s;
  s.fill(Fill::EvenOdd, Affine::translate(10, 20), Color{1, 0, 0, 1}, std::nullopt,
         Rect{0, 0, 5, 5});
  s.push_layer({Mix::Multiply, Compose::SrcOver}, 0.5f, Affine{}, Rect{0, 0, 100, 100});
  s.stroke({.width = 2, .join = Join::Miter, .start_cap = Cap::Butt, .end_cap = Cap::Square},
           Affine{}, Color{0, 0, 0, 1}, std::nullopt, Rect{1, 1, 2, 2});
  s.pop_layer();
  s.push_luminance_mask_layer(1, Affine{}, Rect{0, 0, 1, 1});
  s.pop_layer();
  s.draw_blurred_rounded_rect(Affine{}, {0, 0, 10, 10}, {0, 0, 0, 1}, 2, 0);
  s.fill(Fill::NonZero, Affine{}, Gradient::linear({0, 0}, {1, 0}).with_stops({{0, {1, 1, 1, 1}}}),
         Affine::scale(10), Rect{0, 0, 10, 10});
  // Each Rect is dumped as a closed four-point path from its first corner, and a default Affine as
  // the identity "xf(1 0 0 1 0 0)". The stroke shows miter=4 although no miter limit was passed,
  // and layer clips are written with nonzero fill.
  const std::string want = "fill evenodd color(1 0 0 1) xf(1 0 0 1 10 20) M0,0 L5,0 L5,5 L0,5 Z\n"
                           "layer blend=multiply/src_over alpha=0.5 nonzero xf(1 0 0 1 0 0) M0,0 "
                           "L100,0 L100,100 L0,100 Z\n"
                           "stroke w=2 join=miter caps=butt/square miter=4 color(0 0 0 1) xf(1 0 0 "
                           "1 0 0) M1,1 L2,1 L2,2 L1,2 Z\n"
                           "end_layer\n"
                           "luminance_mask alpha=1 nonzero xf(1 0 0 1 0 0) M0,0 L1,0 L1,1 L0,1 Z\n"
                           "end_layer\n"
                           "blur rect(0 0 10 10) radius=2 sd=0 color(0 0 0 1) xf(1 0 0 1 0 0)\n"
                           "fill nonzero linear(0 0 1 0) 0:(1 1 1 1) brush(10 0 0 10 0 0) xf(1 0 0 "
                           "1 0 0) M0,0 L10,0 L10,10 L0,10 Z\n";
  EXPECT_EQ(dump(s), want);
}

TEST(Scene, CountersAndStreamsFollowTheCommands) {
  Scene s;
  EXPECT_TRUE(s.empty());
  s.fill(Fill::NonZero, Affine{}, Color{}, std::nullopt, Rect{0, 0, 1, 1});
  s.fill(Fill::NonZero, Affine{}, Color{}, std::nullopt, Rect{0, 0, 2, 2});
  // A reference, so the checks after reset read the same live encoding.
  const auto& e = s.encoding();
  EXPECT_EQ(e.n_paths, 2u);
  EXPECT_EQ(e.n_path_segments, 8u);   // four sides each (the close segment counts)
  EXPECT_EQ(e.transforms.size(), 1u); // unchanged transforms and styles are not repeated
  EXPECT_EQ(e.styles.size(), 1u);
  s.push_layer({}, 1, Affine{}, Rect{0, 0, 1, 1});
  EXPECT_EQ(e.n_open_clips, 1u);
  s.pop_layer();
  s.pop_layer(); // nothing open: ignored
  // The push and its matched pop count one each, and the ignored pop adds none.
  EXPECT_EQ(e.n_clips, 2u);
  EXPECT_EQ(e.n_open_clips, 0u);
  s.reset();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(e.n_paths, 0u);
  // After a reset the first path carries its transform and style again.
  s.fill(Fill::NonZero, Affine{}, Color{}, std::nullopt, Rect{0, 0, 1, 1});
  EXPECT_EQ(e.transforms.size(), 1u);
  EXPECT_EQ(e.styles.size(), 1u);
}

TEST(Scene, AppendShiftsResourcesAndKeepsTheirOrder) {
  Scene child;
  child.fill(Fill::NonZero, Affine{},
             Gradient::linear({0, 0}, {1, 0}).with_stops({{0, {0, 0, 1, 1}}, {1, {1, 0, 0, 1}}}),
             std::nullopt, Rect{0, 0, 1, 1});
  Scene s;
  s.fill(Fill::NonZero, Affine{}, Gradient::linear({0, 0}, {1, 0}).with_stops({{0, {0, 1, 0, 1}}}),
         std::nullopt, Rect{0, 0, 1, 1});
  s.append(child, Affine::translate(5, 0));
  const auto& patches = s.encoding().resources.patches;
  ASSERT_EQ(patches.size(), 2u);
  // The parent's single stop holds index 0, so the child's two stops take 1 up to 3.
  EXPECT_EQ(patches[1].stops_start, 1u);
  EXPECT_EQ(patches[1].stops_end, 3u);
  // The child's draw data is placed after the parent's.
  EXPECT_EQ(patches[1].draw_data_offset, 12u);
  // The child passed no brush transform, yet its brush shows the translation, so a missing brush
  // transform takes the path's transform, which append composes with translate(5, 0).
  EXPECT_NE(dump(s).find("brush(1 0 0 1 5 0) xf(1 0 0 1 5 0)"), std::string::npos) << dump(s);
}
