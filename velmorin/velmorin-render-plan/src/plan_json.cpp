// JSON readers and writers of the plan records: 1. shared helpers (colours, points, lists,
// characters); 2. the enums; 3. the records.

#include "velmorin_render_plan/plan_json.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "velmorin_core/json_record.h"

namespace velmorin_render_plan {

using velmorin_core::json_record::Field;
using velmorin_core::json_record::into;
using velmorin_core::json_record::read_f32_array;
using velmorin_core::json_record::read_finite_f32;
using velmorin_core::json_record::read_record;

namespace {

// ---- 1. shared helpers -----------------------------------------------------------------

json::Result<Rgba> read_rgba(json::Reader& r, std::string_view key) {
  float v[4];
  if (auto ok = read_f32_array(r, key, v); !ok)
    return std::unexpected(ok.error());
  return Rgba{v[0], v[1], v[2], v[3]};
}

json::Result<Point2> read_point(json::Reader& r, std::string_view key) {
  float v[2];
  if (auto ok = read_f32_array(r, key, v); !ok)
    return std::unexpected(ok.error());
  return Point2{v[0], v[1]};
}

// A JSON array read element by element with `read_one(reader)`.
template <class T, class ReadOne>
json::Result<std::vector<T>> read_list(json::Reader& r, ReadOne&& read_one) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Array)
    return std::unexpected(r.invalid_type("a sequence"));
  if (auto ok = r.begin_array(); !ok)
    return std::unexpected(ok.error());
  std::vector<T> out;
  while (true) {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      return out;
    auto item = read_one(r);
    if (!item)
      return std::unexpected(item.error());
    out.push_back(std::move(*item));
  }
}

json::Result<std::vector<Point2>> read_points(json::Reader& r, std::string_view key) {
  return read_list<Point2>(r, [&](json::Reader& rd) { return read_point(rd, key); });
}

// The code point of a string of exactly one UTF-8 character; none otherwise.
std::optional<char32_t> single_char(std::string_view s) {
  if (s.empty())
    return std::nullopt;
  const auto b0 = static_cast<unsigned char>(s[0]);
  const std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  if (s.size() != len)
    return std::nullopt;
  if (len == 1)
    return char32_t(b0);
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

json::Result<char32_t> read_char(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::String)
    return std::unexpected(r.invalid_type("a character"));
  auto s = r.read_string();
  if (!s)
    return std::unexpected(s.error());
  if (auto c = single_char(*s))
    return *c;
  return std::unexpected(
      r.error(json::messages::invalid_value(json::messages::describe_string(*s), "a character")));
}

void write_rgba(json::PrettyWriter& w, const Rgba& c) {
  w.begin_array();
  for (float v : {c.r, c.g, c.b, c.a})
    w.f32(v);
  w.end_array();
}

void write_point(json::PrettyWriter& w, const Point2& p) {
  w.begin_array();
  w.f32(p.x);
  w.f32(p.y);
  w.end_array();
}

template <class Points> void write_points(json::PrettyWriter& w, const Points& ps) {
  w.begin_array();
  for (const Point2& p : ps)
    write_point(w, p);
  w.end_array();
}

void key_f32(json::PrettyWriter& w, std::string_view k, float v) {
  w.key(k);
  w.f32(v);
}

void key_rgba(json::PrettyWriter& w, std::string_view k, const Rgba& c) {
  w.key(k);
  write_rgba(w, c);
}

// ---- 2. enums --------------------------------------------------------------------------

constexpr std::array<std::string_view, 5> kLayers = {"Materia", "Psique", "Poder", "Oro",
                                                     "Degradacion"};
constexpr std::array<std::string_view, 3> kModes = {"Composite", "Heatmap", "Tribes"};
constexpr std::array<std::string_view, 3> kPrims = {"Fill", "Stroke", "Disc"};

// The mode of a variant index without data (Heatmap carries its layer).
RenderMode unit_mode(std::size_t index) {
  if (index == 2)
    return render_mode::Tribes{};
  return render_mode::Composite{};
}

// ---- 3. record fields ------------------------------------------------------------------

constexpr std::array<Field, 6> kQuadFields = {{{"rgba"}, {"x"}, {"y"}, {"w"}, {"h"}, {"depth"}}};
constexpr std::array<Field, 3> kPolygonFields = {{{"points"}, {"rgba"}, {"depth"}}};
constexpr std::array<Field, 6> kGlyphFields = {
    {{"ch"}, {"x"}, {"y"}, {"size"}, {"rgba"}, {"depth"}}};
constexpr std::array<Field, 2> kFillFields = {{{"points"}, {"rgba"}}};
constexpr std::array<Field, 3> kStrokeFields = {{{"points"}, {"width"}, {"rgba"}}};
constexpr std::array<Field, 4> kDiscFields = {{{"cx"}, {"cy"}, {"r"}, {"rgba"}}};
constexpr std::array<Field, 5> kPlanFields = {
    {{"quads"}, {"polygons"}, {"glyphs"}, {"sprites"}, {"bounds"}}};
constexpr std::array<Field, 6> kPaletteFields = {
    {{"background"}, {"materia"}, {"psique"}, {"poder"}, {"oro"}, {"degradacion"}}};
constexpr std::array<Field, 4> kViewportFields = {{{"min_x"}, {"min_y"}, {"max_x"}, {"max_y"}}};
constexpr std::array<Field, 16> kConfigFields = {{{"palette"},
                                                  {"agent_color"},
                                                  {"area_color"},
                                                  {"base_color"},
                                                  {"sprite_color"},
                                                  {"shadow_color"},
                                                  {"shadow_dir"},
                                                  {"radius_scale"},
                                                  {"agent_size"},
                                                  {"agent_lift"},
                                                  {"sprite_size"},
                                                  {"sprite_lift"},
                                                  {"terrace_levels"},
                                                  {"terrace_threshold"},
                                                  {"mode"},
                                                  {"texture"}}};

json::Result<Bounds> read_bounds(json::Reader& r) {
  float v[4];
  if (auto ok = read_f32_array(r, "bounds", v); !ok)
    return std::unexpected(ok.error());
  return Bounds{v[0], v[1], v[2], v[3]};
}

json::Result<sprite_prim::Fill> read_fill(json::Reader& r) {
  return read_record(
      r, "struct variant SpritePrim::Fill", "struct variant SpritePrim::Fill with 2 elements",
      kFillFields, sprite_prim::Fill{},
      [](json::Reader& rd, sprite_prim::Fill& f, std::size_t i) -> json::Result<void> {
        if (i == 0)
          return into(f.points, [&] { return read_points(rd, "points"); });
        return into(f.rgba, [&] { return read_rgba(rd, "rgba"); });
      });
}

json::Result<sprite_prim::Stroke> read_stroke(json::Reader& r) {
  return read_record(
      r, "struct variant SpritePrim::Stroke", "struct variant SpritePrim::Stroke with 3 elements",
      kStrokeFields, sprite_prim::Stroke{},
      [](json::Reader& rd, sprite_prim::Stroke& s, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return into(s.points, [&] { return read_points(rd, "points"); });
        case 1:
          return into(s.width, [&] { return read_finite_f32(rd, "width"); });
        default:
          return into(s.rgba, [&] { return read_rgba(rd, "rgba"); });
        }
      });
}

json::Result<sprite_prim::Disc> read_disc(json::Reader& r) {
  return read_record(
      r, "struct variant SpritePrim::Disc", "struct variant SpritePrim::Disc with 4 elements",
      kDiscFields, sprite_prim::Disc{},
      [](json::Reader& rd, sprite_prim::Disc& d, std::size_t i) -> json::Result<void> {
        if (i == 3)
          return into(d.rgba, [&] { return read_rgba(rd, "rgba"); });
        float* const fields[3] = {&d.cx, &d.cy, &d.r};
        return into(*fields[i], [&] { return read_finite_f32(rd, kDiscFields[i].key); });
      });
}

} // namespace

json::Result<RenderLayer> read_render_layer(json::Reader& r) {
  auto index = velmorin_core::json_record::read_unit_enum(r, "enum RenderLayer", kLayers);
  if (!index)
    return std::unexpected(index.error());
  return RenderLayer(*index);
}

json::Result<RenderMode> read_render_mode(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == json::Kind::String) {
    auto name = r.read_string();
    if (!name)
      return std::unexpected(name.error());
    auto index = velmorin_core::json_record::variant_index(r, *name, kModes);
    if (!index)
      return std::unexpected(index.error());
    if (*index == 1)
      return std::unexpected(
          r.error(json::messages::invalid_type("unit variant", "newtype variant")));
    return unit_mode(*index);
  }
  if (*kind != json::Kind::Object)
    return std::unexpected(r.invalid_type("enum RenderMode"));
  auto index = velmorin_core::json_record::begin_variant(r, kModes);
  if (!index)
    return std::unexpected(index.error());
  json::Result<RenderMode> mode = unit_mode(*index);
  if (*index == 1) {
    auto layer = read_render_layer(r);
    if (!layer)
      return std::unexpected(layer.error());
    mode = RenderMode{render_mode::Heatmap{*layer}};
  } else if (auto ok = r.read_null(); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = r.end_variant_object(); !ok)
    return std::unexpected(ok.error());
  return mode;
}

json::Result<SpritePrim> read_sprite_prim(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Object)
    return std::unexpected(r.invalid_type("enum SpritePrim"));
  auto index = velmorin_core::json_record::begin_variant(r, kPrims);
  if (!index)
    return std::unexpected(index.error());
  json::Result<SpritePrim> prim = std::unexpected(json::Error{});
  switch (*index) {
  case 0:
    prim = read_fill(r);
    break;
  case 1:
    prim = read_stroke(r);
    break;
  default:
    prim = read_disc(r);
    break;
  }
  if (!prim)
    return prim;
  if (auto ok = r.end_variant_object(); !ok)
    return std::unexpected(ok.error());
  return prim;
}

json::Result<Quad> read_quad(json::Reader& r) {
  return read_record(r, "struct Quad", "struct Quad with 6 elements", kQuadFields, Quad{},
                     [](json::Reader& rd, Quad& q, std::size_t i) -> json::Result<void> {
                       if (i == 0)
                         return into(q.rgba, [&] { return read_rgba(rd, "rgba"); });
                       float* const fields[6] = {nullptr, &q.x, &q.y, &q.w, &q.h, &q.depth};
                       return into(*fields[i],
                                   [&] { return read_finite_f32(rd, kQuadFields[i].key); });
                     });
}

json::Result<Polygon> read_polygon(json::Reader& r) {
  return read_record(
      r, "struct Polygon", "struct Polygon with 3 elements", kPolygonFields, Polygon{},
      [](json::Reader& rd, Polygon& p, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0: {
          auto pts = read_points(rd, "points");
          if (!pts)
            return std::unexpected(pts.error());
          if (pts->size() != 4)
            return std::unexpected(
                rd.error(json::messages::invalid_length(pts->size(), "an array of length 4")));
          std::copy(pts->begin(), pts->end(), p.points.begin());
          return {};
        }
        case 1:
          return into(p.rgba, [&] { return read_rgba(rd, "rgba"); });
        default:
          return into(p.depth, [&] { return read_finite_f32(rd, "depth"); });
        }
      });
}

json::Result<Glyph> read_glyph(json::Reader& r) {
  return read_record(r, "struct Glyph", "struct Glyph with 6 elements", kGlyphFields, Glyph{},
                     [](json::Reader& rd, Glyph& g, std::size_t i) -> json::Result<void> {
                       if (i == 0)
                         return into(g.ch, [&] { return read_char(rd); });
                       if (i == 4)
                         return into(g.rgba, [&] { return read_rgba(rd, "rgba"); });
                       float* const fields[6] = {nullptr, &g.x, &g.y, &g.size, nullptr, &g.depth};
                       return into(*fields[i],
                                   [&] { return read_finite_f32(rd, kGlyphFields[i].key); });
                     });
}

json::Result<RenderPlan> read_render_plan(json::Reader& r) {
  return read_record(
      r, "struct RenderPlan", "struct RenderPlan with 5 elements", kPlanFields, RenderPlan{},
      [](json::Reader& rd, RenderPlan& p, std::size_t i) -> json::Result<void> {
        switch (i) {
        case 0:
          return into(p.quads, [&] { return read_list<Quad>(rd, read_quad); });
        case 1:
          return into(p.polygons, [&] { return read_list<Polygon>(rd, read_polygon); });
        case 2:
          return into(p.glyphs, [&] { return read_list<Glyph>(rd, read_glyph); });
        case 3:
          return into(p.sprites, [&] { return read_list<SpritePrim>(rd, read_sprite_prim); });
        default:
          return into(p.bounds, [&] { return read_bounds(rd); });
        }
      });
}

json::Result<Palette> read_palette(json::Reader& r) {
  return read_record(r, "struct Palette", "struct Palette with 6 elements", kPaletteFields,
                     Palette{},
                     [](json::Reader& rd, Palette& p, std::size_t i) -> json::Result<void> {
                       Rgba& slot = i == 0 ? p.background : p.layers[i - 1];
                       return into(slot, [&] { return read_rgba(rd, kPaletteFields[i].key); });
                     });
}

json::Result<Viewport> read_viewport(json::Reader& r) {
  return read_record(
      r, "struct Viewport", "struct Viewport with 4 elements", kViewportFields, Viewport{},
      [](json::Reader& rd, Viewport& v, std::size_t i) -> json::Result<void> {
        float* const fields[4] = {&v.min_x, &v.min_y, &v.max_x, &v.max_y};
        return into(*fields[i], [&] { return read_finite_f32(rd, kViewportFields[i].key); });
      });
}

json::Result<PlanConfig> read_plan_config(json::Reader& r) {
  return read_record(r, "struct PlanConfig", "struct PlanConfig with 16 elements", kConfigFields,
                     PlanConfig{},
                     [](json::Reader& rd, PlanConfig& c, std::size_t i) -> json::Result<void> {
                       const std::string_view key = kConfigFields[i].key;
                       Rgba* const colors[6] = {nullptr,       &c.agent_color,  &c.area_color,
                                                &c.base_color, &c.sprite_color, &c.shadow_color};
                       float* const numbers[14] = {nullptr,        nullptr,
                                                   nullptr,        nullptr,
                                                   nullptr,        nullptr,
                                                   nullptr,        &c.radius_scale,
                                                   &c.agent_size,  &c.agent_lift,
                                                   &c.sprite_size, &c.sprite_lift,
                                                   nullptr,        &c.terrace_threshold};
                       if (i == 0)
                         return into(c.palette, [&] { return read_palette(rd); });
                       if (i < 6)
                         return into(*colors[i], [&] { return read_rgba(rd, key); });
                       if (i == 6)
                         return into(c.shadow_dir, [&] { return read_point(rd, key); });
                       if (i == 12)
                         return into(c.terrace_levels, [&] { return rd.read_u32(); });
                       if (i == 14)
                         return into(c.mode, [&] { return read_render_mode(rd); });
                       if (i == 15)
                         return into(c.texture, [&] { return rd.read_bool(); });
                       return into(*numbers[i], [&] { return read_finite_f32(rd, key); });
                     });
}

void write_render_layer(json::PrettyWriter& w, RenderLayer l) {
  w.string(kLayers[std::size_t(l)]);
}

void write_render_mode(json::PrettyWriter& w, const RenderMode& m) {
  if (const auto* h = std::get_if<render_mode::Heatmap>(&m)) {
    w.begin_object();
    w.key(kModes[1]);
    write_render_layer(w, h->layer);
    w.end_object();
  } else {
    w.string(std::holds_alternative<render_mode::Composite>(m) ? kModes[0] : kModes[2]);
  }
}

void write_sprite_prim(json::PrettyWriter& w, const SpritePrim& s) {
  w.begin_object();
  w.key(kPrims[s.index()]);
  w.begin_object();
  if (const auto* f = std::get_if<sprite_prim::Fill>(&s)) {
    w.key("points");
    write_points(w, f->points);
    key_rgba(w, "rgba", f->rgba);
  } else if (const auto* st = std::get_if<sprite_prim::Stroke>(&s)) {
    w.key("points");
    write_points(w, st->points);
    key_f32(w, "width", st->width);
    key_rgba(w, "rgba", st->rgba);
  } else if (const auto* d = std::get_if<sprite_prim::Disc>(&s)) {
    key_f32(w, "cx", d->cx);
    key_f32(w, "cy", d->cy);
    key_f32(w, "r", d->r);
    key_rgba(w, "rgba", d->rgba);
  }
  w.end_object();
  w.end_object();
}

void write_quad(json::PrettyWriter& w, const Quad& q) {
  w.begin_object();
  key_rgba(w, "rgba", q.rgba);
  key_f32(w, "x", q.x);
  key_f32(w, "y", q.y);
  key_f32(w, "w", q.w);
  key_f32(w, "h", q.h);
  key_f32(w, "depth", q.depth);
  w.end_object();
}

void write_polygon(json::PrettyWriter& w, const Polygon& p) {
  w.begin_object();
  w.key("points");
  write_points(w, p.points);
  key_rgba(w, "rgba", p.rgba);
  key_f32(w, "depth", p.depth);
  w.end_object();
}

void write_glyph(json::PrettyWriter& w, const Glyph& g) {
  w.begin_object();
  w.key("ch");
  w.string(to_utf8(g.ch));
  key_f32(w, "x", g.x);
  key_f32(w, "y", g.y);
  key_f32(w, "size", g.size);
  key_rgba(w, "rgba", g.rgba);
  key_f32(w, "depth", g.depth);
  w.end_object();
}

void write_render_plan(json::PrettyWriter& w, const RenderPlan& plan) {
  const auto list = [&](std::string_view key, const auto& items, auto write_one) {
    w.key(key);
    w.begin_array();
    for (const auto& item : items)
      write_one(w, item);
    w.end_array();
  };
  w.begin_object();
  list("quads", plan.quads, write_quad);
  list("polygons", plan.polygons, write_polygon);
  list("glyphs", plan.glyphs, write_glyph);
  list("sprites", plan.sprites, write_sprite_prim);
  w.key("bounds");
  w.begin_array();
  for (float v : {plan.bounds.min_x, plan.bounds.min_y, plan.bounds.max_x, plan.bounds.max_y})
    w.f32(v);
  w.end_array();
  w.end_object();
}

void write_palette(json::PrettyWriter& w, const Palette& p) {
  w.begin_object();
  key_rgba(w, "background", p.background);
  for (std::size_t k = 0; k < 5; ++k)
    key_rgba(w, kPaletteFields[k + 1].key, p.layers[k]);
  w.end_object();
}

void write_viewport(json::PrettyWriter& w, const Viewport& v) {
  w.begin_object();
  key_f32(w, "min_x", v.min_x);
  key_f32(w, "min_y", v.min_y);
  key_f32(w, "max_x", v.max_x);
  key_f32(w, "max_y", v.max_y);
  w.end_object();
}

void write_plan_config(json::PrettyWriter& w, const PlanConfig& c) {
  w.begin_object();
  w.key("palette");
  write_palette(w, c.palette);
  key_rgba(w, "agent_color", c.agent_color);
  key_rgba(w, "area_color", c.area_color);
  key_rgba(w, "base_color", c.base_color);
  key_rgba(w, "sprite_color", c.sprite_color);
  key_rgba(w, "shadow_color", c.shadow_color);
  w.key("shadow_dir");
  write_point(w, c.shadow_dir);
  key_f32(w, "radius_scale", c.radius_scale);
  key_f32(w, "agent_size", c.agent_size);
  key_f32(w, "agent_lift", c.agent_lift);
  key_f32(w, "sprite_size", c.sprite_size);
  key_f32(w, "sprite_lift", c.sprite_lift);
  w.key("terrace_levels");
  w.u64(c.terrace_levels);
  key_f32(w, "terrace_threshold", c.terrace_threshold);
  w.key("mode");
  write_render_mode(w, c.mode);
  w.key("texture");
  w.boolean(c.texture);
  w.end_object();
}

} // namespace velmorin_render_plan
