#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "tavok_text/draw.h"
#include "tavok_text/fonts.h"
#include "tavok_text/typesetter.h"

using namespace tavok_text;

namespace {

Layout plain(Typesetter& ts, std::string_view text, float size = 20,
             std::optional<float> max_width = std::nullopt, std::uint8_t align = 0) {
  return ts.layout(text, size, max_width, align, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
}

bool uses_embedded(const GlyphRunInfo& run, std::size_t font) {
  auto bytes = embedded_fonts()[font].bytes;
  return run.font.data.size() == bytes.size() &&
         std::memcmp(run.font.data.data(), bytes.data(), bytes.size()) == 0;
}

}  // namespace

TEST(Typesetter, RegistersTheEmbeddedFonts) {
  Typesetter ts;
  EXPECT_TRUE(ts.hay_familia("Inter"));
  EXPECT_TRUE(ts.hay_familia("dejavu sans"));
  EXPECT_TRUE(ts.hay_familia("Liberation Mono"));
  EXPECT_FALSE(ts.hay_familia("No Such Family 42"));
  auto fams = ts.familias_disponibles();
  EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end()));
  EXPECT_EQ(std::adjacent_find(fams.begin(), fams.end()), fams.end());
}

TEST(Typesetter, SansSerifTextIsSetInTheEmbeddedInter) {
  Typesetter ts;
  Layout l = plain(ts, "Hello world");
  ASSERT_EQ(l.lines.size(), 1u);
  ASSERT_FALSE(l.runs.empty());
  EXPECT_TRUE(uses_embedded(l.runs[0], 0));
  EXPECT_FLOAT_EQ(l.runs[0].font_size, 20);
  EXPECT_EQ(l.glyphs.size(), 11u);
  EXPECT_GT(l.width, 80);
  EXPECT_LT(l.width, 140);
  EXPECT_NEAR(l.height, 24, 0.5);  // line height 1.2 × 20
  Layout mono = ts.layout("abc", 20, std::nullopt, 0, 1.2f, false, "Liberation Mono", 400, false,
                          false, 0, 0);
  ASSERT_FALSE(mono.runs.empty());
  EXPECT_TRUE(uses_embedded(mono.runs[0], 2));
  // Liberation Mono advances are 0.6 em.
  EXPECT_NEAR(mono.width, 36, 0.5);
  Layout bold = ts.layout("abc", 20, std::nullopt, 0, 1.2f, false, "Liberation Mono", 700, false,
                          false, 0, 0);
  EXPECT_TRUE(uses_embedded(bold.runs[0], 3));
}
