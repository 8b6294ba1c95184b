#pragma once
// The walk over a scene's streams that both the Cairo replay and the object listing take, so
// that an object of the listing is exactly one step of the replay.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/vector/encoding.h"

namespace platform::vector::detail {

// One draw object as the walk meets it.
struct DrawStep {
  DrawTag tag = DrawTag::Color;
  std::size_t draw_index = 0; // in the draw-tag stream
  std::size_t path_begin = 0; // path tags [path_begin, path_end); path_end is the Path tag
  std::size_t path_end = 0;
  std::size_t path_data_begin = 0; // path-data words [path_data_begin, path_data_end)
  std::size_t path_data_end = 0;
  std::uint32_t draw_data = 0; // first draw-data word
  std::int32_t transform = -1; // entry of the transform stream in effect; -1 the identity
  std::int32_t style = -1;     // entry of the style stream in effect; -1 a non-zero fill
  bool glyphs = false;         // the path is a glyph run's
};

// Whether a replay draws the step: every step when `redraw` is empty, else those it marks (by
// draw-tag index).
inline bool is_redrawn(const DrawStep& step, std::span<const std::uint8_t> redraw) {
  return redraw.empty() || (step.draw_index < redraw.size() && redraw[step.draw_index]);
}

// Calls `on_object(const DrawStep&)` for each draw object in drawing order; stops at the first
// path whose draw tag or draw data is missing.
template <class OnObject> void walk_draw_steps(const Encoding& e, OnObject&& on_object) {
  DrawStep step;
  std::size_t ti = 0, si = 0, pd = 0;
  for (std::size_t i = 0; i < e.path_tags.size(); ++i) {
    switch (PathTag(e.path_tags[i])) {
    case PathTag::Transform:
      if (ti < e.transforms.size())
        step.transform = std::int32_t(ti++);
      break;
    case PathTag::Style:
      if (si < e.styles.size())
        step.style = std::int32_t(si++);
      break;
    case PathTag::MoveTo:
    case PathTag::LineTo:
      pd += 2;
      break;
    case PathTag::QuadTo:
      pd += 4;
      break;
    case PathTag::CubicTo:
      pd += 6;
      break;
    case PathTag::Close:
      break;
    case PathTag::Glyphs:
      step.glyphs = true;
      break;
    case PathTag::Path: {
      if (step.draw_index >= e.draw_tags.size())
        return;
      step.tag = DrawTag(e.draw_tags[step.draw_index]);
      if (step.draw_data + draw_data_size(step.tag) > e.draw_data.size())
        return;
      step.path_end = i;
      step.path_data_end = pd;
      on_object(static_cast<const DrawStep&>(step));
      step.draw_data += draw_data_size(step.tag);
      ++step.draw_index;
      step.path_begin = i + 1;
      step.path_data_begin = pd;
      step.glyphs = false;
      break;
    }
    }
  }
}

// The glyphs a run draws: none when it has none or reaches past the glyph table, so that the
// replay draws nothing of such a run and the bounds hold nothing.
inline std::span<const Glyph> drawn_glyphs(const Encoding& e, const GlyphRun& run) {
  const std::vector<Glyph>& glyphs = e.resources.glyphs;
  if (run.glyphs_end <= run.glyphs_start || run.glyphs_end > glyphs.size())
    return {};
  return std::span(glyphs).subspan(run.glyphs_start, run.glyphs_end - run.glyphs_start);
}

// A run's font matrix: its size, then its glyph transform.
inline geom::Affine run_font_matrix(const GlyphRun& run) {
  geom::Affine fm = geom::Affine::scale(run.font_size);
  if (run.glyph_transform)
    fm = fm * run.glyph_transform->to_affine();
  return fm;
}

// The patch of the brush at draw-data word `dd_offset`. Patches are met in draw-data order,
// so `next` (0 at the start of a walk) only moves on.
inline const Patch* patch_at(const Encoding& e, std::size_t& next, std::uint32_t dd_offset) {
  const auto& patches = e.resources.patches;
  while (next < patches.size() &&
         (patches[next].kind == PatchKind::GlyphRun || patches[next].draw_data_offset < dd_offset))
    ++next;
  if (next < patches.size() && patches[next].draw_data_offset == dd_offset)
    return &patches[next];
  return nullptr;
}

} // namespace platform::vector::detail
