/*
 * Computes 64-bit fingerprints of a scene's encoding so scenes can be compared by value.
 * `huella_escena` feeds every encoded stream, the resources and the counters into one hasher,
 * writing each list's length before its contents so elements cannot slide from one list into the
 * next. `huella_por_tramo` hashes six sections separately to show which one differs.
 * `coords_de_paths` returns the path data words read as floats.
 */
#include "tavok_raster/huella.h"

#include <bit>
#include <cstring>

namespace tavok_raster::huella {
namespace {

using namespace platform::vector;

template <typename T> void feed_list(Hasher& h, const std::vector<T>& v) {
  // The length comes first, so lists [a][bc] and [ab][c] feed different streams.
  h.write_u64(v.size());
  // Raw bytes are fed, so the element types must have no padding and hash by their exact bit
  // patterns.
  h.write_bytes(v.data(), v.size() * sizeof(T));
}

void hash_style(const Style& s, Hasher& h) {
  h.write_u32(s.flags);
  h.write_u32(s.line_width);
}

void hash_color(const Color& c, Hasher& h) {
  h.write_f32(c.r);
  h.write_f32(c.g);
  h.write_f32(c.b);
  h.write_f32(c.a);
}

} // namespace

void hash_transform(const Transform32& t, Hasher& h) {
  // The six coefficients' 32-bit patterns, in order.
  h.write_bytes(t.m.data(), sizeof t.m);
}

void hash_resources(const Resources& r, Hasher& h) {
  h.write_u64(r.patches.size());
  for (const Patch& p : r.patches) {
    // The kind byte comes first, and only that kind's fields follow it.
    h.write_u8(std::uint8_t(p.kind));
    switch (p.kind) {
    case PatchKind::Ramp:
      h.write_u32(p.draw_data_offset);
      h.write_u32(p.stops_start);
      h.write_u32(p.stops_end);
      h.write_u8(std::uint8_t(p.extend));
      break;
    case PatchKind::GlyphRun:
      h.write_u32(p.glyph_run);
      break;
    case PatchKind::Image:
      h.write_u32(p.draw_data_offset);
      // Image and font contents are identified by their data's id, not by their pixel or font
      // bytes.
      h.write_u64(p.image.data.id());
      h.write_u32(p.image.width);
      h.write_u32(p.image.height);
      h.write_u8(std::uint8_t(p.image.format));
      h.write_u8(std::uint8_t(p.image.alpha_type));
      break;
    }
  }
  h.write_u64(r.color_stops.size());
  for (const auto& s : r.color_stops) {
    h.write_f32(s.offset);
    hash_color(s.color, h);
  }
  h.write_u64(r.glyphs.size());
  for (const auto& g : r.glyphs) {
    h.write_u32(g.id);
    h.write_f32(g.x);
    h.write_f32(g.y);
  }
  h.write_u64(r.glyph_runs.size());
  for (const auto& run : r.glyph_runs) {
    h.write_u64(run.font.data.id());
    h.write_u32(run.font.index);
    hash_transform(run.transform, h);
    // The presence flag keeps an absent transform distinct from any present one.
    h.write_bool(run.glyph_transform.has_value());
    if (run.glyph_transform)
      hash_transform(*run.glyph_transform, h);
    h.write_f32(run.font_size);
    h.write_bool(run.hint);
    h.write_u32(run.glyphs_start);
    h.write_u32(run.glyphs_end);
    h.write_u32(run.coords_start);
    h.write_u32(run.coords_end);
    hash_style(run.style, h);
    h.write_u64(run.dash_pattern.size());
    for (double d : run.dash_pattern)
      h.write_f64(d);
    h.write_f64(run.dash_offset);
  }
  feed_list(h, r.normalized_coords);
}

// The result is whatever the hasher's `finish` yields.
std::optional<std::uint64_t> huella_escena(const Scene& scene) {
  const Encoding& e = scene.encoding();
  Hasher h;
  feed_list(h, e.path_tags);
  feed_list(h, e.path_data);
  feed_list(h, e.draw_tags);
  feed_list(h, e.draw_data);
  // Transforms and styles are plain words without padding: fed as their bytes, which is
  // what hash_transform and the style words feed one by one.
  static_assert(sizeof(Transform32) == 24 && sizeof(Style) == 8);
  feed_list(h, e.transforms);
  feed_list(h, e.styles);
  hash_resources(e.resources, h);
  h.write_u32(e.n_paths);
  h.write_u32(e.n_path_segments);
  h.write_u32(e.n_clips);
  h.write_u32(e.n_open_clips);
  h.write_u32(e.flags);
  return h.finish();
}

// Sections are hashed alone, without length prefixes; path tags are one byte each, the other
// streams four. Styles and the counters are not among the sections.
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const Scene& scene) {
  const Encoding& e = scene.encoding();
  auto section = [](auto&& feed) {
    Hasher h;
    feed(h);
    return h.finish();
  };
  return {{
      {"path_tags",
       section([&](Hasher& h) { h.write_bytes(e.path_tags.data(), e.path_tags.size()); })},
      {"path_data",
       section([&](Hasher& h) { h.write_bytes(e.path_data.data(), e.path_data.size() * 4); })},
      {"draw_tags",
       section([&](Hasher& h) { h.write_bytes(e.draw_tags.data(), e.draw_tags.size() * 4); })},
      {"draw_data",
       section([&](Hasher& h) { h.write_bytes(e.draw_data.data(), e.draw_data.size() * 4); })},
      {"transforms", section([&](Hasher& h) {
         for (const auto& t : e.transforms)
           hash_transform(t, h);
       })},
      {"resources", section([&](Hasher& h) { hash_resources(e.resources, h); })},
  }};
}

// Path data words are copied bit for bit into floats.
std::vector<float> coords_de_paths(const Scene& scene) {
  const auto& data = scene.encoding().path_data;
  std::vector<float> out(data.size());
  // Skipped when empty, since `memcpy` must not take a null pointer even for zero bytes.
  if (!data.empty())
    std::memcpy(out.data(), data.data(), data.size() * 4);
  return out;
}

} // namespace tavok_raster::huella
