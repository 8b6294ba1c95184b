// Flexbox layouts with the boxes a browser gives for the same styles, worked out by hand
// from the flex layout algorithm. Dumps: name x,y wxh, positions relative to the parent.

#include <gtest/gtest.h>

#include "fixture.h"

using namespace fixture;
using fg::AlignContent;
using fg::AlignItems;
using fg::kAuto;
using fg::pct;
using fg::pt;

namespace {

// Each entry is a name, a tree, the root's available width and height, and the expected dump. In
// shrink_weighted_by_basis_with_min_width the 200 px overflow is shared by basis times shrink
// (200:200:100), leaving 120, 120 and 60. b falls below its 180 minimum and is frozen there. a and
// c then have 120 px for bases of 300, so the 180 overflow is split 2:1 and they end at 80 and 40.
const Case kCases[] = {
    {"grow_splits_free_space_by_factor",
     box("root", {w(500), h(100)}, {box("a", {w(100)}), box("b", {grow(1)}), box("c", {grow(3)})}),
     800, 600, "root 0,0 500x100\n  a 0,0 100x100\n  b 100,0 100x100\n  c 200,0 300x100\n"},
    {"grow_clamped_by_max_width_refreezes",
     box("root", {w(600), h(50)},
         {box("a", {grow(1), max_w(pt(100))}), box("b", {grow(1)}), box("c", {grow(1)})}),
     800, 600, "root 0,0 600x50\n  a 0,0 100x50\n  b 100,0 250x50\n  c 350,0 250x50\n"},
    {"shrink_weighted_by_basis_with_min_width",
     box("root", {w(300), h(50)},
         {box("a", {w(200), shrink(1)}), box("b", {w(200), shrink(1), min_w(pt(180))}),
          box("c", {w(100), shrink(1)})}),
     800, 600, "root 0,0 300x50\n  a 0,0 80x50\n  b 80,0 180x50\n  c 260,0 40x50\n"},
    {"shrink_text_above_its_min_content",
     box("root", {w(200), h(40)},
         {text("a", "aaaa bbbbb", {shrink(1)}), box("b", {w(150), shrink(1)})}),
     800, 600, "root 0,0 200x40\n  a 0,0 80x40\n  b 80,0 120x40\n"},
    {"automatic_minimum_stops_text_shrinking",
     box("root", {w(100), h(40)},
         {text("a", "aaaaaaaa bb", {shrink(1)}), box("b", {w(100), shrink(1)})}),
     800, 600, "root 0,0 100x40\n  a 0,0 80x40\n  b 80,0 20x40\n"},
    {"scroll_container_has_no_automatic_minimum",
     box("root", {w(100), h(40)},
         {text("a", "aaaaaaaaaa",
               {shrink(1), overflow(fg::Overflow::Hidden, fg::Overflow::Visible)}),
          box("b", {w(100), shrink(1)})}),
     800, 600, "root 0,0 100x40\n  a 0,0 50x40\n  b 50,0 50x40\n"},
    {"items_do_not_shrink_by_default",
     box("root", {w(100), h(20)}, {box("a", {w(80)}), box("b", {w(80)})}), 800, 600,
     "root 0,0 100x20\n  a 0,0 80x20\n  b 80,0 80x20\n"},
    {"wrap_with_gaps_sizes_auto_height",
     box("root", {wrap(), gap(20, 10)},
         {box("a", {w(100), h(50)}), box("b", {w(100), h(50)}), box("c", {w(100), h(50)}),
          box("d", {w(100), h(50)})}),
     300, 600,
     "root 0,0 300x110\n  a 0,0 100x50\n  b 120,0 100x50\n  c 0,60 100x50\n  d 120,60 100x50\n"},
    {"wrap_align_content_center",
     box("root", {w(300), h(200), wrap(), align_content(AlignContent::Center)},
         {box("a", {w(200), h(40)}), box("b", {w(200), h(40)}), box("c", {w(200), h(40)})}),
     800, 600, "root 0,0 300x200\n  a 0,40 200x40\n  b 0,80 200x40\n  c 0,120 200x40\n"},
    {"wrap_align_content_stretch_grows_lines",
     box("root", {w(300), h(200), wrap()},
         {box("a", {w(200), h(40)}), box("b", {w(200), h(40)}), box("c", {w(200), h(40)})}),
     800, 600, "root 0,0 300x200\n  a 0,0 200x40\n  b 0,67 200x40\n  c 0,133 200x40\n"},
    {"wrap_reverse_starts_at_the_bottom",
     box("root",
         {w(200), h(100), wrap(fg::FlexWrap::WrapReverse), align_content(AlignContent::FlexStart)},
         {box("a", {w(150), h(30)}), box("b", {w(150), h(30)})}),
     800, 600, "root 0,0 200x100\n  a 0,70 150x30\n  b 0,40 150x30\n"},
    {"wrapped_stretch_items_take_their_line_height",
     box("root", {w(100), wrap()},
         {box("a", {w(60), h(30)}), box("b", {w(60)}), box("c", {w(30), h(10)})}),
     800, 600, "root 0,0 100x40\n  a 0,0 60x30\n  b 0,30 60x10\n  c 60,30 30x10\n"},
    {"auto_margins_absorb_free_space",
     box("root", {w(400), h(100)},
         {box("a", {w(50), h(20), margin(pt(0), kAuto, pt(0), pt(0))}),
          box("b", {w(50), h(20), margin(pt(0), pt(0), kAuto, pt(0))})}),
     800, 600, "root 0,0 400x100\n  a 0,0 50x20\n  b 350,80 50x20\n"},
    {"auto_margins_centre_on_both_axes",
     box("root", {w(400), h(100)}, {box("a", {w(50), h(50), margin(kAuto, kAuto, kAuto, kAuto)})}),
     800, 600, "root 0,0 400x100\n  a 175,25 50x50\n"},
    {"justify_space_between",
     box("root", {w(350), h(10), justify(AlignContent::SpaceBetween)},
         {box("a", {w(50)}), box("b", {w(50)}), box("c", {w(50)})}),
     800, 600, "root 0,0 350x10\n  a 0,0 50x10\n  b 150,0 50x10\n  c 300,0 50x10\n"},
    {"justify_space_around",
     box("root", {w(350), h(10), justify(AlignContent::SpaceAround)},
         {box("a", {w(50)}), box("b", {w(50)}), box("c", {w(50)})}),
     800, 600, "root 0,0 350x10\n  a 33,0 50x10\n  b 150,0 50x10\n  c 267,0 50x10\n"},
    {"justify_space_evenly",
     box("root", {w(350), h(10), justify(AlignContent::SpaceEvenly)},
         {box("a", {w(50)}), box("b", {w(50)}), box("c", {w(50)})}),
     800, 600, "root 0,0 350x10\n  a 50,0 50x10\n  b 150,0 50x10\n  c 250,0 50x10\n"},
    {"justify_center_and_end",
     box("root", {w(350), h(20), column()},
         {box("r1", {h(10), justify(AlignContent::Center)}, {box("a", {w(50)}), box("b", {w(50)})}),
          box("r2", {h(10), justify(AlignContent::FlexEnd)},
              {box("c", {w(50)}), box("d", {w(50)})})}),
     800, 600,
     "root 0,0 350x20\n  r1 0,0 350x10\n    a 125,0 50x10\n    b 175,0 50x10\n"
     "  r2 0,10 350x10\n    c 250,0 50x10\n    d 300,0 50x10\n"},
    {"align_items_center_end_and_baseline",
     box("root", {w(300), h(100), column()},
         {box("center", {h(60), align_items(AlignItems::Center)},
              {box("a", {w(10), h(20)}), box("b", {w(10), h(60)})}),
          box("end", {h(20), align_items(AlignItems::FlexEnd)}, {box("c", {w(10), h(5)})}),
          box("base", {h(20), align_items(AlignItems::Baseline)},
              {box("d", {w(10), h(5)}), box("e", {w(10), h(15)})})}),
     800, 600,
     "root 0,0 300x100\n  center 0,0 300x60\n    a 0,20 10x20\n    b 10,0 10x60\n"
     "  end 0,60 300x20\n    c 0,15 10x5\n  base 0,80 300x20\n    d 0,10 10x5\n    e 10,0 10x15\n"},
    {"column_with_growing_body",
     box("root", {w(200), h(300), column()},
         {box("header", {h(50)}), box("body", {grow(1)}), box("footer", {h(30)})}),
     800, 600,
     "root 0,0 200x300\n  header 0,0 200x50\n  body 0,50 200x220\n  footer 0,270 200x30\n"},
    {"reverse_directions",
     box("root", {w(300), h(250), column()},
         {box("rr", {h(50), direction(fg::FlexDirection::RowReverse)},
              {box("a", {w(50)}), box("b", {w(100)})}),
          box("rre",
              {h(50), direction(fg::FlexDirection::RowReverse), justify(AlignContent::FlexEnd)},
              {box("c", {w(50)}), box("d", {w(100)})}),
          box("cr", {w(100), h(150), direction(fg::FlexDirection::ColumnReverse)},
              {box("e", {h(50)}), box("f", {h(30)})})}),
     800, 600,
     "root 0,0 300x250\n  rr 0,0 300x50\n    a 250,0 50x50\n    b 150,0 100x50\n"
     "  rre 0,50 300x50\n    c 100,0 50x50\n    d 0,0 100x50\n"
     "  cr 0,100 100x150\n    e 0,100 100x50\n    f 0,70 100x30\n"},
    {"percentages_against_definite_sizes",
     box("root", {w(400), h(200)},
         {box("a", {w(pct(50)), h(pct(25))}),
          box("b", {w(pct(25)), margin(pct(5), pt(0), pt(0), pt(0))},
              {box("c", {w(pct(50)), h(pct(50))})})}),
     800, 600, "root 0,0 400x200\n  a 0,0 200x50\n  b 220,0 100x200\n    c 0,0 50x100\n"},
    {"absolute_children_in_padding_box",
     box("root", {w(400), h(300), border(5), padding(10)},
         {box("a", {absolute(pt(20), kAuto, pt(30), kAuto), w(100), h(50)}),
          box("b", {absolute(kAuto, pt(10), kAuto, pt(10)), w(50), h(50)}),
          box("c", {absolute(pt(0), pt(0), pt(0), kAuto), h(20)}),
          box("d", {absolute(pt(0), pt(0), pt(0), pt(0)), w(100), h(100),
                    margin(kAuto, kAuto, kAuto, kAuto)}),
          box("e",
              {display(fg::Display::Flex), absolute(kAuto, kAuto, kAuto, kAuto), w(10), h(10)}),
          box("f", {absolute(pt(0), kAuto, pt(0), kAuto)},
              {box("g", {w(30), h(10)}), box("h", {w(20), h(15)})})}),
     800, 600,
     "root 0,0 400x300\n  a 25,35 100x50\n  b 335,235 50x50\n  c 5,5 390x20\n  d 150,100 100x100\n"
     "  e 15,15 10x10\n  f 5,5 50x15\n    g 0,0 30x10\n    h 30,0 20x15\n"},
    {"absolute_static_position_follows_alignment",
     box("root", {w(200), h(100), justify(AlignContent::Center), align_items(AlignItems::FlexEnd)},
         {box("a", {absolute(kAuto, kAuto, kAuto, kAuto), w(20), h(10)})}),
     800, 600, "root 0,0 200x100\n  a 90,90 20x10\n"},
    {"aspect_ratio_fills_the_missing_size",
     box("root", {w(300), h(200), align_items(AlignItems::FlexStart)},
         {box("a", {w(100), aspect(2)}), box("b", {h(40), aspect(2)})}),
     800, 600, "root 0,0 300x200\n  a 0,0 100x50\n  b 100,0 80x40\n"},
    {"content_box_sizing_adds_padding_and_border",
     box("root", {w(300), h(100), align_items(AlignItems::FlexStart)},
         {box("a", {w(100), h(50), padding(10), border(5), content_box()})}),
     800, 600, "root 0,0 300x100\n  a 0,0 130x80\n"},
    {"display_none_takes_no_space",
     box("root", {w(300), h(10)},
         {box("a", {w(50)}), box("b", {w(50), display(fg::Display::None)}, {box("x", {w(5)})}),
          box("c", {w(50)})}),
     800, 600, "root 0,0 300x10\n  a 0,0 50x10\n  b 0,0 0x0\n    x 0,0 0x0\n  c 50,0 50x10\n"},
    {"relative_offset_moves_only_the_item",
     box("root", {w(300), h(100), align_items(AlignItems::FlexStart)},
         {box("a", {w(50), h(50), relative(pt(10), kAuto, pt(5), kAuto)}),
          box("b", {w(50), h(50)})}),
     800, 600, "root 0,0 300x100\n  a 10,5 50x50\n  b 50,0 50x50\n"},
    {"rounding_snaps_edges_not_sizes",
     box("root", {w(100), h(30)}, {box("a", {grow(1)}), box("b", {grow(1)}), box("c", {grow(1)})}),
     800, 600, "root 0,0 100x30\n  a 0,0 33x30\n  b 33,0 34x30\n  c 67,0 33x30\n"},
    {"scrollbar_gutter_narrows_the_content_box",
     box("root",
         {w(100), h(100), overflow(fg::Overflow::Visible, fg::Overflow::Scroll), scrollbar(10),
          column()},
         {box("a", {h(20)})}),
     800, 600, "root 0,0 100x100\n  a 0,0 90x20\n"},
    {"text_wraps_to_the_stretched_width",
     box("root", {column()}, {text("a", "aaaa bbbb cccc"), text("b", "aaaa bbbb cccc", {w(100)})}),
     200, 600, "root 0,0 200x60\n  a 0,0 200x20\n  b 0,20 100x40\n"},
    {"shrinking_text_grows_taller",
     box("root", {w(100)}, {text("a", "aaaa bbbb cccc", {shrink(1)})}), 800, 600,
     "root 0,0 100x40\n  a 0,0 100x40\n"},
    {"column_auto_height_sums_items_and_ignores_window_height",
     box("root", {column(), wrap()}, {box("a", {h(400)}), box("b", {h(400)})}), 300, 600,
     "root 0,0 300x800\n  a 0,0 300x400\n  b 0,400 300x400\n"},
    {"flex_basis_zero_with_content_minimum",
     box("root", {w(100), h(20)},
         {text("a", "aaaaaaa", {grow(1), shrink(1), basis(pt(0))}),
          box("b", {grow(1), shrink(1), basis(pt(0))})}),
     800, 600, "root 0,0 100x20\n  a 0,0 70x20\n  b 70,0 30x20\n"},
    {"column_percent_heights_and_clamped_stretch",
     box("root", {w(200), h(200), column()},
         {box("a", {h(pct(50))}), box("b", {grow(1), max_w(pt(150))})}),
     800, 600, "root 0,0 200x200\n  a 0,0 200x100\n  b 0,100 150x100\n"},
    {"percent_basis_and_margins_against_the_width",
     box("root", {w(400), h(100), align_items(AlignItems::FlexStart)},
         {box("a", {basis(pct(50)), h(10)}),
          box("b", {w(50), h(10), margin(pct(5), pt(0), pct(10), pt(0))})}),
     800, 600, "root 0,0 400x100\n  a 0,0 200x10\n  b 220,40 50x10\n"},
    {"slider_row_from_the_widgets",
     box("row",
         {w(pct(100)), h(26), fixture::gap(8, 0), align_items(AlignItems::Center), shrink(1)},
         {box("label", {w(110), shrink(1)}, {text("t1", "param")}),
          box("holder",
              {grow(1), shrink(1), h(pct(100)), justify(AlignContent::Center),
               align_items(AlignItems::Center)},
              {box("track", {w(pct(100)), h(6)})}),
          box("value", {w(48)}, {text("t2", "0.5")})}),
     300, 600,
     "row 0,0 300x26\n  label 0,3 110x20\n    t1 0,0 50x20\n  holder 118,0 126x26\n"
     "    track 0,10 126x6\n  value 252,3 48x20\n    t2 0,0 30x20\n"},
    {"clipped_panel_scrolled_by_a_negative_margin",
     box("panel", {w(240), h(100), column(), overflow(fg::Overflow::Clip, fg::Overflow::Clip)},
         {box("inner", {column(), w(pct(100)), margin(pt(0), pt(0), pt(-30), pt(0))},
              {box("a", {h(40)}), box("b", {h(40)}), box("c", {h(40)})})}),
     800, 600,
     "panel 0,0 240x100\n  inner 0,-30 240x120\n    a 0,0 240x40\n    b 0,40 240x40\n    c 0,80 "
     "240x40\n"},
    {"toast_layer_and_stack",
     box("frame", {w(pct(100)), h(pct(100))},
         {box("view", {w(pct(100)), h(pct(100))}),
          box("layer", {absolute(pt(0), pt(0), pt(0), pt(0)), w(pct(100)), h(pct(100))},
              {box("stack",
                   {absolute(pt(764), kAuto, pt(500), kAuto), w(340), h(140), column(),
                    fixture::gap(0, 8)},
                   {box("card1", {w(pct(100)), h(66)}), box("card2", {w(pct(100)), h(66)})})})}),
     1120, 720,
     "frame 0,0 1120x720\n  view 0,0 1120x720\n  layer 0,0 1120x720\n    stack 764,500 340x140\n"
     "      card1 0,0 340x66\n      card2 0,74 340x66\n"},
    {"min_max_on_the_container",
     box("root", {column(), align_items(AlignItems::FlexStart)},
         {box("a", {min_w(pt(120)), max_h(pt(30))}, {box("x", {w(50), h(50)})}),
          box("b", {max_w(pt(40))}, {box("y", {w(60), h(10)})})}),
     300, 600,
     "root 0,0 300x40\n  a 0,0 120x30\n    x 0,0 50x50\n  b 0,30 40x10\n    y 0,0 60x10\n"},
    {"freeze_max_then_min_violations",
     box("root", {w(pt(500)), h(pt(50))},
         {box("a", {grow(1), basis(pt(0)), max_w(pt(50))}),
          box("b", {grow(1), basis(pt(0)), min_w(pt(250))}), box("c", {grow(1), basis(pt(0))})}),
     800, 600,
     "root 0,0 500x50\n"
     "  a 0,0 50x50\n"
     "  b 50,0 250x50\n"
     "  c 300,0 200x50\n"},
    {"shrink_refreezes_item_whose_basis_exceeds_max",
     box("root", {w(pt(300)), h(pt(50))},
         {box("a", {basis(pt(300)), max_w(pt(100)), shrink(1)}), box("b", {w(pt(200)), shrink(1)}),
          box("c", {w(pt(100)), shrink(1)})}),
     800, 600,
     "root 0,0 300x50\n"
     "  a 0,0 100x50\n"
     "  b 100,0 133x50\n"
     "  c 233,0 67x50\n"},
    {"percent_basis_in_indefinite_column",
     box("root", {column(), align_items(AlignItems::FlexStart)},
         {box("a", {basis(pct(50)), h(pt(30)), w(pt(20))}, {box("x", {w(pt(10)), h(pt(10))})}),
          box("b", {basis(pct(50)), w(pt(20))}, {box("y", {w(pt(10)), h(pt(15))})})}),
     800, 600,
     "root 0,0 800x25\n"
     "  a 0,0 20x10\n"
     "    x 0,0 10x10\n"
     "  b 0,10 20x15\n"
     "    y 0,0 10x15\n"},
    {"wrap_min_height_stretches_lines",
     box("root", {w(pt(300)), align_items(AlignItems::FlexStart)},
         {box("p", {w(pt(100)), min_h(pt(200)), wrap()},
              {box("a", {w(pt(60)), h(pt(30))}), box("b", {w(pt(60))})})}),
     800, 600,
     "root 0,0 300x200\n"
     "  p 0,0 100x200\n"
     "    a 0,0 60x30\n"
     "    b 0,115 60x85\n"},
    {"cross_auto_margin_stops_stretch",
     box("root", {w(pt(300)), h(pt(100))},
         {box("a", {w(pt(50)), margin(pt(0), pt(0), kAuto, pt(0))},
              {box("x", {w(pt(10)), h(pt(10))})}),
          box("b", {w(pt(50)), margin(pt(0), pt(0), kAuto, kAuto)}), box("c", {w(pt(50))})}),
     800, 600,
     "root 0,0 300x100\n"
     "  a 0,90 50x10\n"
     "    x 0,0 10x10\n"
     "  b 50,50 50x0\n"
     "  c 100,0 50x100\n"},
    {"column_reverse_justify_start_and_center",
     box("root", {w(pt(200))},
         {box("p",
              {direction(fg::FlexDirection::ColumnReverse), h(pt(200)), w(pt(100)),
               justify(AlignContent::Start)},
              {box("a", {h(pt(50))}), box("b", {h(pt(60))})}),
          box("q",
              {direction(fg::FlexDirection::ColumnReverse), h(pt(200)), w(pt(100)),
               justify(AlignContent::Center)},
              {box("c", {h(pt(50))}), box("d", {h(pt(60))})})}),
     800, 600,
     "root 0,0 200x200\n"
     "  p 0,0 100x200\n"
     "    a 0,60 100x50\n"
     "    b 0,0 100x60\n"
     "  q 100,0 100x200\n"
     "    c 0,105 100x50\n"
     "    d 0,45 100x60\n"},
    {"absolute_one_inset_and_auto_margins",
     box("root", {w(pt(400)), h(pt(300))},
         {box("a", {absolute(pt(50), kAuto, kAuto, kAuto), w(pt(100)), h(pt(50))}),
          box("b", {absolute(kAuto, pt(20), kAuto, kAuto), w(pt(100)), h(pt(50)),
                    margin(kAuto, kAuto, kAuto, kAuto)}),
          box("c", {absolute(pt(0), pt(0), kAuto, kAuto), w(pt(100)), h(pt(30)),
                    margin(kAuto, kAuto, pt(0), pt(0))}),
          box("d", {absolute(kAuto, kAuto, kAuto, pt(10)), w(pt(20)), h(pt(20))}),
          box("e", {absolute(pt(10), pt(10), kAuto, kAuto), h(pt(10))}),
          box("f", {absolute(pt(0), pt(0), pt(0), pt(0)), w(pt(100)), h(pt(100)),
                    margin(kAuto, kAuto, kAuto, kAuto)}),
          box("g", {absolute(kAuto, kAuto, pt(10), kAuto), w(pct(50)), h(pct(10))})}),
     800, 600,
     "root 0,0 400x300\n"
     "  a 50,0 100x50\n"
     "  b 280,0 100x50\n"
     "  c 150,0 100x30\n"
     "  d 0,270 20x20\n"
     "  e 10,0 380x10\n"
     "  f 150,100 100x100\n"
     "  g 0,10 200x30\n"},
    {"aspect_ratio_with_min_and_max",
     box("root", {w(pt(400)), column(), align_items(AlignItems::FlexStart)},
         {box("a", {w(pt(200)), aspect(2), max_h(pt(50))}),
          box("b", {h(pt(50)), aspect(2), max_w(pt(60))}),
          box("c", {h(pt(30)), aspect(2), min_w(pt(120))}),
          box("d", {aspect(2), w(kAuto), min_w(pt(80))})}),
     800, 600,
     "root 0,0 400x170\n"
     "  a 0,0 200x50\n"
     "  b 0,50 60x50\n"
     "  c 0,100 120x30\n"
     "  d 0,130 80x40\n"},
    {"aspect_ratio_follows_clamped_size",
     box("root", {w(pt(400)), column(), align_items(AlignItems::FlexStart)},
         {box("a", {w(pt(200)), max_w(pt(150)), aspect(2)}),
          box("b", {h(pt(40)), min_h(pt(60)), aspect(0.5)})}),
     800, 600,
     "root 0,0 400x135\n"
     "  a 0,0 150x75\n"
     "  b 0,75 30x60\n"},
    {"overflowing_distribution_reversed",
     box("root", {w(pt(100)), column()},
         {box("p1",
              {w(pt(100)), h(pt(20)), justify(AlignContent::SpaceAround),
               direction(fg::FlexDirection::RowReverse)},
              {box("a", {w(pt(80))}), box("b", {w(pt(80))})}),
          box("p2",
              {w(pt(100)), h(pt(20)), justify(AlignContent::SpaceBetween),
               direction(fg::FlexDirection::RowReverse)},
              {box("c", {w(pt(80))}), box("d", {w(pt(80))})}),
          box("w1",
              {w(pt(100)), h(pt(50)), wrap(fg::FlexWrap::WrapReverse),
               align_content(AlignContent::SpaceAround)},
              {box("n", {w(pt(80)), h(pt(40))}), box("o", {w(pt(80)), h(pt(40))})})}),
     800, 600,
     "root 0,0 100x90\n"
     "  p1 0,0 100x20\n"
     "    a 80,0 80x20\n"
     "    b 0,0 80x20\n"
     "  p2 0,20 100x20\n"
     "    c 20,0 80x20\n"
     "    d -60,0 80x20\n"
     "  w1 0,40 100x50\n"
     "    n 0,40 80x40\n"
     "    o 0,0 80x40\n"},
    {"row_in_flex_start_column_fits_text",
     box("root", {w(pt(300)), column(), align_items(AlignItems::FlexStart)},
         {box("r", {},
              {text("a", "aaaa bbbb cccc dddd", {shrink(1)}),
               text("b", "cc dd ee ff gg hh", {shrink(1)})}),
          box("r2", {wrap()},
              {box("x", {w(pt(200)), h(pt(10))}), box("y", {w(pt(200)), h(pt(10))})})}),
     800, 600,
     "root 0,0 300x60\n"
     "  r 0,0 300x40\n"
     "    a 0,0 158x40\n"
     "    b 158,0 142x40\n"
     "  r2 0,40 300x20\n"
     "    x 0,0 200x10\n"
     "    y 0,10 200x10\n"},
    {"column_item_min_height_from_content",
     box("root", {w(pt(100)), h(pt(50)), column()},
         {box("a", {shrink(1)}, {box("x", {h(pt(40))})}), box("b", {shrink(1), h(pt(40))}),
          box("c", {shrink(1), h(pt(40)), overflow(fg::Overflow::Visible, fg::Overflow::Hidden)})}),
     800, 600,
     "root 0,0 100x50\n"
     "  a 0,0 100x40\n"
     "    x 0,0 0x40\n"
     "  b 0,40 100x5\n"
     "  c 0,45 100x5\n"},
    {"baseline_alignment_of_boxes",
     box("root", {w(pt(300)), h(pt(100)), align_items(AlignItems::Baseline)},
         {box("a", {w(pt(50)), h(pt(30))}),
          box("b", {w(pt(50)), h(pt(50)), margin(pt(0), pt(0), pt(10), pt(0))}),
          box("c", {w(pt(50)), h(pt(20)), align_self(AlignItems::FlexEnd)})}),
     800, 600,
     "root 0,0 300x100\n"
     "  a 0,30 50x30\n"
     "  b 50,10 50x50\n"
     "  c 100,80 50x20\n"},
    {"wrap_reverse_with_align_items_end",
     box("root",
         {w(pt(100)), h(pt(100)), wrap(fg::FlexWrap::WrapReverse), align_items(AlignItems::FlexEnd),
          align_content(AlignContent::FlexStart)},
         {box("a", {w(pt(60)), h(pt(30))}), box("b", {w(pt(60)), h(pt(20))}),
          box("c", {w(pt(30)), h(pt(10))})}),
     800, 600,
     "root 0,0 100x100\n"
     "  a 0,70 60x30\n"
     "  b 0,50 60x20\n"
     "  c 60,50 30x10\n"},
    {"min_width_beats_max_width",
     box("root", {w(pt(300)), h(pt(20))},
         {box("a", {w(pt(50)), min_w(pt(100)), max_w(pt(80))}),
          box("b", {grow(1), max_w(pt(20)), min_w(pt(40))})}),
     800, 600,
     "root 0,0 300x20\n"
     "  a 0,0 100x20\n"
     "  b 100,0 40x20\n"},
    {"percent_inside_content_sized_items",
     box("root", {w(pt(400)), column()},
         {box("a", {},
              {box("x", {h(pct(50)), w(pt(10))}, {box("xx", {w(pt(10)), h(pt(40))})}),
               box("y", {w(pt(10)), h(pct(50))})}),
          box("r", {h(pt(100)), align_items(AlignItems::FlexStart)},
              {box("b", {w(pt(50)), column()},
                   {box("p", {h(pct(50)), w(pt(10))}), box("q", {h(pt(40)), w(pt(10))})}),
               box("c", {w(pt(50)), column()},
                   {box("p2", {h(pct(50)), w(pt(10))}), box("q2", {h(pt(40)), w(pt(10))})})}),
          box("d", {h(pt(60))}, {box("z", {h(pct(50)), w(pt(10))})}),
          box("e", {wrap(), gap(pct(5), pct(10)), w(pt(100))},
              {box("e1", {w(pt(60)), h(pt(10))}), box("e2", {w(pt(60)), h(pt(10))})}),
          box("f", {column(), align_items(AlignItems::FlexStart)},
              {box("fb", {display(fg::Display::Block), w(pt(50))},
                   {box("fx", {h(pct(50))}, {box("fy", {h(pt(30)), w(pt(5))})})})})}),
     800, 600,
     "root 0,0 400x250\n"
     "  a 0,0 400x40\n"
     "    x 0,0 10x40\n"
     "      xx 0,0 10x40\n"
     "    y 10,0 10x0\n"
     "  r 0,40 400x100\n"
     "    b 0,0 50x40\n"
     "      p 0,0 10x0\n"
     "      q 0,0 10x40\n"
     "    c 50,0 50x40\n"
     "      p2 0,0 10x0\n"
     "      q2 0,0 10x40\n"
     "  d 0,140 400x60\n"
     "    z 0,0 10x30\n"
     "  e 0,200 100x20\n"
     "    e1 0,0 60x10\n"
     "    e2 0,10 60x10\n"
     "  f 0,220 400x30\n"
     "    fb 0,0 50x30\n"
     "      fx 0,0 50x30\n"
     "        fy 0,0 5x30\n"},
    {"percent_inside_flexed_items_of_definite_column",
     box("root", {w(pt(400)), h(pt(300)), column()},
         {box("a", {grow(1)}, {box("x", {h(pct(50)), w(pt(10))})}),
          box("b", {h(pt(100))}, {box("y", {h(pct(50)), w(pt(10))})})}),
     800, 600,
     "root 0,0 400x300\n"
     "  a 0,0 400x200\n"
     "    x 0,0 10x100\n"
     "  b 0,200 400x100\n"
     "    y 0,0 10x50\n"},
    {"aspect_both_auto_with_max",
     box("root", {w(pt(400)), column()},
         {box("a", {aspect(2), max_h(pt(50))}), box("b", {aspect(2), max_w(pt(100))}),
          box("c", {aspect(2), min_h(pt(250))})}),
     800, 600,
     "root 0,0 400x350\n"
     "  a 0,0 400x50\n"
     "  b 0,50 100x50\n"
     "  c 0,100 400x250\n"},
    {"aspect_both_auto_in_row",
     box("root", {w(pt(400)), align_items(AlignItems::FlexStart)},
         {box("a", {aspect(2), max_h(pt(50)), w(kAuto)}), box("b", {aspect(2), min_h(pt(30))})}),
     800, 600,
     "root 0,0 400x30\n"
     "  a 0,0 0x0\n"
     "  b 0,0 60x30\n"},
    {"stretched_and_grown_text_heights",
     box("root", {w(pt(300))},
         {box("col", {column(), w(pt(100))},
              {text("t", "aaaa bbbb cccc dddd", {}), box("x", {h(pt(10))})}),
          box("row", {grow(1)},
              {text("u", "aa bb cc dd ee ff gg hh ii jj kk ll", {grow(1), basis(pt(0)), shrink(1)}),
               box("y", {w(pt(50)), h(pt(10))})})}),
     800, 600,
     "root 0,0 300x50\n"
     "  col 0,0 100x50\n"
     "    t 0,0 100x40\n"
     "    x 0,40 100x10\n"
     "  row 100,0 400x50\n"
     "    u 0,0 350x50\n"
     "    y 350,0 50x10\n"},
    {"column_item_keeps_its_text_height",
     box("root", {w(pt(200)), h(pt(100)), column()},
         {box("a", {shrink(1), basis(pt(0)), grow(1)},
              {text("t", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", {})}),
          box("b", {h(pt(80)), shrink(1)})}),
     800, 600,
     "root 0,0 200x100\n"
     "  a 0,0 200x20\n"
     "    t 0,0 440x20\n"
     "  b 0,20 200x80\n"},
    {"absolute_static_position_in_column_reverse",
     box("root",
         {w(pt(200)), h(pt(200)), direction(fg::FlexDirection::ColumnReverse),
          align_items(AlignItems::Center)},
         {box("a", {h(pt(50)), w(pt(50))}),
          box("x", {absolute(kAuto, kAuto, kAuto, kAuto), w(pt(20)), h(pt(20))}),
          box("y",
              {absolute(kAuto, pct(10), kAuto, kAuto), w(pct(25)), h(kAuto),
               margin(pt(0), pt(0), pt(10), pt(10))},
              {box("yy", {h(pt(15))})})}),
     800, 600,
     "root 0,0 200x200\n"
     "  a 75,150 50x50\n"
     "  x 90,180 20x20\n"
     "  y 130,175 50x15\n"
     "    yy 0,0 0x15\n"},
    {"wrapped_lines_grow_separately",
     box("root", {w(pt(250)), wrap()},
         {box("a", {w(pt(100)), h(pt(10)), grow(1)}), box("b", {w(pt(100)), h(pt(10)), grow(3)}),
          box("c", {w(pt(100)), h(pt(10)), max_w(pt(120)), grow(1)}),
          box("d", {w(pt(60)), h(pt(10)), grow(1)})}),
     800, 600,
     "root 0,0 250x20\n"
     "  a 0,0 113x10\n"
     "  b 113,0 137x10\n"
     "  c 0,10 120x10\n"
     "  d 120,10 130x10\n"},
    {"block_auto_margins_and_percent_padding",
     box("root", {w(pt(300))},
         {box("blk", {display(fg::Display::Block), padding(pct(10), pt(0), pt(0), pt(0))},
              {box("a", {w(pt(100)), h(pt(10)), margin(kAuto, kAuto, pt(0), pt(0))}),
               box("b", {w(pct(50)), h(pt(10)), margin(kAuto, pt(0), pt(0), pt(0))}),
               text("c", "aa bb", {})})}),
     800, 600,
     "root 0,0 300x40\n"
     "  blk 0,0 130x40\n"
     "    a 30,0 100x10\n"
     "    b 80,10 50x10\n"
     "    c 30,20 100x20\n"},
    {"wrapped_text_fills_the_space_it_wraps_in",
     box("root", {w(pt(200)), column(), align_items(AlignItems::FlexStart)},
         {text("a", "aaaa bbbb cccc dddd eeee", {}), text("b", "xx yy", {})}),
     800, 600,
     "root 0,0 200x60\n"
     "  a 0,0 200x40\n"
     "  b 0,40 50x20\n"},
    {"column_wrapped_by_max_height_is_as_long_as_its_longest_line",
     box("root", {w(pt(300)), column(), align_items(AlignItems::FlexStart)},
         {box("p", {column(), wrap(), max_h(pt(100))},
              {box("a", {w(pt(50)), h(pt(40))}), box("b", {w(pt(60)), h(pt(40))}),
               box("c", {w(pt(70)), h(pt(40))})}),
          box("q", {column(), wrap()},
              {box("d", {w(pt(50)), h(pt(40))}), box("e", {w(pt(60)), h(pt(40))})})}),
     800, 600,
     "root 0,0 300x160\n"
     "  p 0,0 130x80\n"
     "    a 0,0 50x40\n"
     "    b 0,40 60x40\n"
     "    c 60,0 70x40\n"
     "  q 0,80 60x80\n"
     "    d 0,0 50x40\n"
     "    e 0,40 60x40\n"},
    {"shrink_to_fit_row_sums_max_content_of_growing_items",
     box("root", {w(pt(800)), h(pt(200))},
         {box("p", {absolute(pt(0), kAuto, pt(0), kAuto)},
              {text("a", "aaaa bbbb", {grow(1), basis(pt(0))}),
               text("b", "cc", {grow(2), basis(pt(0))}), box("c", {w(pt(30)), h(pt(10))})}),
          box("q", {absolute(pt(0), kAuto, pt(100), kAuto)},
              {text("d", "aaaa bbbb", {grow(1)}), text("e", "cc", {grow(1), basis(pt(100))})})}),
     800, 600,
     "root 0,0 800x200\n"
     "  p 0,0 140x40\n"
     "    a 0,0 40x40\n"
     "    b 40,0 70x40\n"
     "    c 110,0 30x10\n"
     "  q 0,100 190x20\n"
     "    d 0,0 90x20\n"
     "    e 90,0 100x20\n"},
    {"stretch_clamped_by_cross_min_and_max",
     box("root", {w(pt(300)), h(pt(100))},
         {box("a", {w(pt(50)), max_h(pt(60))}), box("b", {w(pt(50)), min_h(pt(150))}),
          box("c", {w(pt(50)), margin(pt(0), pt(0), pt(10), pct(5))})}),
     800, 600,
     "root 0,0 300x100\n"
     "  a 0,0 50x60\n"
     "  b 50,0 50x150\n"
     "  c 100,10 50x75\n"},
    {"basis_over_size_and_minimums",
     box("root", {w(pt(400)), h(pt(20))},
         {box("a", {w(pt(50)), basis(pt(100))}),
          box("b", {basis(kAuto), w(pt(80)), min_w(pt(120))}),
          box("c", {basis(pt(10)), min_w(pt(30))})}),
     800, 600,
     "root 0,0 400x20\n"
     "  a 0,0 100x20\n"
     "  b 100,0 120x20\n"
     "  c 220,0 30x20\n"},
    {"absolute_boxes_shrink_to_fit",
     box("root", {w(pt(300)), h(pt(300))},
         {text("a", "aaaa bbbb cccc dddd eeee ffff gggg hhhh",
               {absolute(pt(100), kAuto, pt(0), kAuto)}),
          text("b", "aaaa bbbb cccc", {absolute(kAuto, pt(0), pt(50), kAuto), max_w(pt(60))}),
          box("c",
              {absolute(pt(0), kAuto, kAuto, pt(0)), column(), padding(pt(5), pt(5), pt(5), pt(5))},
              {text("c1", "xx yy zz", {}), box("c2", {w(pt(50)), h(pt(10))})}),
          box("d", {absolute(pt(10), pt(10), pt(100), kAuto), max_w(pt(100)),
                    margin(pt(0), kAuto, pt(0), pt(0)), h(pt(10))}),
          box("e", {absolute(pt(10), pt(10), pt(130), kAuto), max_w(pt(100)),
                    margin(kAuto, kAuto, pt(0), pt(0)), h(pt(10))})}),
     800, 600,
     "root 0,0 300x300\n"
     "  a 100,0 200x40\n"
     "  b 240,50 60x60\n"
     "  c 0,260 90x40\n"
     "    c1 5,5 80x20\n"
     "    c2 5,25 50x10\n"
     "  d 10,100 100x10\n"
     "  e 100,130 100x10\n"},
};

// Parameterized fixture with no state of its own; each Case in kCases runs the test below once.
class FlexLayout : public ::testing::TestWithParam<Case> {};

// Each run builds, lays out and dumps a fresh tree, so nothing carries over between cases.
TEST_P(FlexLayout, MatchesBrowserBoxes) {
  // c.width and c.height limit the space, not the root's size. In
  // column_auto_height_sums_items_and_ignores_window_height the root ends 800 tall in 600 px of
  // height, because its auto height sums the two 400 px items.
  const Case& c = GetParam();
  // In slider_row_from_the_widgets, holder grows into 300 - 110 - 48 - 2 * 8 = 126 px, which puts
  // it at x=118 and value at x=252. label is 20 px tall from its text and is centred at y=3 in the
  // 26 px row.
  auto b = build(c.tree);
  // Text leaves are sized through Built::measure here. In automatic_minimum_stops_text_shrinking,
  // "aaaaaaaa bb" has a max-content width of 110 and a min-content width of 80 (its longest word).
  // The first shrink pass leaves it near 52.4, the automatic minimum freezes it at 80, and b gets
  // the remaining 20.
  b->compute(c.width, c.height);
  // Expected strings hold rounded values. In rounding_snaps_edges_not_sizes the edges 0, 33.33,
  // 66.67 and 100 round to 0, 33, 67 and 100, so the widths come out 33, 34 and 33, not three
  // equal sizes.
  EXPECT_EQ(dump(*b), c.expected);
}

// Test names come from Case::name, so every name in kCases must be unique and use only letters,
// digits and underscores, as gtest requires for parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, FlexLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
