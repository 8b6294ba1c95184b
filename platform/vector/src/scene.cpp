/*
 * Turns drawing calls into a Scene's flat encoding: path tags with float point data, draw tags
 * with draw-data words, deduplicated transforms and styles, and resources such as patches, color
 * stops and glyph runs. A draw call writes, in order, its transform and style when they changed,
 * then the path's segment tags and one Path tag, then one draw tag and its record. Patches and
 * glyph runs hold offsets and ranges into the other streams, and append shifts them. push_layer
 * and pop_layer pair each BeginClip with an EndClip through m_open_layers.
 */
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/vector/scene.h"

namespace platform::vector {
namespace {

// Narrows the value to float and keeps its bit pattern, so it can be stored in the 32-bit word
// streams. Magnitudes beyond float range become infinities.
std::uint32_t f32(double v) {
  return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

// Writes six float words in coeffs() order, the same order read_affine reads them back in.
void push_affine(std::vector<std::uint32_t>& out, const Affine& a) {
  for (double c : a.coeffs())
    out.push_back(f32(c));
}

Affine read_affine(const std::uint32_t* w) {
  auto f = [&](int i) { return double(std::bit_cast<float>(w[i])); };
  return {f(0), f(1), f(2), f(3), f(4), f(5)};
}

// Any alternative other than Rect, RoundedRect or Ellipse falls to the last branch and is appended
// as a circle.
void append_shape(BezPath& path, const PrimitiveShape& shape) {
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, geom::Rect>)
          path.append_rect(s);
        else if constexpr (std::is_same_v<T, geom::RoundedRect>)
          path.append_rounded_rect(s);
        else if constexpr (std::is_same_v<T, geom::Ellipse>)
          path.append_ellipse(s);
        else
          path.append_circle(s);
      },
      shape);
}

} // namespace

// encode_transform compares these narrowed values, so two affines that differ only below float
// precision are written once.
Transform32 Transform32::from(const Affine& a) {
  Transform32 t;
  auto c = a.coeffs();
  for (int i = 0; i < 6; ++i)
    t.m[i] = static_cast<float>(c[i]);
  return t;
}

Style Style::fill(Fill rule) {
  return {rule == Fill::EvenOdd ? 1u : 0u, 0};
}

// Bit 1 marks a stroke. The join, start cap and end cap are shifted to bits 2, 4 and 6, and the
// miter limit goes from bit 16 in 1/64 units. A NaN limit becomes 4, and any limit is clamped to
// 0..1023: a limit of 4 gives 256, and 1023 gives 65472, which still fits in 16 bits.
Style Style::stroke(const Stroke& s) {
  double ml = std::clamp(std::isnan(s.miter_limit) ? 4.0 : s.miter_limit, 0.0, 1023.0);
  std::uint32_t flags = 2u | (std::uint32_t(s.join) << 2) | (std::uint32_t(s.start_cap) << 4) |
                        (std::uint32_t(s.end_cap) << 6) |
                        (std::uint32_t(std::lround(ml * 64)) << 16);
  return {flags, f32(s.width)};
}

Scene::Scene() = default;

// The last transform and style must be forgotten too. Otherwise the first draw after reset could
// match them and skip writing a transform or style that the emptied streams no longer hold.
void Scene::reset() {
  m_enc.path_tags.clear();
  m_enc.path_data.clear();
  m_enc.draw_tags.clear();
  m_enc.draw_data.clear();
  m_enc.transforms.clear();
  m_enc.styles.clear();
  m_enc.resources.patches.clear();
  m_enc.resources.color_stops.clear();
  m_enc.resources.glyphs.clear();
  m_enc.resources.glyph_runs.clear();
  m_enc.resources.normalized_coords.clear();
  m_enc.n_paths = m_enc.n_path_segments = m_enc.n_clips = m_enc.n_open_clips = m_enc.flags = 0;
  m_last_transform.reset();
  m_last_style.reset();
  m_open_layers.clear();
}

// Consecutive draws under one transform share one entry. Tags are read in order, so a missing
// Transform tag means the previous transform still applies.
void Scene::encode_transform(const Affine& t) {
  Transform32 t32 = Transform32::from(t);
  if (m_last_transform && *m_last_transform == t32)
    return;
  m_enc.path_tags.push_back(std::uint8_t(PathTag::Transform));
  m_enc.transforms.push_back(t32);
  m_last_transform = t32;
}

void Scene::encode_style(const Style& s) {
  if (m_last_style && *m_last_style == s)
    return;
  m_enc.path_tags.push_back(std::uint8_t(PathTag::Style));
  m_enc.styles.push_back(s);
  m_last_style = s;
}

// Every element but MoveTo counts as a segment, ClosePath included: a path of move, line, close
// writes three tags and adds two segments.
void Scene::encode_path(const BezPath& path) {
  auto& tags = m_enc.path_tags;
  auto& data = m_enc.path_data;
  for (const auto& el : path.elements()) {
    switch (el.verb) {
    case geom::PathVerb::MoveTo:
      tags.push_back(std::uint8_t(PathTag::MoveTo));
      break;
    case geom::PathVerb::LineTo:
      tags.push_back(std::uint8_t(PathTag::LineTo));
      break;
    case geom::PathVerb::QuadTo:
      tags.push_back(std::uint8_t(PathTag::QuadTo));
      break;
    case geom::PathVerb::CurveTo:
      tags.push_back(std::uint8_t(PathTag::CubicTo));
      break;
    case geom::PathVerb::ClosePath:
      tags.push_back(std::uint8_t(PathTag::Close));
      break;
    }
    for (int i = 0; i < el.point_count(); ++i) {
      data.push_back(f32(el.p[i].x));
      data.push_back(f32(el.p[i].y));
    }
    if (el.verb != geom::PathVerb::MoveTo)
      ++m_enc.n_path_segments;
  }
}

void Scene::encode_shape(const PrimitiveShape& shape) {
  // The scratch path is reused between calls, so it must be cleared or the previous shape would be
  // encoded again.
  m_scratch.clear();
  append_shape(m_scratch, shape);
  encode_path(m_scratch);
}

// Each draw tag written in this file follows exactly one such call, so n_paths grows with the draw
// tags.
void Scene::end_path() {
  m_enc.path_tags.push_back(std::uint8_t(PathTag::Path));
  ++m_enc.n_paths;
}

// A color record is four floats, with alpha folded into its alpha channel. A gradient record is a
// zero word, the extend, four floats of geometry (six for radial) and six affine words. An image
// record is a zero word, packed quality and extends, alpha and six affine words. Each gradient or
// image also adds a patch pointing at its zero word. These sizes must match draw_data_size and
// brush_transform_offset, which append walks by.
void Scene::encode_brush(const Brush& brush, const Affine& brush_transform, float alpha) {
  auto& dd = m_enc.draw_data;
  auto& res = m_enc.resources;
  if (const Color* c = std::get_if<Color>(&brush)) {
    m_enc.draw_tags.push_back(std::uint32_t(DrawTag::Color));
    for (float v : {c->r, c->g, c->b, c->a * alpha})
      dd.push_back(std::bit_cast<std::uint32_t>(v));
  } else if (const Gradient* g = std::get_if<Gradient>(&brush)) {
    DrawTag tag = g->kind == GradientKind::Linear   ? DrawTag::LinearGradient
                  : g->kind == GradientKind::Radial ? DrawTag::RadialGradient
                                                    : DrawTag::SweepGradient;
    m_enc.draw_tags.push_back(std::uint32_t(tag));
    // The patch is built before the stops are pushed, so stops_start and the later stops_end bound
    // exactly this gradient's stops.
    Patch p{.kind = PatchKind::Ramp,
            .draw_data_offset = std::uint32_t(dd.size()),
            .stops_start = std::uint32_t(res.color_stops.size()),
            .extend = g->extend};
    for (const auto& s : g->stops)
      res.color_stops.push_back({s.offset, s.color.multiply_alpha(alpha)});
    p.stops_end = std::uint32_t(res.color_stops.size());
    res.patches.push_back(std::move(p));
    dd.push_back(0);
    dd.push_back(std::uint32_t(g->extend));
    switch (g->kind) {
    case GradientKind::Linear:
      for (double v : {g->start.x, g->start.y, g->end.x, g->end.y})
        dd.push_back(f32(v));
      break;
    case GradientKind::Radial:
      for (double v : {g->start.x, g->start.y, double(g->start_radius), g->end.x, g->end.y,
                       double(g->end_radius)})
        dd.push_back(f32(v));
      break;
    case GradientKind::Sweep:
      for (double v : {g->start.x, g->start.y, double(g->start_angle), double(g->end_angle)})
        dd.push_back(f32(v));
      break;
    }
    push_affine(dd, brush_transform);
  } else {
    const Image& img = std::get<Image>(brush);
    m_enc.draw_tags.push_back(std::uint32_t(DrawTag::Image));
    res.patches.push_back(
        {.kind = PatchKind::Image, .draw_data_offset = std::uint32_t(dd.size()), .image = img});
    dd.push_back(0);
    dd.push_back(std::uint32_t(img.quality) | (std::uint32_t(img.x_extend) << 8) |
                 (std::uint32_t(img.y_extend) << 16));
    dd.push_back(std::bit_cast<std::uint32_t>(img.alpha * alpha));
    push_affine(dd, brush_transform);
  }
}

// A brush transform is composed as transform * brush_transform, which maps brush space into the
// shape's space first. Without one, the brush moves with the shape. Fills pass a brush alpha of 1.
void Scene::fill(Fill rule, const Affine& transform, const Brush& brush,
                 const std::optional<Affine>& brush_transform, const BezPath& shape) {
  encode_transform(transform);
  encode_style(Style::fill(rule));
  encode_path(shape);
  end_path();
  encode_brush(brush, brush_transform ? transform * *brush_transform : transform, 1);
}

void Scene::fill(Fill rule, const Affine& transform, const Brush& brush,
                 const std::optional<Affine>& brush_transform, const PrimitiveShape& shape) {
  encode_transform(transform);
  encode_style(Style::fill(rule));
  encode_shape(shape);
  end_path();
  encode_brush(brush, brush_transform ? transform * *brush_transform : transform, 1);
}

void Scene::stroke(const Stroke& style, const Affine& transform, const Brush& brush,
                   const std::optional<Affine>& brush_transform, const BezPath& shape) {
  encode_transform(transform);
  // Dashes are cut from the outline in the shape's own space and encoded as the path. The style
  // written is the stroke's, minus its pattern.
  if (!style.dash_pattern.empty()) {
    BezPath dashed =
        geom::dash(shape, style.dash_offset, style.dash_pattern, geom::kFlattenTolerance);
    Stroke plain = style;
    plain.dash_pattern.clear();
    encode_style(Style::stroke(plain));
    encode_path(dashed);
  } else {
    encode_style(Style::stroke(style));
    encode_path(shape);
  }
  end_path();
  encode_brush(brush, brush_transform ? transform * *brush_transform : transform, 1);
}

void Scene::stroke(const Stroke& style, const Affine& transform, const Brush& brush,
                   const std::optional<Affine>& brush_transform, const PrimitiveShape& shape) {
  BezPath path;
  append_shape(path, shape);
  stroke(style, transform, brush, brush_transform, path);
}

void Scene::push_layer(BlendMode blend, float alpha, const Affine& transform, const BezPath& clip,
                       Fill rule) {
  encode_transform(transform);
  encode_style(Style::fill(rule));
  encode_path(clip);
  end_path();
  begin_clip(blend_word(blend), alpha);
}

void Scene::push_layer(BlendMode blend, float alpha, const Affine& transform,
                       const PrimitiveShape& clip, Fill rule) {
  encode_transform(transform);
  encode_style(Style::fill(rule));
  encode_shape(clip);
  end_path();
  begin_clip(blend_word(blend), alpha);
}

void Scene::push_luminance_mask_layer(float alpha, const Affine& transform,
                                      const PrimitiveShape& clip) {
  encode_transform(transform);
  encode_style(Style::fill(Fill::NonZero));
  encode_shape(clip);
  end_path();
  begin_clip(kLuminanceMaskBlend, alpha);
  m_enc.flags |= kFlagLuminanceMask;
}

// The recorded offset of the blend word lets pop_layer copy the blend and alpha into the EndClip.
// n_clips counts both begin and end tags; n_open_clips counts only begins not yet closed.
void Scene::begin_clip(std::uint32_t blend, float alpha) {
  m_open_layers.push_back(std::uint32_t(m_enc.draw_data.size()));
  m_enc.draw_tags.push_back(std::uint32_t(DrawTag::BeginClip));
  m_enc.draw_data.push_back(blend);
  m_enc.draw_data.push_back(std::bit_cast<std::uint32_t>(alpha));
  ++m_enc.n_clips;
  ++m_enc.n_open_clips;
}

// A pop with no open layer writes nothing.
void Scene::pop_layer() {
  if (m_open_layers.empty())
    return;
  // The end tag repeats the blend and alpha of the layer it closes.
  const std::uint32_t off = m_open_layers.back();
  m_open_layers.pop_back();
  const std::uint32_t blend = m_enc.draw_data[off];
  const std::uint32_t alpha_bits = m_enc.draw_data[off + 1];
  // An end tag has an empty path.
  end_path();
  m_enc.draw_tags.push_back(std::uint32_t(DrawTag::EndClip));
  m_enc.draw_data.push_back(blend);
  m_enc.draw_data.push_back(alpha_bits);
  ++m_enc.n_clips;
  --m_enc.n_open_clips;
}

// A NaN or negative deviation becomes 0. The filled rectangle grows by 2.5 deviations on each
// side, so a std_dev of 4 reaches 10 pixels past each edge. The record is four color floats, then
// the rectangle, radius and deviation, ten words in all.
void Scene::draw_blurred_rounded_rect(const Affine& transform, const Rect& rect, Color color,
                                      double radius, double std_dev) {
  Rect r = rect.abs();
  double sd = std::max(std::isnan(std_dev) ? 0.0 : std_dev, 0.0);
  encode_transform(transform);
  encode_style(Style::fill(Fill::NonZero));
  m_scratch.clear();
  m_scratch.append_rect(r.inflate(2.5 * sd, 2.5 * sd));
  encode_path(m_scratch);
  end_path();
  m_enc.draw_tags.push_back(std::uint32_t(DrawTag::BlurredRoundedRect));
  for (float v : {color.r, color.g, color.b, color.a})
    m_enc.draw_data.push_back(std::bit_cast<std::uint32_t>(v));
  for (double v : {r.x0, r.y0, r.x1, r.y1, radius, sd})
    m_enc.draw_data.push_back(f32(v));
  m_enc.flags |= kFlagBlur;
}

// The brush transform defaults to transform itself, so one image pixel covers one unit of the
// rectangle.
void Scene::draw_image(const Image& image, const Affine& transform) {
  fill(Fill::NonZero, transform, image, std::nullopt,
       geom::Rect{0, 0, double(image.width), double(image.height)});
}

void GlyphRunBuilder::draw(Fill rule, std::span<const Glyph> glyphs) {
  draw_styled(Style::fill(rule), nullptr, glyphs);
}

void GlyphRunBuilder::draw(const Stroke& stroke, std::span<const Glyph> glyphs) {
  draw_styled(Style::stroke(stroke), &stroke, glyphs);
}

// Glyphs and normalized coordinates are appended to the shared resources, and a new run records
// their half-open ranges. The patch's index is taken before the run is pushed, so it names that
// run. One Glyphs tag stands in for path segments, and the brush uses the run's transform and the
// builder's alpha.
void GlyphRunBuilder::draw_styled(const Style& style, const Stroke* stroke,
                                  std::span<const Glyph> glyphs) {
  Scene& s = *m_scene;
  auto& res = s.m_enc.resources;
  GlyphRun run;
  run.font = m_font;
  run.transform = Transform32::from(m_transform);
  if (m_glyph_transform)
    run.glyph_transform = Transform32::from(*m_glyph_transform);
  run.font_size = m_size;
  run.hint = m_hint;
  run.glyphs_start = std::uint32_t(res.glyphs.size());
  res.glyphs.insert(res.glyphs.end(), glyphs.begin(), glyphs.end());
  run.glyphs_end = std::uint32_t(res.glyphs.size());
  run.coords_start = std::uint32_t(res.normalized_coords.size());
  res.normalized_coords.insert(res.normalized_coords.end(), m_coords.begin(), m_coords.end());
  run.coords_end = std::uint32_t(res.normalized_coords.size());
  run.style = style;
  if (stroke) {
    run.dash_pattern = stroke->dash_pattern;
    run.dash_offset = stroke->dash_offset;
  }
  res.patches.push_back(
      {.kind = PatchKind::GlyphRun, .glyph_run = std::uint32_t(res.glyph_runs.size())});
  res.glyph_runs.push_back(std::move(run));

  s.encode_transform(m_transform);
  s.encode_style(style);
  s.m_enc.path_tags.push_back(std::uint8_t(PathTag::Glyphs));
  s.end_path();
  s.encode_brush(m_brush, m_transform, m_alpha);
}

// Path data needs no shifting because tags are read in order. Patch offsets, stop ranges, run
// indices, and glyph and coordinate ranges are moved by this scene's sizes taken before the copy.
// With a transform, other's transforms, brush transforms and run transforms are premultiplied by
// it. An other with no draw tags adds nothing.
void Scene::append(const Scene& other, const std::optional<Affine>& transform) {
  const Encoding& o = other.m_enc;
  if (o.draw_tags.empty())
    return;
  auto& e = m_enc;
  auto dd_base = std::uint32_t(e.draw_data.size());
  auto stops_base = std::uint32_t(e.resources.color_stops.size());
  auto glyphs_base = std::uint32_t(e.resources.glyphs.size());
  auto coords_base = std::uint32_t(e.resources.normalized_coords.size());
  auto runs_base = std::uint32_t(e.resources.glyph_runs.size());

  e.path_tags.insert(e.path_tags.end(), o.path_tags.begin(), o.path_tags.end());
  e.path_data.insert(e.path_data.end(), o.path_data.begin(), o.path_data.end());
  e.draw_tags.insert(e.draw_tags.end(), o.draw_tags.begin(), o.draw_tags.end());
  e.draw_data.insert(e.draw_data.end(), o.draw_data.begin(), o.draw_data.end());
  e.styles.insert(e.styles.end(), o.styles.begin(), o.styles.end());
  if (transform) {
    for (const auto& t : o.transforms)
      e.transforms.push_back(Transform32::from(*transform * t.to_affine()));
    // off walks other's records from where they now start, advancing by each tag's size.
    std::uint32_t off = dd_base;
    for (std::uint32_t tag : o.draw_tags) {
      if (auto bt = brush_transform_offset(DrawTag(tag))) {
        std::uint32_t* w = &e.draw_data[off + *bt];
        Affine a = *transform * read_affine(w);
        for (int i = 0; i < 6; ++i)
          w[i] = f32(a.coeffs()[i]);
      }
      off += draw_data_size(DrawTag(tag));
    }
  } else {
    e.transforms.insert(e.transforms.end(), o.transforms.begin(), o.transforms.end());
  }
  for (Patch p : o.resources.patches) {
    p.draw_data_offset += dd_base;
    p.stops_start += stops_base;
    p.stops_end += stops_base;
    p.glyph_run += runs_base;
    e.resources.patches.push_back(std::move(p));
  }
  e.resources.color_stops.insert(e.resources.color_stops.end(), o.resources.color_stops.begin(),
                                 o.resources.color_stops.end());
  e.resources.glyphs.insert(e.resources.glyphs.end(), o.resources.glyphs.begin(),
                            o.resources.glyphs.end());
  e.resources.normalized_coords.insert(e.resources.normalized_coords.end(),
                                       o.resources.normalized_coords.begin(),
                                       o.resources.normalized_coords.end());
  for (GlyphRun r : o.resources.glyph_runs) {
    r.glyphs_start += glyphs_base;
    r.glyphs_end += glyphs_base;
    r.coords_start += coords_base;
    r.coords_end += coords_base;
    if (transform)
      r.transform = Transform32::from(*transform * r.transform.to_affine());
    e.resources.glyph_runs.push_back(std::move(r));
  }
  e.n_paths += o.n_paths;
  e.n_path_segments += o.n_path_segments;
  e.n_clips += o.n_clips;
  e.n_open_clips += o.n_open_clips;
  e.flags |= o.flags;
  // Layers left open in other stay open here. Their offsets are moved so that pop_layer reads
  // their own blend and alpha words.
  for (std::uint32_t off : other.m_open_layers)
    m_open_layers.push_back(off + dd_base);
  // The streams now end with other's entries, so dedup must start fresh, or a following draw could
  // skip a transform or style it needs.
  m_last_transform.reset();
  m_last_style.reset();
}

} // namespace platform::vector
