#include "tavok_icons/icon_view.h"

#include <platform/vector/dump.h>
#include <tavok_text/typesetter.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tavok_icons {
namespace {

using Msg = std::variant<int, std::string>;

TEST(IconView, PaintsTheIconIntoItsBox) {
  const Color color = Color::rgba8(200, 40, 40);
  const auto view = icon_view<Msg>(Icon::Warning, color, 1.8f);
  const tavok_compositor::ViewNode& node = view.node();
  ASSERT_TRUE(node.painter);
  EXPECT_TRUE(node.children.empty());
  EXPECT_FALSE(node.text);
  EXPECT_FALSE(node.on_click.has_value());
  EXPECT_FALSE(node.rare);
  EXPECT_EQ(node.style.size.width, tavok_compositor::Style{}.size.width);

  tavok_text::Typesetter typesetter;
  platform::vector::Scene painted, direct;
  (*node.painter)(painted, typesetter, {4, 6, 40, 20});
  paint_icon(direct, {4, 6, 40, 20}, Icon::Warning, color, 1.8f);
  EXPECT_FALSE(painted.empty());
  EXPECT_EQ(platform::vector::dump(painted), platform::vector::dump(direct));
  // Stroked, never filled: round joins and caps, miter 4, the width in grid units scaled.
  const std::string text = platform::vector::dump(painted);
  EXPECT_EQ(text.rfind("stroke w=1.8 join=round caps=round/round miter=4", 0), 0u) << text;
  EXPECT_EQ(text.find("fill"), std::string::npos);
}

} // namespace
} // namespace tavok_icons
