/*
 * Checks the icon paths' geometry: a signature of open and closed subpaths for every icon, bounds
 * on the 24-unit grid, exact points of named shapes, the clock's hands and the icon names. Helpers
 * turn a path into a subpath string or a flat list of its points.
 */
#include "tavok_icons/icon.h"
#include "tavok_icons/shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace tavok_icons {
namespace {

using platform::geom::BezPath;
using platform::geom::PathVerb;
using platform::geom::Point;

// Each MoveTo adds 'o' and a ClosePath turns the latest one into 'Z'; a ClosePath before any
// MoveTo is ignored. A rectangle followed by a chain gives "Zo".
std::string subpaths(const BezPath& p) {
  std::string out;
  for (const auto& el : p.elements()) {
    if (el.verb == PathVerb::MoveTo)
      out += 'o';
    else if (el.verb == PathVerb::ClosePath && !out.empty())
      out.back() = 'Z';
  }
  return out;
}

// Collects each element's points in order, whatever its verb.
std::vector<Point> points(const BezPath& p) {
  std::vector<Point> out;
  for (const auto& el : p.elements())
    for (int i = 0; i < el.point_count(); ++i)
      out.push_back(el.p[i]);
  return out;
}

void expect_point(Point got, Point want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// One word per icon, name:subpaths, where each subpath is 'Z' when it ends closed and 'o'
// when it is left open.
TEST(IconShapes, SubpathsAndClosing) {
  std::string dump;
  for (Icon icon : all_icons()) {
    const auto i = static_cast<int>(icon);
    // Six words per line in enum order, so the 120 icons fill 20 lines; reordering icons or
    // changing a shape's subpaths changes the dump.
    dump += std::string(name(icon)) + ":" + subpaths(path(icon)) + (i % 6 == 5 ? "\n" : " ");
  }
  // clang-format off
  const std::string expected =
      "file:Zo folder:Z folder_open:oo save:ZoZ open:Zoo plus:oo\n"
      "minus:o x:oo check:o edit:Zo trash:ooooo chevron_up:o\n"
      "chevron_down:o chevron_left:o chevron_right:o home:ooo search:oo info:ooo\n"
      "warning:Zoo error:ooo bell:Zoo settings:Zo more:ooo play:Z\n"
      "pause:oo stop:Z skip_back:oZ skip_forward:Zo rewind:ZZ fast_forward:ZZ\n"
      "volume:Zoo volume_mute:Zoo repeat:oooo shuffle:oooo record:o equalizer:oooooo\n"
      "camera:Zo gauge:oo image:Zoo music:ooo film:Zoooooooo archive:Zoo\n"
      "code:ooo file_text:Zoooo link:oo font:oooo grid:ZZZZ rows:ooo\n"
      "table:Zoo columns:ZZ globe:ooooo mountain:Zo leaf:Zo user:oo\n"
      "droplet:Z clock:ooo power:oo mail:Zo keyboard:Zooooo palette:ooooo\n"
      "lock:Zo key:ooo monitor:Zoo sparkle:Z mic:Zooo mouse:Zo\n"
      "cloud:Z moon:Z refresh:oo puzzle:Z copy:oZ move:oooooo\n"
      "eyedropper:ZZ marquee:oooooooo bucket:ZoZ brush:ooZ eraser:Zoo gradient:Zooo\n"
      "wand:ooooo lasso:Zo polygon:Z type:ooo stamp:oZoo bandage:Zoo\n"
      "pen:Zo layers:Zoo select_all:ooooooooo expand:Zoooooooo contract:Zoooooooo scissors:oooo\n"
      "paste:oZ duplicate:oZoo crop:oo trim:Zoooo mask:Zo invert:ooooo\n"
      "mirror:oooZZ mirror_v:oooZZ square:Z circle:Z rounded_square:Z star:Z\n"
      "hexagon:Z line:oZZ flatten:ooooo rotate_cw:oo rotate_ccw:oo shadow:ZZ\n"
      "brightness:ooooooooo contrast:Zooo color_wheel:oooo blur:oooo levels:oooooo curve:Zo\n"
      "segment:Zoooo heart:Z upscale:Zoo list_prev:oZooo list_next:oooZo eye:Zo\n";
  // clang-format on
  EXPECT_EQ(dump, expected);
}

TEST(IconShapes, StayOnTheGrid) {
  int outside_margin = 0;
  for (Icon icon : all_icons()) {
    const BezPath p = path(icon);
    ASSERT_FALSE(p.empty()) << name(icon);
    EXPECT_EQ(p.elements().front().verb, PathVerb::MoveTo) << name(icon);
    bool beyond = false;
    for (Point q : points(p)) {
      // Every point, control points included, must fall in [1.8, 23] with a 1e-9 slack.
      EXPECT_TRUE(q.x >= 1.8 - 1e-9 && q.x <= 23 + 1e-9) << name(icon) << " x " << q.x;
      EXPECT_TRUE(q.y >= 1.8 - 1e-9 && q.y <= 23 + 1e-9) << name(icon) << " y " << q.y;
      // Flags the icon once if any of its points leaves [2, 22].
      beyond |= q.x < 2 || q.x > 22 || q.y < 2 || q.y > 22;
    }
    outside_margin += beyond;
  }
  // Most shapes keep within 2 to 22; only a few reach further.
  EXPECT_LE(outside_margin, 6);
}

TEST(IconShapes, NamedGeometry) {
  const auto left = points(path(Icon::ChevronLeft));
  ASSERT_EQ(left.size(), 3u);
  expect_point(left[0], {14, 18}, "chevron_left");
  expect_point(left[1], {8, 12}, "chevron_left");
  expect_point(left[2], {14, 6}, "chevron_left");
  const auto down = points(path(Icon::ChevronDown));
  expect_point(down[0], {18, 10}, "chevron_down");
  expect_point(down[1], {12, 16}, "chevron_down");
  expect_point(down[2], {6, 10}, "chevron_down");
  const auto right = points(path(Icon::ChevronRight));
  expect_point(right[0], {10, 6}, "chevron_right");
  expect_point(right[2], {10, 18}, "chevron_right");

  const BezPath record = path(Icon::Record);
  // 21 elements and no ClosePath: an open ring that starts exactly at (17, 12) and ends there only
  // within tolerance.
  ASSERT_EQ(record.size(), 21u);
  EXPECT_EQ(record.elements().front().p[0], (Point{17, 12}));
  expect_point(record.elements().back().p[0], {17, 12}, "record");
  for (const auto& el : record.elements())
    EXPECT_NE(el.verb, PathVerb::ClosePath);

  const auto power = points(path(Icon::Power));
  // 29 arc points plus the 2 of the stem; power[28], the arc's end, mirrors power[0] about x = 12,
  // since 24 - 15.659 = 8.341.
  ASSERT_EQ(power.size(), 29u + 2u);
  expect_point(power[0], {15.659, 7.032}, "power start");
  expect_point(power[28], {8.341, 7.032}, "power end");

  const auto gear = points(path(Icon::Settings));
  expect_point(gear[0], {21.5, 12}, "settings");
  // The first point sits at radius 9.5, and the second at radius 6.5, π/8 further round.
  expect_point(gear[1], {12 + 6.5 * std::cos(M_PI / 8), 12 + 6.5 * std::sin(M_PI / 8)}, "settings");

  const auto refresh = points(path(Icon::Refresh));
  // 25 arc points plus 3 for the arrowhead: index 26, the arrowhead's middle, equals index 24, the
  // arc's last point.
  ASSERT_EQ(refresh.size(), 25u + 3u);
  expect_point(refresh[26], refresh[24], "refresh arrowhead on the arc's end");

  const struct {
    Icon icon;
    double width, height;
  } boxes[] = {{Icon::Square, 17, 12},
               {Icon::Circle, 17, 13},
               {Icon::RoundedSquare, 16, 16},
               {Icon::Lasso, 18, 16.5}};
  for (const auto& b : boxes) {
    // control_box spans control points too: the lasso's ellipse runs x 3 to 21 and y 4 to 17, and
    // its tail reaches y 20.5, giving 18 by 16.5.
    const auto box = path(b.icon).control_box();
    EXPECT_NEAR(box.width(), b.width, 1e-9) << name(b.icon);
    EXPECT_NEAR(box.height(), b.height, 1e-9) << name(b.icon);
  }
  EXPECT_EQ(points(path(Icon::RoundedSquare))[0], (Point{8, 4}));
  // 75 = 29 + 13 + 11 + 11 + 11, for five open circles of 28, 12, 10, 10 and 10 segments.
  EXPECT_EQ(path(Icon::Palette).size(), 75u);

  // Mirror pairs.
  const auto cw = points(path(Icon::RotateCw));
  const auto ccw = points(path(Icon::RotateCcw));
  ASSERT_EQ(cw.size(), ccw.size());
  // Mirrored about x = 12, point for point and in the same order.
  for (std::size_t i = 0; i < cw.size(); ++i)
    expect_point(ccw[i], {24 - cw[i].x, cw[i].y}, "rotate_ccw");
}

TEST(IconShapes, ClockAt) {
  auto hands = [](std::uint8_t h, std::uint8_t m) {
    const auto p = points(path_clock_at(h, m));
    // Each hand is a two-point chain from the centre, so the last point is the minute tip and the
    // third from last is the hour tip.
    return std::pair{p[p.size() - 3], p[p.size() - 1]};
  };
  const auto [hour3, minute0] = hands(3, 0);
  expect_point(hour3, {16.4, 12}, "3:00 hour");
  expect_point(minute0, {12, 5.8}, "3:00 minute");
  // 15 h wraps to 3 h.
  EXPECT_EQ(path_clock_at(15, 30), path_clock_at(3, 30));
  // 0 h 75 min shows 00:15, the hour hand a quarter hour along.
  EXPECT_EQ(path_clock_at(0, 75), path_clock_at(0, 15));
  const auto [hour, minute] = hands(0, 75);
  const double a = 0.25 * 2 * M_PI / 12;
  expect_point(hour, {12 + 4.4 * std::sin(a), 12 - 4.4 * std::cos(a)}, "00:15 hour");
  // 15 minutes is a quarter turn, which puts the minute tip 6.2 right of the centre.
  expect_point(minute, {18.2, 12}, "00:15 minute");
  // The face is the clock icon's.
  const auto face = path_clock_at(1, 2);
  const auto clock = path(Icon::Clock);
  // The face is a move plus 28 lines, so it fills the first 29 elements.
  for (std::size_t i = 0; i < 29; ++i)
    EXPECT_EQ(face.elements()[i], clock.elements()[i]);
}

TEST(IconNames, StableAndUnique) {
  EXPECT_EQ(name(Icon::File), "file");
  // Icon values start at 0 with file and end at 119 with eye.
  EXPECT_EQ(name(static_cast<Icon>(0)), "file");
  EXPECT_EQ(name(static_cast<Icon>(119)), "eye");
  EXPECT_EQ(name(Icon::FolderOpen), "folder_open");
  EXPECT_EQ(name(Icon::MirrorV), "mirror_v");
  EXPECT_EQ(name(Icon::ColorWheel), "color_wheel");
  std::set<std::string_view> seen;
  for (Icon icon : all_icons()) {
    const auto n = name(icon);
    EXPECT_FALSE(n.empty());
    // insert reports false for a duplicate name.
    EXPECT_TRUE(seen.insert(n).second) << n;
    for (char c : n)
      EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << n;
  }
}

} // namespace
} // namespace tavok_icons
