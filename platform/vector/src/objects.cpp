// Draw objects of a scene: keys (listing) and device boxes (bounds). The listing takes the
// Cairo replay's own walk, so an object here is exactly one step of the replay.
#include "platform/vector/objects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>

#include "draw_walk.h"
#include "font_faces.h"
#include "platform/vector/hash.h"
#include "scaled_fonts.h"
#include "step_reach.h"

namespace platform::vector {
namespace {

float word_f(std::uint32_t w) {
  return std::bit_cast<float>(w);
}

// A box for what cannot be bounded (non-finite coordinates): larger than any frame.
constexpr geom::Rect kEverywhere{-1e9, -1e9, 1e9, 1e9};
// Device pixels added around every box: antialiasing reaches the pixels an edge crosses, and
// glyph origins are rounded to the pixel grid.
constexpr double kMarginPx = 2;

bool finite(const geom::Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

geom::Affine transform_of(const Encoding& e, std::int32_t index) {
  return index >= 0 ? e.transforms[std::size_t(index)].to_affine() : geom::Affine{};
}

Style style_of(const Encoding& e, std::int32_t index) {
  return index >= 0 ? e.styles[std::size_t(index)] : Style{};
}

// The device box of a user-space box under `t`, with the margin; kEverywhere when unbounded.
geom::Rect to_device(const geom::Affine& t, const geom::Rect& user) {
  if (user.is_empty())
    return {};
  if (!finite(user))
    return kEverywhere;
  const geom::Rect d = geom::transform_rect_bbox(t, user);
  if (!finite(d))
    return kEverywhere;
  return d.inflate(kMarginPx, kMarginPx);
}

// How far a stroke's ink reaches past its path's control points, in user units.
double stroke_reach(const Style& s) {
  const double half = std::abs(double(word_f(s.line_width))) * 0.5;
  double factor = 1;
  if (Join((s.flags >> 2) & 3) == Join::Miter)
    factor = std::max(factor, (s.flags >> 16) / 64.0);
  if (Cap((s.flags >> 4) & 3) == Cap::Square || Cap((s.flags >> 6) & 3) == Cap::Square)
    factor = std::max(factor, std::numbers::sqrt2);
  return half * factor;
}

// The box of the path's control points (which holds its curves), in user space.
geom::Rect path_box(const Encoding& e, const DrawObject& o) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool any = false, bad = false;
  std::size_t pd = o.path_data;
  auto take = [&](std::size_t points) {
    for (std::size_t k = 0; k < points; ++k, pd += 2) {
      if (pd + 1 >= e.path_data.size())
        return;
      const double x = word_f(e.path_data[pd]), y = word_f(e.path_data[pd + 1]);
      if (!std::isfinite(x) || !std::isfinite(y)) {
        bad = true;
        continue;
      }
      any = true;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  };
  for (std::size_t i = o.path_begin; i < o.path_end; ++i) {
    switch (PathTag(e.path_tags[i])) {
    case PathTag::MoveTo:
    case PathTag::LineTo:
      take(1);
      break;
    case PathTag::QuadTo:
      take(2);
      break;
    case PathTag::CubicTo:
      take(3);
      break;
    default:
      break;
    }
  }
  if (bad)
    return {-INFINITY, -INFINITY, INFINITY, INFINITY};
  if (!any)
    return {};
  // A degenerate path (a line) still has ink when stroked: keep its zero-width box.
  return {x0, y0, x1, y1};
}

geom::Rect shape_bounds(const Encoding& e, const DrawObject& o, const Style& style) {
  geom::Rect box = path_box(e, o);
  if (!(box.x1 >= box.x0 && box.y1 >= box.y0))
    return {};
  if (style.is_stroke()) {
    const double r = stroke_reach(style);
    box = box.inflate(r, r);
  }
  if (box.x1 == box.x0 || box.y1 == box.y0)
    return {}; // a filled line covers nothing
  return to_device(transform_of(e, o.transform), box);
}

geom::Rect blur_bounds(const Encoding& e, const DrawObject& o) {
  const std::uint32_t* dd = e.draw_data.data() + o.draw_data;
  const geom::Rect r{word_f(dd[4]), word_f(dd[5]), word_f(dd[6]), word_f(dd[7])};
  const double sd = word_f(dd[9]);
  if (!std::isfinite(sd) || r.is_empty() || word_f(dd[3]) <= 0)
    return {};
  // The replay's mask covers the rectangle and three deviations and a pixel around it, in
  // whole mask pixels: one more unit covers the rounding.
  return to_device(transform_of(e, o.transform), r.inflate(3 * sd + 2, 3 * sd + 2));
}

// The glyph run of a glyph object with the glyphs it draws; none when the object names no run
// of the scene or its run draws no glyphs.
struct DrawnRun {
  const GlyphRun& run;
  std::span<const Glyph> glyphs;
};

std::optional<DrawnRun> drawn_run(const Encoding& e, const DrawObject& o) {
  const auto& runs = e.resources.glyph_runs;
  if (o.glyph_run < 0 || std::size_t(o.glyph_run) >= runs.size())
    return std::nullopt;
  const GlyphRun& run = runs[std::size_t(o.glyph_run)];
  const std::span<const Glyph> glyphs = detail::drawn_glyphs(e, run);
  if (glyphs.empty())
    return std::nullopt;
  return DrawnRun{run, glyphs};
}

geom::Rect glyph_bounds(const Encoding& e, const DrawObject& o) {
  const std::optional<DrawnRun> drawn = drawn_run(e, o);
  if (!drawn)
    return {};
  const GlyphRun& run = drawn->run;
  cairo_font_face_t* face = detail::font_face_for(run.font);
  if (!face)
    return {};
  const geom::Affine fm = detail::run_font_matrix(run);
  const geom::Affine t = transform_of(e, o.transform);
  const cairo_matrix_t font_matrix{fm.a, fm.b, fm.c, fm.d, fm.e, fm.f};
  const cairo_matrix_t ctm{t.a, t.b, t.c, t.d, t.e, t.f};
  const detail::ScaledFontLease lease = detail::lease_scaled_font(
      detail::ScaledFontKey(face, font_matrix, ctm, detail::glyph_font_options()));
  cairo_scaled_font_t* font = lease.font();
  if (!font)
    return kEverywhere;
  const std::vector<cairo_glyph_t> glyphs = detail::cairo_glyphs(drawn->glyphs);
  cairo_text_extents_t ext{};
  cairo_scaled_font_glyph_extents(font, glyphs.data(), int(glyphs.size()), &ext);
  const bool ok = cairo_scaled_font_status(font) == CAIRO_STATUS_SUCCESS;
  if (!ok)
    return kEverywhere;
  if (!(ext.width > 0 && ext.height > 0))
    return {};
  // Cairo gives the bearings from the first glyph's origin, not the run's.
  const double ox = glyphs[0].x + ext.x_bearing, oy = glyphs[0].y + ext.y_bearing;
  geom::Rect box{ox, oy, ox + ext.width, oy + ext.height};
  if (run.style.is_stroke()) {
    const double r = stroke_reach(run.style);
    box = box.inflate(r, r);
  }
  return to_device(t, box);
}

// Every glyph's origin with the font's em box around it.
geom::Rect glyph_reach(const Encoding& e, const DrawObject& o) {
  const std::optional<DrawnRun> drawn = drawn_run(e, o);
  if (!drawn)
    return {};
  const GlyphRun& run = drawn->run;
  const std::optional<geom::Rect> em = detail::font_em_box(run.font);
  if (!em)
    return {};
  const geom::Rect glyph = geom::transform_rect_bbox(detail::run_font_matrix(run), *em);
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Glyph& g : drawn->glyphs) {
    x0 = std::min(x0, double(g.x));
    y0 = std::min(y0, double(g.y));
    x1 = std::max(x1, double(g.x));
    y1 = std::max(y1, double(g.y));
  }
  geom::Rect box{x0 + glyph.x0, y0 + glyph.y0, x1 + glyph.x1, y1 + glyph.y1};
  if (run.style.is_stroke()) {
    const double r = stroke_reach(run.style);
    box = box.inflate(r, r);
  }
  // A NaN anywhere (not caught by the comparisons above) reaches everywhere.
  if (!finite(box) || !finite(glyph))
    return kEverywhere;
  return to_device(transform_of(e, o.transform), box);
}

void hash_brush(Hasher& h, const Encoding& e, DrawTag tag, std::uint32_t dd_offset,
                std::size_t& next_patch) {
  const std::uint32_t n = draw_data_size(tag);
  const std::uint32_t* dd = e.draw_data.data() + dd_offset;
  const bool has_patch = tag == DrawTag::LinearGradient || tag == DrawTag::RadialGradient ||
                         tag == DrawTag::SweepGradient || tag == DrawTag::Image;
  if (!has_patch) {
    for (std::uint32_t i = 0; i < n; ++i)
      h.write_u32(dd[i]);
    return;
  }
  // The slot word says nothing; what it refers to does.
  for (std::uint32_t i = 1; i < n; ++i)
    h.write_u32(dd[i]);
  const Patch* p = detail::patch_at(e, next_patch, dd_offset);
  h.write_bool(p != nullptr);
  if (!p)
    return;
  if (p->kind == PatchKind::Image) {
    h.write_u64(p->image.data.id());
    h.write_u32(p->image.width);
    h.write_u32(p->image.height);
    h.write_u8(std::uint8_t(p->image.format));
    h.write_u8(std::uint8_t(p->image.alpha_type));
    return;
  }
  h.write_u8(std::uint8_t(p->extend));
  const auto& stops = e.resources.color_stops;
  const std::uint32_t end = std::min<std::uint32_t>(p->stops_end, std::uint32_t(stops.size()));
  h.write_u32(end > p->stops_start ? end - p->stops_start : 0);
  for (std::uint32_t i = p->stops_start; i < end; ++i) {
    h.write_f32(stops[i].offset);
    h.write_f32(stops[i].color.r);
    h.write_f32(stops[i].color.g);
    h.write_f32(stops[i].color.b);
    h.write_f32(stops[i].color.a);
  }
}

void hash_glyph_run(Hasher& h, const Encoding& e, std::size_t index) {
  if (index >= e.resources.glyph_runs.size()) {
    h.write_bool(false);
    return;
  }
  const GlyphRun& r = e.resources.glyph_runs[index];
  h.write_bool(true);
  h.write_u64(r.font.data.id());
  h.write_u32(r.font.index);
  for (float v : r.transform.m)
    h.write_f32(v);
  h.write_bool(r.glyph_transform.has_value());
  if (r.glyph_transform)
    for (float v : r.glyph_transform->m)
      h.write_f32(v);
  h.write_f32(r.font_size);
  h.write_bool(r.hint);
  h.write_u32(r.style.flags);
  h.write_u32(r.style.line_width);
  h.write_u64(r.dash_pattern.size());
  for (double v : r.dash_pattern)
    h.write_f64(v);
  h.write_f64(r.dash_offset);
  const auto& glyphs = e.resources.glyphs;
  const std::uint32_t end = std::min<std::uint32_t>(r.glyphs_end, std::uint32_t(glyphs.size()));
  h.write_u32(end > r.glyphs_start ? end - r.glyphs_start : 0);
  for (std::uint32_t i = r.glyphs_start; i < end; ++i) {
    h.write_u32(glyphs[i].id);
    h.write_f32(glyphs[i].x);
    h.write_f32(glyphs[i].y);
  }
  const auto& coords = e.resources.normalized_coords;
  for (std::uint32_t i = r.coords_start; i < std::min<std::uint32_t>(r.coords_end, coords.size());
       ++i)
    h.write_u32(std::uint32_t(std::uint16_t(coords[i])));
}

} // namespace

void list_draw_objects(const Encoding& e, std::vector<DrawObject>& out) {
  out.clear();
  std::vector<std::int32_t> layers;
  std::size_t gi = 0, next_patch = 0;
  detail::walk_draw_steps(e, [&](const detail::DrawStep& step) {
    const DrawTag tag = step.tag;
    const std::size_t dd = step.draw_data;
    DrawObject o{.tag = tag,
                 .path_begin = std::uint32_t(step.path_begin),
                 .path_end = std::uint32_t(step.path_end),
                 .path_data = std::uint32_t(step.path_data_begin),
                 .draw_data = std::uint32_t(dd),
                 .transform = step.transform,
                 .style = step.style,
                 .layer = layers.empty() ? -1 : layers.back()};
    Hasher h;
    h.write_u32(std::uint32_t(tag));
    h.write_u64(o.layer >= 0 ? out[std::size_t(o.layer)].key : 0);
    // The replay's order: an EndClip closes a layer whatever its path says; a glyph path
    // draws its run whatever its tag.
    if (tag == DrawTag::EndClip) {
      for (std::uint32_t k = 0; k < draw_data_size(tag); ++k)
        h.write_u32(e.draw_data[dd + k]);
      if (!layers.empty())
        layers.pop_back();
    } else {
      for (float v : transform_of(e, step.transform).coeffs())
        h.write_f64(v);
      const Style s = style_of(e, step.style);
      h.write_u32(s.flags);
      h.write_u32(s.line_width);
      if (step.glyphs) {
        o.glyph_run = std::int32_t(gi);
        hash_glyph_run(h, e, gi++);
      } else {
        for (std::size_t k = step.path_begin; k < step.path_end; ++k) {
          const auto pt = PathTag(e.path_tags[k]);
          if (pt != PathTag::Transform && pt != PathTag::Style)
            h.write_u8(std::uint8_t(pt));
        }
        h.write_u64(step.path_data_end - step.path_data_begin);
        for (std::size_t k = step.path_data_begin; k < step.path_data_end && k < e.path_data.size();
             ++k)
          h.write_u32(e.path_data[k]);
      }
      hash_brush(h, e, tag, std::uint32_t(dd), next_patch);
    }
    o.key = h.finish();
    out.push_back(o);
    if (tag == DrawTag::BeginClip && !step.glyphs)
      layers.push_back(std::int32_t(out.size() - 1));
  });
}

ObjectBounds::ObjectBounds(const Encoding& encoding, std::span<const DrawObject> objects,
                           BoundsCache& cache)
    : m_encoding(encoding), m_objects(objects), m_cache(cache) {
  if (m_cache.known.size() != objects.size()) {
    m_cache.boxes.assign(objects.size(), geom::Rect{});
    m_cache.known.assign(objects.size(), 0);
  }
}

void ObjectBounds::seed(std::size_t index, const geom::Rect& box) {
  m_cache.boxes[index] = box;
  m_cache.known[index] = 1;
}

namespace {

// What a step other than a glyph run or a clip's end can touch: its shape under its style (a
// clip's under its fill rule) or a blurred rectangle's spread; everywhere for any other tag.
geom::Rect shape_step_bounds(const Encoding& e, const DrawObject& o) {
  switch (o.tag) {
  case DrawTag::BeginClip:
    return shape_bounds(e, o, Style::fill(style_of(e, o.style).fill_rule()));
  case DrawTag::BlurredRoundedRect:
    return blur_bounds(e, o);
  case DrawTag::Color:
  case DrawTag::LinearGradient:
  case DrawTag::RadialGradient:
  case DrawTag::SweepGradient:
  case DrawTag::Image:
    return shape_bounds(e, o, style_of(e, o.style));
  case DrawTag::EndClip:
    break;
  }
  return kEverywhere;
}

} // namespace

geom::Rect ObjectBounds::own_bounds(const DrawObject& o) const {
  if (o.glyph_run >= 0)
    return glyph_bounds(m_encoding, o);
  if (o.tag == DrawTag::EndClip)
    return {};
  return shape_step_bounds(m_encoding, o);
}

geom::Rect ObjectBounds::operator()(std::size_t index) {
  if (m_cache.known[index])
    return m_cache.boxes[index];
  const DrawObject& o = m_objects[index];
  geom::Rect box;
  if (o.tag == DrawTag::EndClip) {
    box = o.layer >= 0 ? (*this)(std::size_t(o.layer)) : geom::Rect{};
  } else {
    box = own_bounds(o);
    if (o.layer >= 0 && !box.is_empty())
      box = box.intersect((*this)(std::size_t(o.layer)));
  }
  if (box.is_empty())
    box = {};
  seed(index, box);
  return box;
}

} // namespace platform::vector

namespace platform::vector::detail {

geom::Rect step_reach(const Encoding& encoding, const DrawStep& step, std::size_t glyph_run) {
  if (step.glyphs)
    return glyph_reach(
        encoding,
        {.tag = step.tag, .transform = step.transform, .glyph_run = std::int32_t(glyph_run)});
  return shape_step_bounds(encoding, {.tag = step.tag,
                                      .path_begin = std::uint32_t(step.path_begin),
                                      .path_end = std::uint32_t(step.path_end),
                                      .path_data = std::uint32_t(step.path_data_begin),
                                      .draw_data = step.draw_data,
                                      .transform = step.transform,
                                      .style = step.style});
}

} // namespace platform::vector::detail
