#pragma once
// Text into vector scenes, and measuring without holding a typesetter.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/vector/scene.h"
#include "tavok_text/layout.h"
#include "tavok_text/typesetter.h"

namespace tavok_text {

using platform::geom::Affine;
using platform::geom::Color;
using platform::vector::Brush;
using platform::vector::Scene;

// Every glyph run of the layout (one glyph-run command each), with its underline and
// strikethrough bars after it in the same brush.
void draw_layout_brush_xf(Scene& scene, const Layout& layout, const Brush& brush,
                          const Affine& transform);
void draw_layout_xf(Scene& scene, const Layout& layout, Color color, const Affine& transform);
void draw_layout(Scene& scene, const Layout& layout, Color color, double x, double y);
// Each run in its own RunBrush colour.
void draw_layout_runs_xf(Scene& scene, const Layout& layout, const Affine& transform);
void draw_layout_runs(Scene& scene, const Layout& layout, double x, double y);

// A one-style text at a position.
struct TextBlock {
  std::string_view text;
  double x = 0, y = 0; // top-left corner of the layout box
  float size = 14;
  Color color{0, 0, 0, 1};
  std::optional<float> max_width;
  std::uint8_t align = 0;
  float line_height = 1.2f;
  bool italic = false;
  std::optional<std::string> family;
};

[[nodiscard]] Layout layout_block(Typesetter& ts, const TextBlock& block);
void draw_block(Scene& scene, Typesetter& ts, const TextBlock& block);
// (width, height) of the block's layout.
[[nodiscard]] std::pair<float, float> measure(Typesetter& ts, const TextBlock& block);

// Width of the text on one unwrapped line in the default style, with this thread's own
// typesetter (MEASURE_TS); an empty text is 0 and lays nothing out.
[[nodiscard]] float text_width(std::string_view text, float size);
[[nodiscard]] float text_width_with(Typesetter& ts, std::string_view text, float size);

// This thread's measuring typesetter, made on first use.
[[nodiscard]] Typesetter& measure_ts();
// Whether this thread has made its measuring typesetter yet.
[[nodiscard]] bool measure_ts_exists();

} // namespace tavok_text
