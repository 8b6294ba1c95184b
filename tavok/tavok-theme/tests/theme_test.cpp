/*
 * Tests for the built-in themes and the motion curves. Two palette sheets pin every slot of every
 * theme to 8-bit hex. Further tests cover lookup by name, cycling through the main themes, the
 * default theme and the derived sunken colour. They also cover which themes share accent and focus
 * border, and the easing curves at and beyond their ends. The sheets are built by walking
 * slot_names, so any slot added there shows up as an extra line in both sheets until its values
 * are listed.
 */
#include "tavok_theme/motion.h"
#include "tavok_theme/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace tavok_theme {
namespace {

std::string hex(const Color& c) {
  // lround rounds to the nearest byte, so a channel stored as byte / 255 prints back as that byte.
  auto byte = [](float x) { return static_cast<int>(std::lround(x * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  std::string out = buf;
  // Alpha is printed only when it is not exactly 1, as "/eb" for macOS's 235/255 panel.
  if (c.a != 1.0f) {
    std::snprintf(buf, sizeof buf, "/%02x", byte(c.a));
    out += buf;
  }
  return out;
}

// One line per slot, one column per theme, as a palette sheet reads.
std::vector<std::string> sheet(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  // Each slot carries its key and a pointer to the Theme member it reads; .* picks that member
  // from each theme.
  for (const SlotName& slot : slot_names()) {
    std::string line(slot.key);
    for (const auto& name : names) {
      const auto theme = Theme::by_name(name);
      // An unknown name prints "?" rather than failing, so a misspelt theme shows up in the diff
      // of the sheet.
      line += " " + (theme ? hex((*theme).*slot.member) : std::string("?"));
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(Theme, MainThemesSheet) {
  const std::vector<std::string> expected{
      "bg_app #0d0e0f #fffdf7 #141311 #0e1016 #f4f6fa #081216 #160e0e",
      "bg_panel #17181b #f0f4fb #1e1c1a #161a24 #e8ecf2 #0e1c22 #221616",
      "bg_panel_alt #141116 #f0e4f5 #191816 #12161e #e0e6f0 #0c181e #1c1212",
      "bg_input #0a0b0c #ffffff #181715 #10141c #ffffff #0a161c #1c1212",
      "bg_input_focus #121417 #f7faff #201e1c #141a26 #fafcff #0e1e26 #241816",
      "bg_button #152f23 #b7edd4 #2a2825 #242a38 #dce2ec #142c34 #36221c",
      "bg_button_hover #1c4431 #93dbba #383531 #364056 #c8d2e2 #1e424e #4e3226",
      "bg_selected #1d5dcc #99beff #1a4a40 #3a4e80 #a0b4dc #1e5a64 #784026",
      "bg_row_hover #372e08 #fceca9 #282623 #242c3c #d6deec #142e38 #38241c",
      "fg_text #f5f2e9 #17191c #e8e6e0 #d6dee8 #18202d #d6e8e8 #eedcc8",
      "fg_muted #9ca2ad #575c66 #a09a90 #8c98aa #566274 #82a8a8 #ae8e78",
      "fg_placeholder #676c75 #858c99 #706b63 #5f697a #8c96a8 #5a7878 #786050",
      "fg_destructive #ff5257 #c70a10 #e87461 #dc6e6e #a83030 #dc6e6e #dc6464",
      "border #423647 #c8b2d1 #36332f #2e3646 #bec7d6 #26464e #462e24",
      "border_focus #337eff #0a53d1 #2bd9a6 #6e8cdc #305cc4 #50c8c8 #e88c46",
      "accent #337eff #0a53d1 #2bd9a6 #6e8cdc #305cc4 #50c8c8 #e88c46",
  };
  EXPECT_EQ(sheet({"Zozuda", "Zozuda Light", "Orvel", "Dark", "Light", "Aurora", "Sunset"}),
            expected);

  // Theme::all yields exactly these seven main themes, in cycling order; the further themes are
  // reached only by name.
  std::vector<std::string> names;
  for (const Theme& t : Theme::all())
    names.emplace_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zozuda", "Zozuda Light", "Orvel", "Dark", "Light",
                                             "Aurora", "Sunset"}));
}

TEST(Theme, FurtherThemesSheet) {
  const std::vector<std::string> expected{
      "bg_app #ffffff #ecf0f9 #f6f6f8 #eff0f1 #008080 #2d465a",
      "bg_panel #ffffff #d6dff7 #ececf0 #fcfcfc #c0c0c0 #aeb2c3",
      "bg_panel_alt #f6f6f6 #3c64be #f2f2f5/eb #31363b #000080 #788296",
      "bg_input #ffffff #ffffff #ffffff #ffffff #ffffff #dcdee6",
      "bg_input_focus #f8f8f8 #f8faff #fcfcff #f8fcfe #ffffff #ebedf4",
      "bg_button #eeeeee #dee6f6 #e4e4e9 #e0e2e4 #c0c0c0 #a0a6b9",
      "bg_button_hover #e0e0e0 #c6d6f4 #d6d6dd #d0d3d6 #d0d0d0 #b0b6c8",
      "bg_selected #dcdcdc #316ac5 #0a84ff #3daee9 #000080 #5a8282",
      "bg_row_hover #f0f0f0 #d6e2f8 #e8eaf0 #e3e5e7 #c8c8c8 #a8aec0",
      "fg_text #000000 #141e32 #1c1c20 #232629 #000000 #141820",
      "fg_muted #5a5a5a #4e5c78 #6e6e78 #63686d #404040 #404854",
      "fg_placeholder #8c8c8c #828ea8 #a0a0aa #969ba0 #707070 #646c78",
      "fg_destructive #000000 #b02020 #d73a32 #da4453 #800000 #8c2828",
      "border #000000 #7a98ce #d0d0d7 #bcc0c4 #808080 #6c7486",
      "border_focus #000000 #316ac5 #0a84ff #3daee9 #000080 #408484",
      "accent #000000 #245edc #0a84ff #3daee9 #000080 #408484",
  };
  // The further themes are found by by_name even though Theme::all leaves them out.
  EXPECT_EQ(sheet({"Print", "WinXP", "macOS", "Breeze", "Win3.1", "CDE"}), expected);
  // Stored as byte / 255 exactly.
  EXPECT_EQ(Theme::by_name("macOS")->bg_panel_alt.a, 235.0f / 255.0f);
}

TEST(Theme, LookupAndCycling) {
  const struct {
    const char* name;
    const char* found;      // by_name, "" for none
    const char* next_after; // next_after
  } cases[] = {
      {"Orvel", "Orvel", "Dark"},
      {"CDE", "CDE", "Zozuda"},
      {"orvel", "", "Zozuda"},
      {" Dark", "", "Zozuda"},
      {"Sunset", "Sunset", "Zozuda"},
      {"Zozuda", "Zozuda", "Zozuda Light"},
      {"Win3.1", "Win3.1", "Zozuda"},
      {"Print", "Print", "Zozuda"},
      {"", "", "Zozuda"},
  };
  // by_name matches exactly, with case and spaces counting. next_after steps through the main
  // themes in order. After the last main theme, any further theme, an unknown name or the empty
  // string, it gives the first, Zozuda.
  for (const auto& c : cases) {
    const auto found = Theme::by_name(c.name);
    EXPECT_EQ(found ? std::string(found->name) : std::string(), c.found) << c.name;
    EXPECT_EQ(Theme::next_after(c.name).name, c.next_after) << c.name;
  }
  // The default theme is Dark, the fourth entry of Theme::all.
  EXPECT_EQ(Theme::default_theme(), *Theme::by_name("Dark"));
  EXPECT_EQ(Theme::default_theme(), Theme::all()[3]);
}

TEST(Theme, Sunken) {
  const struct {
    const char* theme;
    const char* sunken;
  } cases[] = {
      {"Dark", "#07080b"},   // halved
      {"Zozuda", "#070708"}, // 6.5 + 0.5 truncates to 7, 7.5 + 0.5 to 8
      {"Light", "#e3e5e9"},  // luma about 0.96: 7 % darker
      {"Win3.1", "#004040"}, // luma about 0.395: halved
  };
  // sunken derives from bg_app: Dark's #0e1016 halves to #07080b, and Light's #f4f6fa gives 244 ×
  // 0.93 ≈ 226.9, printed as e3.
  for (const auto& c : cases)
    EXPECT_EQ(hex(Theme::by_name(c.theme)->sunken()), c.sunken) << c.theme;
}

TEST(Theme, AccentEqualsFocusBorderExceptWinXp) {
  for (const char* name : {"Zozuda", "Zozuda Light", "Orvel", "Dark", "Light", "Aurora", "Sunset",
                           "Print", "WinXP", "macOS", "Breeze", "Win3.1", "CDE"}) {
    const Theme t = *Theme::by_name(name);
    // Only WinXP has an accent (#245edc) that differs from its focus border (#316ac5).
    EXPECT_EQ(t.accent == t.border_focus, std::string(name) != "WinXP") << name;
  }
}

TEST(Motion, Easing) {
  const struct {
    float t, cubic, lin;
  } cases[] = {
      {0.5f, 0.875f, 0.5f}, {-1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f},
      {0.0f, 0.0f, 0.0f},   {1.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    // At t = 0.5 ease_out_cubic gives 1 - (1 - 0.5)³ = 0.875. Both curves clamp t below 0 to 0 and
    // t above 1 to 1.
    EXPECT_FLOAT_EQ(motion::ease_out_cubic(c.t), c.cubic) << c.t;
    EXPECT_FLOAT_EQ(motion::linear(c.t), c.lin) << c.t;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN is not clamped: both curves pass it through.
  EXPECT_TRUE(std::isnan(motion::ease_out_cubic(nan)));
  EXPECT_TRUE(std::isnan(motion::linear(nan)));
}

} // namespace
} // namespace tavok_theme
