/*
 * Draws laid-out text into a vector scene and measures text through a typesetter. draw_runs walks
 * each line's runs, draws their glyphs with either one fixed brush or each run's own colour, then
 * adds underline and strikethrough bars; the public draw functions differ only in how they build
 * the brush and transform. A TextBlock is laid out through the typesetter's cached plain layout
 * with fixed defaults, and a per-thread typesetter is created lazily for measuring when the caller
 * has none.
 */
#include "tavok_text/draw.h"

#include <memory>

namespace tavok_text {
namespace {

using platform::vector::Fill;

void draw_runs(Scene& scene, const Layout& layout, const Affine& transform,
               const Brush* fixed_brush) {
  for (const auto& line : layout.lines) {
    for (std::uint32_t r = line.run_start; r < line.run_end; ++r) {
      const GlyphRunInfo& run = layout.runs[r];
      Brush own;
      if (!fixed_brush)
        own = run.style.brush.color;
      // The reference binds either to the caller's brush or to `own`, which lives for this
      // iteration, so it stays valid for the glyph draw and both bars.
      const Brush& brush = fixed_brush ? *fixed_brush : own;
      std::span<const platform::vector::Glyph> glyphs(layout.glyphs.data() + run.glyph_start,
                                                      run.glyph_end - run.glyph_start);
      // Only the glyph draw is skipped for an empty run; its decorations are still drawn,
      // run.advance wide.
      if (!glyphs.empty())
        scene.draw_glyphs(run.font)
            .font_size(run.font_size)
            .transform(transform)
            .brush(brush)
            .draw(Fill::NonZero, glyphs);
      // The offset is measured upward from the baseline. Example: baseline 20, offset 2, size 1
      // gives a bar from y 18 to 19.
      auto bar = [&](float offset, float size) {
        double top = double(run.baseline) - offset;
        scene.fill(
            Fill::NonZero, transform, brush, std::nullopt,
            platform::geom::Rect{run.offset, top, double(run.offset) + run.advance, top + size});
      };
      // A size or offset set in the style wins over the font's own metric.
      if (run.style.underline)
        bar(run.style.underline_offset.value_or(run.metrics.underline_offset),
            run.style.underline_size.value_or(run.metrics.underline_size));
      if (run.style.strikethrough)
        bar(run.style.strikethrough_offset.value_or(run.metrics.strikethrough_offset),
            run.style.strikethrough_size.value_or(run.metrics.strikethrough_size));
    }
  }
}

// Each thread gets its own typesetter, created on first use and kept until the thread exits.
thread_local std::unique_ptr<Typesetter> t_measure_ts;

} // namespace

void draw_layout_brush_xf(Scene& scene, const Layout& layout, const Brush& brush,
                          const Affine& transform) {
  draw_runs(scene, layout, transform, &brush);
}

void draw_layout_xf(Scene& scene, const Layout& layout, Color color, const Affine& transform) {
  draw_layout_brush_xf(scene, layout, Brush{color}, transform);
}

void draw_layout(Scene& scene, const Layout& layout, Color color, double x, double y) {
  draw_layout_xf(scene, layout, color, Affine::translate(x, y));
}

void draw_layout_runs_xf(Scene& scene, const Layout& layout, const Affine& transform) {
  draw_runs(scene, layout, transform, nullptr);
}

void draw_layout_runs(Scene& scene, const Layout& layout, double x, double y) {
  draw_layout_runs_xf(scene, layout, Affine::translate(x, y));
}

// Fixed defaults: weight 400, no decoration, no spacing, no break_anywhere, no features or
// variations, width 100. A block with align 0, line height 1.2, no family and no max width
// therefore finds the same cache entry text_width_with uses.
Layout layout_block(Typesetter& ts, const TextBlock& b) {
  // The view borrows b.family, which outlives the call.
  std::optional<std::string_view> family;
  if (b.family)
    family = *b.family;
  return ts.layout_inner(b.text, b.size, b.max_width, b.align, b.line_height, b.italic, family, 400,
                         false, false, 0, 0, false, {}, {}, 100);
}

void draw_block(Scene& scene, Typesetter& ts, const TextBlock& block) {
  Layout l = layout_block(ts, block);
  draw_layout_xf(scene, l, block.color, Affine::translate(block.x, block.y));
}

std::pair<float, float> measure(Typesetter& ts, const TextBlock& block) {
  Layout l = layout_block(ts, block);
  return {l.width, l.height};
}

// The reference stays valid until the thread exits, since nothing here resets the pointer.
Typesetter& measure_ts() {
  if (!t_measure_ts)
    t_measure_ts = std::make_unique<Typesetter>();
  return *t_measure_ts;
}

// Reports whether this thread's typesetter exists, without creating it.
bool measure_ts_exists() {
  return t_measure_ts != nullptr;
}

float text_width_with(Typesetter& ts, std::string_view text, float size) {
  if (text.empty())
    return 0;
  return ts
      .layout_inner(text, size, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0,
                    false, {}, {}, 100)
      .width;
}

float text_width(std::string_view text, float size) {
  // Returning before measure_ts keeps empty text from creating the thread's typesetter.
  if (text.empty())
    return 0;
  return text_width_with(measure_ts(), text, size);
}

} // namespace tavok_text
