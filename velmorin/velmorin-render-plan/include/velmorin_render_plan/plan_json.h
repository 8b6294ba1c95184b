#pragma once

// JSON form of the plan records. A record is an object with its field names as keys (or an
// array of its fields in declaration order); a colour is an array [r, g, b, a], a point
// [x, y], bounds [min_x, min_y, max_x, max_y], a glyph's character a one-character string.
// Enums are written by variant name: "Materia", "Composite", {"Heatmap": "Oro"},
// {"Fill": {...}}. Wrong shapes are reported as what was expected ("struct Quad",
// "enum SpritePrim", "struct variant SpritePrim::Disc", ...).

#include "platform/json/json.h"
#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

namespace json = platform::json;

[[nodiscard]] json::Result<Quad> read_quad(json::Reader& r);
[[nodiscard]] json::Result<Polygon> read_polygon(json::Reader& r);
[[nodiscard]] json::Result<Glyph> read_glyph(json::Reader& r);
[[nodiscard]] json::Result<SpritePrim> read_sprite_prim(json::Reader& r);
[[nodiscard]] json::Result<RenderPlan> read_render_plan(json::Reader& r);
[[nodiscard]] json::Result<Palette> read_palette(json::Reader& r);
[[nodiscard]] json::Result<PlanConfig> read_plan_config(json::Reader& r);
[[nodiscard]] json::Result<Viewport> read_viewport(json::Reader& r);
[[nodiscard]] json::Result<RenderMode> read_render_mode(json::Reader& r);
[[nodiscard]] json::Result<RenderLayer> read_render_layer(json::Reader& r);

void write_quad(json::PrettyWriter& w, const Quad& q);
void write_polygon(json::PrettyWriter& w, const Polygon& p);
void write_glyph(json::PrettyWriter& w, const Glyph& g);
void write_sprite_prim(json::PrettyWriter& w, const SpritePrim& s);
void write_render_plan(json::PrettyWriter& w, const RenderPlan& plan);
void write_palette(json::PrettyWriter& w, const Palette& p);
void write_plan_config(json::PrettyWriter& w, const PlanConfig& c);
void write_viewport(json::PrettyWriter& w, const Viewport& v);
void write_render_mode(json::PrettyWriter& w, const RenderMode& m);
void write_render_layer(json::PrettyWriter& w, RenderLayer l);

} // namespace velmorin_render_plan
