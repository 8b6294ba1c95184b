// Grid layouts with the boxes a browser gives for the same styles, worked out by hand from
// the placement and track sizing algorithms.

#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"

using namespace fixture;
using fg::AlignContent;
using fg::AlignItems;
using fg::GridPlacement;
using fg::kAuto;
using fg::pct;
using fg::pt;
using fg::TrackEntry;
using fg::TrackSize;

namespace {

// Checks the grid layout engine against box geometry derived by hand for the same styles. kCases
// pairs a style tree, built with the fixture helpers, with the available width and height and the
// exact dump expected after layout. The parameterised GridLayout suite builds, computes and dumps
// each case. A separate GridLimits test feeds enormous and infinite container widths into
// auto-repeated tracks. The expected dumps show the conventions: one line per box, children
// indented two spaces under their parent, positions relative to that parent, and every value
// rounded to whole units.
const auto grid = display(fg::Display::Grid);
const GridPlacement L1 = GridPlacement::line(1);
// With L2 as its row and L1 as its column, b sits in row 2, column 1. Only one 50-high row is
// declared, so row 2 is implicit and sized from b's height of 40, and the container becomes 50 +
// 40 = 90 tall. Sparse flow never moves back before a, so c takes the next free cell after it, row
// 2 column 2, at 100,50. With RowDense it fills the earlier hole at 0,0 and stretches to the
// 100x50 cell.
const GridPlacement L2 = GridPlacement::line(2);

// Each entry holds a test name, the style tree, the available width and height handed to compute,
// and the expected dump. The expected sizes imply text measured at 10 per character and 20 per
// line. In min_content_and_fit_content_columns, "aaa bbb" gets its longest word, 30, and wraps to
// 40 tall, while fit_content(60) clamps "aaaaa bbbbb" (110 on one line) to 60. gap takes the
// column gap first: gap(10, 20) gives columns of (300 - 20) / 3 ≈ 93.3, rounded to 93, 94 and 93,
// and a second row at 30 + 20 = 50.
const Case kCases[] = {
    {"fixed_and_fractional_columns",
     box("root",
         {grid, w(400), h(100),
          columns({T(TrackSize::points(100)), T(TrackSize::fr(1)), T(TrackSize::fr(2))})},
         {box("a", {}), box("b", {}), box("c", {})}),
     800, 600, "root 0,0 400x100\n  a 0,0 100x100\n  b 100,0 100x100\n  c 200,0 200x100\n"},
    {"auto_placement_wraps_rows_with_gaps",
     box("root",
         {grid, w(300), gap(10, 20), columns({TrackEntry::repeat_count(3, {TrackSize::fr(1)})})},
         {box("a", {h(30)}), box("b", {h(30)}), box("c", {h(30)}), box("d", {h(30)}),
          box("e", {h(30)})}),
     800, 600,
     "root 0,0 300x80\n  a 0,0 93x30\n  b 103,0 94x30\n  c 207,0 93x30\n  d 0,50 93x30\n"
     "  e 103,50 94x30\n"},
    {"line_placement_spans_and_implicit_tracks",
     box("root",
         {grid, columns({T(TrackSize::points(100)), T(TrackSize::points(100))}),
          rows({T(TrackSize::points(50))})},
         {box("a", {grid_col(L2, GridPlacement::span(2))}),
          box("b", {h(40), grid_row(L2), grid_col(L1)}), box("c", {})}),
     400, 600, "root 0,0 400x90\n  a 100,0 300x50\n  b 0,50 100x40\n  c 100,50 100x40\n"},
    {"dense_packing_fills_earlier_holes",
     box("root",
         {grid, flow(fg::GridAutoFlow::RowDense),
          columns({T(TrackSize::points(100)), T(TrackSize::points(100))}),
          rows({T(TrackSize::points(50))})},
         {box("a", {grid_col(L2, GridPlacement::span(2))}),
          box("b", {h(40), grid_row(L2), grid_col(L1)}), box("c", {})}),
     400, 600, "root 0,0 400x90\n  a 100,0 300x50\n  b 0,50 100x40\n  c 0,0 100x50\n"},
    {"negative_line_adds_implicit_track_before",
     box("root",
         {grid, w(250), auto_columns({TrackSize::points(50)}),
          columns({T(TrackSize::points(100)), T(TrackSize::points(100))})},
         {box("a", {h(20), grid_col(GridPlacement::line(-4))}), box("b", {h(20)})}),
     800, 600, "root 0,0 250x20\n  a 0,0 50x20\n  b 50,0 100x20\n"},
    {"max_content_auto_and_fr_columns",
     box("root",
         {grid, w(400),
          columns({T(TrackSize::max_content()), T(TrackSize::auto_()), T(TrackSize::fr(1))})},
         {text("a", "aaa bbb"), text("b", "cc dd"), box("c", {})}),
     800, 600, "root 0,0 400x20\n  a 0,0 70x20\n  b 70,0 50x20\n  c 120,0 280x20\n"},
    {"min_content_and_fit_content_columns",
     box("root",
         {grid, w(400),
          columns({T(TrackSize::min_content()), T(TrackSize::fit_content(pt(60))),
                   T(TrackSize::fit_content(pt(20)))})},
         {text("a", "aaa bbb"), text("b", "aaaaa bbbbb"), text("c", "cc dd")}),
     800, 600, "root 0,0 400x40\n  a 0,0 30x40\n  b 30,0 60x40\n  c 90,0 20x40\n"},
    {"minmax_grows_to_its_maximum",
     box("root",
         {grid, w(400), justify(AlignContent::Start),
          columns({T(TrackSize::minmax({fg::MinTrack::Kind::Fixed, pt(50)},
                                       {fg::MaxTrack::Kind::Fixed, pt(120), 0})),
                   T(TrackSize::minmax({fg::MinTrack::Kind::Fixed, pt(50)},
                                       {fg::MaxTrack::Kind::MaxContent, {}, 0}))})},
         {box("a", {h(10)}), text("b", "aaaaaaa")}),
     800, 600, "root 0,0 400x20\n  a 0,0 120x10\n  b 120,0 70x20\n"},
    {"fr_track_keeps_its_content_minimum",
     box("root", {grid, w(100), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))})},
         {text("a", "aaaaaaaa"), box("b", {})}),
     800, 600, "root 0,0 100x20\n  a 0,0 80x20\n  b 80,0 20x20\n"},
    {"percentage_columns",
     box("root", {grid, w(400), columns({T(TrackSize::percent(25)), T(TrackSize::percent(50))})},
         {box("a", {h(10)}), box("b", {h(10)})}),
     800, 600, "root 0,0 400x10\n  a 0,0 100x10\n  b 100,0 200x10\n"},
    {"repeat_auto_fill_counts_tracks",
     box("root",
         {grid, w(350), gap(10, 0), columns({TrackEntry::auto_fill({TrackSize::points(100)})})},
         {box("a", {h(10)}), box("b", {h(10)}), box("c", {h(10)}), box("d", {h(10)})}),
     800, 600,
     "root 0,0 350x20\n  a 0,0 100x10\n  b 110,0 100x10\n  c 220,0 100x10\n  d 0,10 100x10\n"},
    {"repeat_auto_fit_collapses_empty_tracks",
     box("root",
         {grid, w(350), gap(10, 0), justify(AlignContent::Center),
          columns({TrackEntry::auto_fit({TrackSize::points(100)})})},
         {box("a", {h(10)}), box("b", {h(10)})}),
     800, 600, "root 0,0 350x10\n  a 70,0 100x10\n  b 180,0 100x10\n"},
    {"spanning_item_spreads_over_auto_tracks",
     box("root",
         {grid, w(400), justify(AlignContent::Start),
          columns({T(TrackSize::auto_()), T(TrackSize::auto_())})},
         {text("a", "aaaaaaaaaaaaaaaaaaaa", {grid_col(L1, GridPlacement::span(2))}),
          text("b", "bb"), text("c", "cccc")}),
     800, 600, "root 0,0 400x40\n  a 0,0 200x20\n  b 0,20 90x20\n  c 90,20 110x20\n"},
    {"self_alignment_and_auto_margins_in_the_area",
     box("root",
         {grid, w(100), h(100), columns({T(TrackSize::points(100))}),
          rows({T(TrackSize::points(100))})},
         {box("a", {w(40), h(20), grid_row(L1), grid_col(L1), justify_self(AlignItems::Center),
                    align_self(AlignItems::End)}),
          box("b", {w(20), h(20), grid_row(L1), grid_col(L1), margin(kAuto, kAuto, kAuto, kAuto)}),
          box("c", {absolute(pt(10), kAuto, pt(10), kAuto), w(20), h(20)})}),
     800, 600, "root 0,0 100x100\n  a 30,80 40x20\n  b 40,40 20x20\n  c 10,10 20x20\n"},
    {"absolute_child_in_a_grid_area",
     box("root",
         {grid, w(300), h(100), padding(10), gap(10, 0),
          columns({T(TrackSize::points(100)), T(TrackSize::points(100))})},
         {box("a", {}),
          box("b",
              {absolute(pt(5), pt(5), pt(0), kAuto), h(20), grid_col(L2, GridPlacement::line(3))}),
          box("c", {absolute(kAuto, pt(0), kAuto, pt(0)), w(10), h(10), grid_col(L1)})}),
     800, 600, "root 0,0 300x100\n  a 10,10 100x80\n  b 125,0 90x20\n  c 290,90 10x10\n"},
    {"column_flow_fills_columns_first",
     box("root",
         {grid, w(200), flow(fg::GridAutoFlow::Column),
          rows({T(TrackSize::points(20)), T(TrackSize::points(20))})},
         {box("a", {}), box("b", {}), box("c", {})}),
     800, 600, "root 0,0 200x40\n  a 0,0 100x20\n  b 0,20 100x20\n  c 100,0 100x20\n"},
    {"flex_and_grid_nested_both_ways",
     box("root", {w(300), h(100)},
         {box("side", {grid, w(100), rows({T(TrackSize::fr(1)), T(TrackSize::points(30))})},
              {box("s1", {}), box("s2", {})}),
          box("main",
              {grid, grow(1), gap(10, 0), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))})},
              {box("m1", {column(), justify(AlignContent::Center)},
                   {box("x", {h(20)}), box("y", {h(20)})}),
               text("m2", "aaaa bbbb")})}),
     800, 600,
     "root 0,0 300x100\n  side 0,0 100x100\n    s1 0,0 100x70\n    s2 0,70 100x30\n"
     "  main 100,0 200x100\n    m1 0,0 95x100\n      x 0,30 95x20\n      y 0,50 95x20\n"
     "    m2 105,0 95x100\n"},
    {"grid_sizes_itself_as_a_flex_item",
     box("root", {w(400), h(50), align_items(AlignItems::FlexStart)},
         {box("g", {grid, columns({T(TrackSize::max_content()), T(TrackSize::points(30))})},
              {text("t", "aaa bb"), box("u", {h(10)})}),
          box("rest", {grow(1), h(10)})}),
     800, 600,
     "root 0,0 400x50\n  g 0,0 90x20\n    t 0,0 60x20\n    u 60,0 30x10\n  rest 90,0 310x10\n"},
    {"span_over_auto_and_fr",
     box("root", {grid, w(pt(400)), columns({T(TrackSize::auto_()), T(TrackSize::fr(1))})},
         {box("a",
              {grid_col(GridPlacement::line(1), GridPlacement::span(2)), w(pt(300)), h(pt(10))}),
          box("b",
              {grid_col(GridPlacement::line(1), GridPlacement::line(2)), w(pt(50)), h(pt(10))})}),
     800, 600,
     "root 0,0 400x20\n"
     "  a 0,0 300x10\n"
     "  b 0,10 50x10\n"},
    {"span_over_auto_and_fr_shrink_to_fit",
     box("root", {w(pt(800)), column(), align_items(AlignItems::FlexStart)},
         {box("gr", {grid, columns({T(TrackSize::auto_()), T(TrackSize::fr(1))})},
              {box("a", {grid_col(GridPlacement::line(1), GridPlacement::span(2)), w(pt(300)),
                         h(pt(10))}),
               box("b", {grid_col(GridPlacement::line(1), GridPlacement::line(2)), w(pt(50)),
                         h(pt(10))})})}),
     800, 600,
     "root 0,0 800x20\n"
     "  gr 0,0 300x20\n"
     "    a 0,0 300x10\n"
     "    b 0,10 50x10\n"},
    {"grids_and_blocks_fit_their_content",
     box("root", {w(pt(300)), h(pt(300)), column(), align_items(AlignItems::Center)},
         {box("g1", {grid, columns({T(TrackSize::auto_()), T(TrackSize::auto_())})},
              {text("a", "aaaa bbbb cccc dddd eeee ffff", {}), text("b", "xx", {})}),
          box("b1", {display(fg::Display::Block)}, {text("c", "cc dd", {})}),
          box("g2",
              {grid, columns({T(TrackSize::points(50)), T(TrackSize::fr(1))}),
               absolute(pt(10), kAuto, kAuto, pt(0))},
              {box("d", {h(pt(10))}), box("e", {w(pt(30)), h(pt(10))})}),
          box("g3",
              {grid, w(pt(300)), columns({T(TrackSize::fr(1))}), justify_items(AlignItems::Start)},
              {box("inner",
                   {grid, columns({T(TrackSize::auto_()), T(TrackSize::auto_())}), gap(10, 0)},
                   {box("f", {w(pt(40)), h(pt(10))}), box("h", {w(pt(50)), h(pt(10))})})})}),
     800, 600,
     "root 0,0 300x300\n"
     "  g1 0,0 300x40\n"
     "    a 0,0 280x40\n"
     "    b 280,0 20x40\n"
     "  b1 125,40 50x20\n"
     "    c 0,0 50x20\n"
     "  g2 10,290 80x10\n"
     "    d 0,0 50x10\n"
     "    e 50,0 30x10\n"
     "  g3 0,60 300x10\n"
     "    inner 0,0 100x10\n"
     "      f 0,0 40x10\n"
     "      h 50,0 50x10\n"},
    {"fr_share_below_min_content",
     box("root",
         {grid, w(pt(300)),
          columns({T(TrackSize::fr(1)), T(TrackSize::fr(1)), T(TrackSize::fr(1))})},
         {text("a", "aaaaaaaaaaaaaaa", {}), box("b", {}), box("c", {})}),
     800, 600,
     "root 0,0 300x20\n"
     "  a 0,0 150x20\n"
     "  b 150,0 75x20\n"
     "  c 225,0 75x20\n"},
    {"fit_content_tracks_with_fr",
     box("root",
         {grid, w(pt(500)),
          columns({T(TrackSize::fit_content(pt(100))), T(TrackSize::fit_content(pt(100))),
                   T(TrackSize::fr(1))})},
         {text("a", "aaa bbb ccc", {}), text("b", "aa", {}), box("c", {})}),
     800, 600,
     "root 0,0 500x40\n"
     "  a 0,0 100x40\n"
     "  b 100,0 20x40\n"
     "  c 120,0 380x40\n"},
    {"auto_fit_collapses_and_centres",
     box("root",
         {grid, w(pt(450)), columns({TrackEntry::auto_fit({TrackSize::points(100)})}),
          justify(AlignContent::Center), gap(10, 0)},
         {box("a", {h(pt(10))}), box("b", {h(pt(10))})}),
     800, 600,
     "root 0,0 450x10\n"
     "  a 120,0 100x10\n"
     "  b 230,0 100x10\n"},
    {"auto_tracks_share_free_space_evenly",
     box("root", {grid, w(pt(200)), columns({T(TrackSize::auto_()), T(TrackSize::auto_())})},
         {text("a", "aaaa bbbb cccc dddd", {}), text("b", "xx yy", {})}),
     800, 600,
     "root 0,0 200x40\n"
     "  a 0,0 150x40\n"
     "  b 150,0 50x40\n"},
    {"minmax_auto_fr_with_wide_item",
     box("root",
         {grid, w(pt(300)),
          columns({T(TrackSize::minmax({fg::MinTrack::Kind::Auto, {}},
                                       {fg::MaxTrack::Kind::Fraction, {}, 1})),
                   T(TrackSize::minmax({fg::MinTrack::Kind::Fixed, pt(50)},
                                       {fg::MaxTrack::Kind::Fraction, {}, 1}))})},
         {box("a", {w(pt(200)), h(pt(10))}), box("b", {h(pt(10))})}),
     800, 600,
     "root 0,0 300x10\n"
     "  a 0,0 200x10\n"
     "  b 200,0 100x10\n"},
    {"dense_and_sparse_placement",
     box("root", {w(pt(400))},
         {box("s",
              {grid, w(pt(150)),
               columns(
                   {T(TrackSize::points(50)), T(TrackSize::points(50)), T(TrackSize::points(50))}),
               auto_rows({TrackSize::points(10)})},
              {box("a", {grid_col(GridPlacement::span(2), GridPlacement::auto_())}),
               box("b", {grid_col(GridPlacement::span(2), GridPlacement::auto_())}), box("c", {}),
               box("x", {grid_row(GridPlacement::line(2), GridPlacement::auto_())})}),
          box("d",
              {grid, w(pt(150)),
               columns(
                   {T(TrackSize::points(50)), T(TrackSize::points(50)), T(TrackSize::points(50))}),
               auto_rows({TrackSize::points(10)}), flow(fg::GridAutoFlow::RowDense)},
              {box("a2", {grid_col(GridPlacement::span(2), GridPlacement::auto_())}),
               box("b2", {grid_col(GridPlacement::span(2), GridPlacement::auto_())}), box("c2", {}),
               box("x2", {grid_row(GridPlacement::line(2), GridPlacement::auto_())})})}),
     800, 600,
     "root 0,0 400x30\n"
     "  s 0,0 150x30\n"
     "    a 0,0 100x10\n"
     "    b 50,10 100x10\n"
     "    c 0,20 50x10\n"
     "    x 0,10 50x10\n"
     "  d 150,0 150x30\n"
     "    a2 0,0 100x10\n"
     "    b2 50,10 100x10\n"
     "    c2 100,0 50x10\n"
     "    x2 0,10 50x10\n"},
    {"percent_gaps_in_grid",
     box("root", {w(pt(800)), column(), align_items(AlignItems::FlexStart)},
         {box("gr",
              {grid, w(pt(400)), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))}),
               gap(pct(10), pct(10))},
              {box("a", {h(pt(20))}), box("b", {h(pt(20))}), box("c", {h(pt(20))})}),
          box("gh",
              {grid, w(pt(400)), h(pt(200)), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))}),
               gap(pct(10), pct(10))},
              {box("d", {h(pt(20))}), box("e", {h(pt(20))}), box("f", {h(pt(20))})})}),
     800, 600,
     "root 0,0 800x240\n"
     "  gr 0,0 400x40\n"
     "    a 0,0 180x20\n"
     "    b 220,0 180x20\n"
     "    c 0,24 180x20\n"
     "  gh 0,40 400x200\n"
     "    d 0,0 180x20\n"
     "    e 220,0 180x20\n"
     "    f 0,110 180x20\n"},
    {"grid_fr_in_shrink_to_fit_container",
     box("root", {w(pt(800)), column(), align_items(AlignItems::FlexStart)},
         {box("gr", {grid, columns({T(TrackSize::fr(1)), T(TrackSize::fr(2))})},
              {box("a", {w(pt(60)), h(pt(10))}), box("b", {w(pt(50)), h(pt(10))})})}),
     800, 600,
     "root 0,0 800x10\n"
     "  gr 0,0 180x10\n"
     "    a 0,0 60x10\n"
     "    b 60,0 50x10\n"},
    {"grid_item_min_width_auto_in_fr",
     box("root", {grid, w(pt(200)), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))})},
         {box("a", {}, {box("x", {w(pt(150)), h(pt(10))})}), box("b", {h(pt(10))})}),
     800, 600,
     "root 0,0 200x10\n"
     "  a 0,0 150x10\n"
     "    x 0,0 150x10\n"
     "  b 150,0 50x10\n"},
    {"grid_min_content_min_width_zero_with_overflow",
     box("root", {grid, w(pt(200)), columns({T(TrackSize::fr(1)), T(TrackSize::fr(1))})},
         {box("a", {overflow(fg::Overflow::Hidden, fg::Overflow::Visible)},
              {box("x", {w(pt(300)), h(pt(10))})}),
          box("b", {h(pt(10))})}),
     800, 600,
     "root 0,0 200x10\n"
     "  a 0,0 100x10\n"
     "    x 0,0 300x10\n"
     "  b 100,0 100x10\n"},
    {"grid_auto_margins_and_alignment",
     box("root",
         {grid, w(pt(300)), h(pt(100)),
          columns(
              {T(TrackSize::points(100)), T(TrackSize::points(100)), T(TrackSize::points(100))}),
          align_items(AlignItems::Center), justify_items(AlignItems::End)},
         {box("a", {w(pt(20)), h(pt(20))}),
          box("b", {w(pt(20)), h(pt(20)), margin(kAuto, kAuto, kAuto, kAuto)}),
          box("c", {w(pt(20)), justify_self(AlignItems::Stretch), align_self(AlignItems::Start)})}),
     800, 600,
     "root 0,0 300x100\n"
     "  a 80,40 20x20\n"
     "  b 140,40 20x20\n"
     "  c 200,0 20x0\n"},
    {"overflowing_distribution_falls_back",
     box("root", {w(pt(100)), column()},
         {box("p1", {w(pt(100)), h(pt(20)), justify(AlignContent::SpaceAround)},
              {box("a", {w(pt(80))}), box("b", {w(pt(80))})}),
          box("p2", {w(pt(100)), h(pt(20)), justify(AlignContent::SpaceEvenly)},
              {box("c", {w(pt(80))}), box("d", {w(pt(80))})}),
          box("p3", {w(pt(100)), h(pt(20)), justify(AlignContent::Center)},
              {box("e", {w(pt(80))}), box("f", {w(pt(80))})}),
          box("p4", {w(pt(100)), h(pt(20)), justify(AlignContent::SpaceBetween)},
              {box("e2", {w(pt(80))}), box("f2", {w(pt(80))})}),
          box("g1",
              {grid, w(pt(100)), h(pt(20)),
               columns({T(TrackSize::points(80)), T(TrackSize::points(80))}),
               justify(AlignContent::SpaceAround)},
              {box("h", {}), box("i", {})}),
          box("g2",
              {grid, w(pt(100)), h(pt(20)),
               columns({T(TrackSize::points(80)), T(TrackSize::points(80))}),
               justify(AlignContent::SpaceEvenly)},
              {box("j", {}), box("k", {})}),
          box("g3",
              {grid, w(pt(100)), h(pt(20)),
               columns({T(TrackSize::points(80)), T(TrackSize::points(80))}),
               justify(AlignContent::Center)},
              {box("l", {}), box("m", {})}),
          box("w1", {w(pt(100)), h(pt(50)), wrap(), align_content(AlignContent::SpaceAround)},
              {box("n", {w(pt(80)), h(pt(40))}), box("o", {w(pt(80)), h(pt(40))})}),
          box("w2", {w(pt(100)), h(pt(50)), wrap(), align_content(AlignContent::Center)},
              {box("q", {w(pt(80)), h(pt(40))}), box("r", {w(pt(80)), h(pt(40))})}),
          box("w3", {w(pt(100)), h(pt(50)), wrap(), align_content(AlignContent::SpaceEvenly)},
              {box("s", {w(pt(80)), h(pt(40))}), box("t", {w(pt(80)), h(pt(40))})})}),
     800, 600,
     "root 0,0 100x290\n"
     "  p1 0,0 100x20\n"
     "    a 0,0 80x20\n"
     "    b 80,0 80x20\n"
     "  p2 0,20 100x20\n"
     "    c 0,0 80x20\n"
     "    d 80,0 80x20\n"
     "  p3 0,40 100x20\n"
     "    e -30,0 80x20\n"
     "    f 50,0 80x20\n"
     "  p4 0,60 100x20\n"
     "    e2 0,0 80x20\n"
     "    f2 80,0 80x20\n"
     "  g1 0,80 100x20\n"
     "    h 0,0 80x20\n"
     "    i 80,0 80x20\n"
     "  g2 0,100 100x20\n"
     "    j 0,0 80x20\n"
     "    k 80,0 80x20\n"
     "  g3 0,120 100x20\n"
     "    l -30,0 80x20\n"
     "    m 50,0 80x20\n"
     "  w1 0,140 100x50\n"
     "    n 0,0 80x40\n"
     "    o 0,40 80x40\n"
     "  w2 0,190 100x50\n"
     "    q 0,-15 80x40\n"
     "    r 0,25 80x40\n"
     "  w3 0,240 100x50\n"
     "    s 0,0 80x40\n"
     "    t 0,40 80x40\n"},
    {"aspect_ratio_grid_items_fill_their_column",
     box("root", {w(pt(400)), column()},
         {box("gr",
              {grid,
               columns({T(TrackSize::points(100)), T(TrackSize::points(100)),
                        T(TrackSize::points(100))}),
               rows({T(TrackSize::points(100))})},
              {box("j", {aspect(2)}), box("k", {aspect(0.5)})})}),
     800, 600,
     "root 0,0 400x100\n"
     "  gr 0,0 400x100\n"
     "    j 0,0 100x50\n"
     "    k 100,0 100x200\n"},
    {"aspect_ratio_items_more",
     box("root", {w(pt(400)), column()},
         {box("r1", {h(pt(100))},
              {box("a", {aspect(2)}), box("b", {aspect(2), max_w(pt(150))}),
               box("c", {aspect(0.5), min_w(pt(60))})}),
          box("r2", {align_items(AlignItems::FlexStart)},
              {box("d", {aspect(2), max_h(pt(50)), min_w(pt(10))}),
               box("e", {aspect(0.5), min_h(pt(100))}),
               box("f", {aspect(2)}, {box("fx", {w(pt(40)), h(pt(10))})})}),
          box("c1", {column(), align_items(AlignItems::Center)},
              {box("h", {aspect(0.5), min_h(pt(100))}), box("i", {aspect(2), w(pct(50))})}),
          box("gr", {grid, columns({T(TrackSize::points(100)), T(TrackSize::points(100))})},
              {box("j", {aspect(2)}), box("k", {aspect(1), w(pt(30))})})}),
     800, 600,
     "root 0,0 400x450\n"
     "  r1 0,0 400x100\n"
     "    a 0,0 200x100\n"
     "    b 200,0 150x100\n"
     "    c 350,0 60x100\n"
     "  r2 0,100 400x100\n"
     "    d 0,0 10x5\n"
     "    e 10,0 50x100\n"
     "    f 60,0 40x20\n"
     "      fx 0,0 40x10\n"
     "  c1 0,200 400x200\n"
     "    h 175,0 50x100\n"
     "    i 100,100 200x100\n"
     "  gr 0,400 400x50\n"
     "    j 0,0 100x50\n"
     "    k 100,0 30x30\n"},
    {"grid_abspos_without_lines_starts_in_the_padding_box",
     box("root",
         {grid, w(pt(300)), h(pt(200)),
          columns({T(TrackSize::points(100)), T(TrackSize::points(100))}),
          padding(pt(10), pt(10), pt(10), pt(10)), justify(AlignContent::End),
          align_content(AlignContent::End)},
         {box("a", {h(pt(20))}),
          box("x", {absolute(kAuto, kAuto, kAuto, kAuto), w(pt(20)), h(pt(20))}),
          box("y", {absolute(pct(10), kAuto, kAuto, pct(10)), w(pct(10)), h(pt(20))}),
          box("z", {absolute(kAuto, kAuto, kAuto, kAuto), w(pt(20)), h(pt(20)),
                    justify_self(AlignItems::Center), align_self(AlignItems::End)})}),
     800, 600,
     "root 0,0 300x200\n"
     "  a 90,170 100x20\n"
     "  x 0,0 20x20\n"
     "  y 30,160 30x20\n"
     "  z 140,180 20x20\n"},
    {"spanning_item_grows_max_content_track_beyond_its_limit",
     box("root",
         {grid, columns({T(TrackSize::max_content()), T(TrackSize::points(50))}), w(pt(400)),
          justify(AlignContent::Start)},
         {box("a", {w(pt(30)), h(pt(10))}),
          box("b",
              {grid_col(GridPlacement::line(1), GridPlacement::span(2)), w(pt(200)), h(pt(10))})}),
     800, 600,
     "root 0,0 400x20\n"
     "  a 0,0 30x10\n"
     "  b 0,10 200x10\n"},
    {"column_flow_cycles_auto_columns",
     box("root",
         {grid, h(pt(100)), rows({T(TrackSize::points(50)), T(TrackSize::points(50))}),
          auto_columns({TrackSize::points(40), TrackSize::auto_()}),
          flow(fg::GridAutoFlow::Column)},
         {box("a", {}), box("b", {}), box("c", {w(pt(70))}), box("d", {}), box("e", {})}),
     800, 600,
     "root 0,0 800x100\n"
     "  a 0,0 40x50\n"
     "  b 0,50 40x50\n"
     "  c 40,0 70x50\n"
     "  d 40,50 720x50\n"
     "  e 760,0 40x50\n"},
    {"grid_under_max_content_as_flex_item",
     box("root", {w(pt(600)), h(pt(100)), align_items(AlignItems::FlexStart)},
         {box("gr",
              {grid, columns({T(TrackSize::auto_()), T(TrackSize::fr(1)), T(TrackSize::auto_())}),
               gap(10, 0)},
              {text("a", "aa bb", {}), text("b", "cccc dddd", {}),
               box("c", {w(pt(30)), h(pt(10))})}),
          box("rest", {grow(1), h(pt(10))})}),
     800, 600,
     "root 0,0 600x100\n"
     "  gr 0,0 190x20\n"
     "    a 0,0 50x20\n"
     "    b 60,0 90x20\n"
     "    c 160,0 30x10\n"
     "  rest 190,0 410x10\n"},
    {"percent_rows_in_indefinite_height",
     box("root", {grid, w(pt(100)), rows({T(TrackSize::percent(50)), T(TrackSize::auto_())})},
         {box("a", {h(pt(20))}), box("b", {h(pt(30))})}),
     800, 600,
     "root 0,0 100x50\n"
     "  a 0,0 100x20\n"
     "  b 0,25 100x30\n"},
    {"percent_rows_resolve_against_the_grown_height",
     box("root", {w(pt(400)), column(), align_items(AlignItems::FlexStart)},
         {box("g1", {grid, w(pt(100)), rows({T(TrackSize::percent(50)), T(TrackSize::auto_())})},
              {box("a", {h(pt(20))}), box("b", {h(pt(30))})}),
          box("g2",
              {grid, w(pt(100)),
               rows({T(TrackSize::percent(25)), T(TrackSize::auto_()), T(TrackSize::points(20))}),
               gap(pt(0), pct(10))},
              {box("c", {h(pt(20))}), box("d", {h(pt(40))}), box("e", {})}),
          box("g3",
              {grid, w(pt(100)),
               auto_rows({TrackSize::minmax({fg::MinTrack::Kind::Fixed, pt(10)},
                                            {fg::MaxTrack::Kind::Fixed, pct(30), 0})})},
              {box("f", {h(pt(5))}), box("h", {h(pt(5))})})}),
     800, 600,
     "root 0,0 400x150\n"
     "  g1 0,0 100x50\n"
     "    a 0,0 100x20\n"
     "    b 0,25 100x30\n"
     "  g2 0,50 100x80\n"
     "    c 0,0 100x20\n"
     "    d 0,28 100x40\n"
     "    e 0,76 100x20\n"
     "  g3 0,130 100x20\n"
     "    f 0,0 100x5\n"
     "    h 0,10 100x5\n"},
    {"fractions_below_one_in_a_shrink_to_fit_grid",
     box("root", {w(pt(800)), column(), align_items(AlignItems::FlexStart)},
         {box("gr", {grid, columns({T(TrackSize::fr(0.5)), T(TrackSize::fr(0.25))})},
              {box("a", {w(pt(100)), h(pt(10))}), box("b", {w(pt(100)), h(pt(10))})})}),
     800, 600,
     "root 0,0 800x10\n"
     "  gr 0,0 200x10\n"
     "    a 0,0 100x10\n"
     "    b 100,0 100x10\n"},
    {"fr_row_takes_the_height_auto_rows_leave",
     box("root",
         {grid, w(pt(100)), h(pt(200)),
          rows({T(TrackSize::auto_()), T(TrackSize::fr(1)), T(TrackSize::auto_())})},
         {box("a", {h(pt(20))}), box("b", {h(pt(20))}), box("c", {h(pt(20))})}),
     800, 600,
     "root 0,0 100x200\n"
     "  a 0,0 100x20\n"
     "  b 0,20 100x20\n"
     "  c 0,180 100x20\n"},
    {"grid_shrinks_to_its_min_content_as_flex_item",
     box("root", {w(pt(200)), h(pt(50))},
         {box("gr", {grid, columns({T(TrackSize::auto_()), T(TrackSize::auto_())}), shrink(1)},
              {text("a", "aaaa bbbb cccc", {}), text("b", "dddd eeee ffff", {})}),
          box("x", {w(pt(150)), shrink(1)})}),
     800, 600,
     "root 0,0 200x50\n"
     "  gr 0,0 130x50\n"
     "    a 0,0 65x60\n"
     "    b 65,0 65x60\n"
     "  x 130,0 70x50\n"},
    {"spanning_item_stops_at_fit_content_limits",
     box("root",
         {grid, w(pt(500)),
          columns({T(TrackSize::fit_content(pt(120))), T(TrackSize::fit_content(pt(60)))}),
          justify(AlignContent::Start)},
         {text("a", "aa", {}), text("b", "bb", {}),
          text("s", "ssss tttt uuuu vvvv wwww",
               {grid_col(GridPlacement::line(1), GridPlacement::span(2))})}),
     800, 600,
     "root 0,0 500x60\n"
     "  a 0,0 120x20\n"
     "  b 120,0 60x20\n"
     "  s 0,20 180x40\n"},
    {"spanning_items_over_mixed_intrinsic_tracks",
     box("root",
         {grid,
          columns({T(TrackSize::min_content()), T(TrackSize::max_content()), T(TrackSize::auto_()),
                   T(TrackSize::points(40))}),
          justify(AlignContent::Start)},
         {text("a", "aa bbbb", {}), text("b", "cc dd", {}), text("c", "e", {}),
          box("d", {h(pt(10))}),
          box("s",
              {grid_col(GridPlacement::line(1), GridPlacement::span(3)), w(pt(300)), h(pt(10))}),
          text("t", "xxxxxxxxxx yyyyyyyyyyyy zz",
               {grid_col(GridPlacement::line(2), GridPlacement::span(3))})}),
     800, 600,
     "root 0,0 800x50\n"
     "  a 0,0 107x20\n"
     "  b 107,0 143x20\n"
     "  c 250,0 77x20\n"
     "  d 327,0 40x10\n"
     "  s 0,20 300x10\n"
     "  t 107,30 260x20\n"},
    {"spanning_items_over_fixed_and_auto_tracks",
     box("root",
         {grid, w(pt(400)),
          columns({T(TrackSize::points(50)), T(TrackSize::auto_()), T(TrackSize::auto_())}),
          justify(AlignContent::Start)},
         {box("a",
              {grid_col(GridPlacement::line(1), GridPlacement::span(2)), w(pt(200)), h(pt(10))}),
          box("b",
              {grid_col(GridPlacement::line(2), GridPlacement::span(2)), w(pt(100)), h(pt(10))}),
          box("c",
              {grid_col(GridPlacement::line(3), GridPlacement::line(4)), w(pt(10)), h(pt(10))})}),
     800, 600,
     "root 0,0 400x30\n"
     "  a 0,0 200x10\n"
     "  b 50,10 100x10\n"
     "  c 200,20 10x10\n"},
    {"flexible_tracks_keep_a_min_content_minimum",
     box("root",
         {grid, w(pt(200)),
          columns({T(TrackSize::minmax({fg::MinTrack::Kind::MinContent, {}},
                                       {fg::MaxTrack::Kind::Fraction, {}, 1})),
                   T(TrackSize::minmax({fg::MinTrack::Kind::MinContent, {}},
                                       {fg::MaxTrack::Kind::Fraction, {}, 1}))})},
         {text("a", "aaaaaaaaaaaaaaa", {}), text("b", "bb", {})}),
     800, 600,
     "root 0,0 200x20\n"
     "  a 0,0 150x20\n"
     "  b 150,0 50x20\n"},
    {"auto_fill_counts_from_max_or_min_width",
     box("root", {w(pt(800)), column(), align_items(AlignItems::FlexStart)},
         {box("gr",
              {grid, columns({TrackEntry::auto_fill({TrackSize::points(100)})}), max_w(pt(350)),
               gap(10, 0)},
              {box("a", {h(pt(10))}), box("b", {h(pt(10))}), box("c", {h(pt(10))}),
               box("d", {h(pt(10))})}),
          box("gr2",
              {grid, columns({TrackEntry::auto_fill({TrackSize::points(100)})}), min_w(pt(250))},
              {box("e", {h(pt(10))}), box("f", {h(pt(10))}), box("h", {h(pt(10))})})}),
     800, 600,
     "root 0,0 800x30\n"
     "  gr 0,0 320x20\n"
     "    a 0,0 100x10\n"
     "    b 110,0 100x10\n"
     "    c 220,0 100x10\n"
     "    d 0,10 100x10\n"
     "  gr2 0,20 300x10\n"
     "    e 0,0 100x10\n"
     "    f 100,0 100x10\n"
     "    h 200,0 100x10\n"},
    {"item_spanning_two_flexible_tracks",
     box("root",
         {grid, w(pt(300)),
          columns({T(TrackSize::fr(1)), T(TrackSize::fr(2)), T(TrackSize::points(50))})},
         {text("a", "aaaaaaaaaaaaaaaaaaaaaaaaa",
               {grid_col(GridPlacement::line(1), GridPlacement::span(2))}),
          box("b", {grid_col(GridPlacement::line(3), GridPlacement::line(4)), h(pt(10))})}),
     800, 600,
     "root 0,0 300x20\n"
     "  a 0,0 250x20\n"
     "  b 250,0 50x10\n"},
    {"absolute_child_aligned_in_its_grid_area",
     box("root",
         {grid, w(pt(300)), h(pt(200)),
          columns(
              {T(TrackSize::points(100)), T(TrackSize::points(100)), T(TrackSize::points(100))}),
          rows({T(TrackSize::points(100)), T(TrackSize::points(100))}),
          padding(pt(10), pt(10), pt(10), pt(10))},
         {box("x", {absolute(kAuto, kAuto, kAuto, kAuto), w(pt(20)), h(pt(20)),
                    grid_col(GridPlacement::line(2), GridPlacement::line(4)),
                    grid_row(GridPlacement::line(2), GridPlacement::line(3)),
                    justify_self(AlignItems::Center), align_self(AlignItems::End)}),
          box("y", {absolute(pt(5), pt(5), kAuto, kAuto), h(pt(20)),
                    grid_col(GridPlacement::line(1), GridPlacement::line(2))}),
          box("z", {absolute(kAuto, pt(0), kAuto, pt(0)), w(pct(50)), h(pct(10)),
                    grid_col(GridPlacement::line(3), GridPlacement::auto_()),
                    grid_row(GridPlacement::line(1), GridPlacement::line(2))})}),
     800, 600,
     "root 0,0 300x200\n"
     "  x 200,190 20x20\n"
     "  y 15,0 90x20\n"
     "  z 255,100 45x10\n"},
};

// A container 1e30 wide with auto-fill tracks of width 1 would ask for about 1e30 repetitions if
// every fitting track were created. The test only requires compute to return and the single item
// to end up in a 1-wide column. The second tree repeats this with an infinite width and auto-fit
// and checks that the item's 5-unit height still comes through.
TEST(GridLimits, AutoRepeatIntoAHugeWidthIsBounded) {
  // auto_fill over one fixed 1-unit track makes the repetition count depend on the container width
  // alone. A width of 1e30 therefore drives that count far past any number of tracks a layout
  // could hold.
  auto b =
      build(box("root", {grid, w(1e30f), columns({TrackEntry::auto_fill({TrackSize::points(1)})})},
                {box("a", {h(5)})}));
  // The root sets its own width of 1e30, which replaces the 800 offered here, so the width that
  // drives the repeat count is 1e30, not the available space.
  b->compute(800, 600);
  // a is auto-placed into the first repeated track, so its width equals that track's fixed size of
  // 1 however many repetitions were kept. The comparison is exact, so any fractional drift would
  // fail it.
  EXPECT_EQ(b->tree.layout(b->id("a")).size.width, 1);
  // Infinity is a width that no finite count of 10-wide tracks can fill. auto_fit collapses
  // repetitions left empty, as repeat_auto_fit_collapses_empty_tracks shows, so only the track
  // holding a affects the result.
  auto inf = build(box("root",
                       {grid, w(std::numeric_limits<float>::infinity()),
                        columns({TrackEntry::auto_fit({TrackSize::points(10)})})},
                       {box("a", {h(5)})}));
  // The 800 by 600 available space is again replaced by the root's own width, here infinite.
  inf->compute(800, 600);
  // Only the height is pinned. It comes from a's h(5) and the implicit row sized from it, so it
  // does not depend on how the infinite width resolved the number of columns.
  EXPECT_EQ(inf->tree.layout(inf->id("a")).size.height, 5);
}

// An empty value-parameterised fixture: GetParam hands each instantiated test one element of
// kCases. For example, in fr_share_below_min_content, a's min-content of 150 exceeds a third of
// 300. Its flexible column therefore keeps 150, and the other two split the remaining 150 as 75
// each.
class GridLayout : public ::testing::TestWithParam<Case> {};

// Each case runs as its own test, and a failed string comparison prints both dumps. A typical
// surprise is overflow fallback. Two 80-wide items in a 100-wide container leave −60 of free
// space. space-around and space-evenly then fall back to start, placing the items at 0 and 80,
// while center still centres and gives −30 and 50. With wrapping, two 40-high lines centred in 50
// sit at −15 and 25.
TEST_P(GridLayout, MatchesBrowserBoxes) {
  // c refers to an element of kCases, which has static storage, so it outlives the test. In
  // auto_tracks_share_free_space_evenly, the two auto columns start at min-content 40 and 20, with
  // max-content limits of 190 and 50. The 140 of free space grown evenly reaches b's limit of 50
  // after 30. The remaining 110 goes to a, giving widths of 150 and 50.
  const Case& c = GetParam();
  // Every test calls build on its own description instead of sharing a built tree. In
  // percent_rows_resolve_against_the_grown_height, g2 first sizes its percent row and gap as if
  // they were auto, giving 20 + 40 + 20 = 80. It then resolves 25% to 20 and the 10% row gap to 8,
  // so d starts at 28 and e at 76, past the 80-unit box.
  auto b = build(c.tree);
  // The available space matters only for boxes without their own size; line placement cases pass
  // 400 so the implicit column's share is 200. In auto_fill_counts_from_max_or_min_width, a max
  // width of 350 fits three 100-wide tracks with 10 gaps (320) but not four (430). With only a
  // minimum of 250, the grid takes the smallest count that reaches it, three tracks totalling 300.
  b->compute(c.width, c.height);
  EXPECT_EQ(dump(*b), c.expected);
}

// The generator names each instantiated test after its case. gtest accepts only non-empty, unique
// names made of letters, digits and underscores, so any new entry in kCases must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, GridLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
