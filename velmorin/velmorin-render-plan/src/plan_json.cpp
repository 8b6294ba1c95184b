// JSON readers and writers of the plan records: 1. codecs of the plan's value types;
// 2. the record tables; 3. the enums; 4. the records.

#include "velmorin_render_plan/plan_json.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/json/record.h"

namespace velmorin_render_plan {

namespace {

// ---- 1. codecs -------------------------------------------------------------------------

using Color = json::F32Tuple<&Rgba::r, &Rgba::g, &Rgba::b, &Rgba::a>;
using Point = json::F32Tuple<&Point2::x, &Point2::y>;
using Points = json::List<Point>;
using BoundsCodec =
    json::F32Tuple<&Bounds::min_x, &Bounds::min_y, &Bounds::max_x, &Bounds::max_y>;
using Mode = json::Via<read_render_mode, write_render_mode>;

// A polygon's corners: a list of points that must hold exactly four.
struct Corners {
  // Reads into a temporary vector with the ordinary list codec, so any length parses first. It
  // then rejects every length but four and reports the length it found. Only on success is `out`
  // overwritten, so a failed read leaves it untouched.
  [[nodiscard]] static json::Result<void> read(json::Reader& r, std::array<Point2, 4>& out,
                                               std::string_view key) {
    std::vector<Point2> points;
    if (auto ok = Points::read(r, points, key); !ok)
      return ok;
    if (points.size() != out.size()) {
      return std::unexpected(
          r.error(json::messages::invalid_length(points.size(), "an array of length 4")));
    }
    // The size was checked above, so exactly four points are copied.
    std::copy(points.begin(), points.end(), out.begin());
    return {};
  }
  // Writes the corners as a plain array of points, the same shape read accepts, so a written
  // polygon reads back unchanged.
  static void write(json::PrettyWriter& w, const std::array<Point2, 4>& points) {
    w.begin_array();
    for (const Point2& p : points)
      Point::write(w, p);
    w.end_array();
  }
};

// One layer's colour of a palette, a field of its own.
template <RenderLayer L> struct LayerColor {
  // The field is bound to the whole layers array, and L picks the slot by its enum value. This
  // lets kPalette map five JSON keys to five entries of a single array.
  [[nodiscard]] static json::Result<void> read(json::Reader& r, std::array<Rgba, 5>& layers,
                                               std::string_view key) {
    return Color::read(r, layers[std::size_t(L)], key);
  }
  static void write(json::PrettyWriter& w, const std::array<Rgba, 5>& layers) {
    Color::write(w, layers[std::size_t(L)]);
  }
};

// ---- 2. record tables ------------------------------------------------------------------

constexpr auto kQuad = json::record<Quad>(
    "Quad", {json::field<&Quad::rgba, Color>("rgba"), json::field<&Quad::x, json::F32>("x"),
             json::field<&Quad::y, json::F32>("y"), json::field<&Quad::w, json::F32>("w"),
             json::field<&Quad::h, json::F32>("h"),
             json::field<&Quad::depth, json::F32>("depth")});

// The points go through Corners, so a polygon with more or fewer than four corners fails to read.
constexpr auto kPolygon = json::record<Polygon>(
    "Polygon",
    {json::field<&Polygon::points, Corners>("points"), json::field<&Polygon::rgba, Color>("rgba"),
     json::field<&Polygon::depth, json::F32>("depth")});

// Each table pairs a record name with its fields; read_record and write_record walk the list to
// read or write every field.
constexpr auto kGlyph = json::record<Glyph>(
    "Glyph", {json::field<&Glyph::ch, json::Char>("ch"), json::field<&Glyph::x, json::F32>("x"),
              json::field<&Glyph::y, json::F32>("y"),
              json::field<&Glyph::size, json::F32>("size"),
              json::field<&Glyph::rgba, Color>("rgba"),
              json::field<&Glyph::depth, json::F32>("depth")});

// The sprite bodies read as "struct variant SpritePrim::Fill" and so on.
constexpr auto kFill = json::record<sprite_prim::Fill>(
    "variant SpritePrim::Fill", {json::field<&sprite_prim::Fill::points, Points>("points"),
                                 json::field<&sprite_prim::Fill::rgba, Color>("rgba")});

// The stroke width is a plain float, read and written as given.
constexpr auto kStroke = json::record<sprite_prim::Stroke>(
    "variant SpritePrim::Stroke",
    {json::field<&sprite_prim::Stroke::points, Points>("points"),
     json::field<&sprite_prim::Stroke::width, json::F32>("width"),
     json::field<&sprite_prim::Stroke::rgba, Color>("rgba")});

// A disc is its centre (cx, cy), its radius r and a colour.
constexpr auto kDisc = json::record<sprite_prim::Disc>(
    "variant SpritePrim::Disc", {json::field<&sprite_prim::Disc::cx, json::F32>("cx"),
                                 json::field<&sprite_prim::Disc::cy, json::F32>("cy"),
                                 json::field<&sprite_prim::Disc::r, json::F32>("r"),
                                 json::field<&sprite_prim::Disc::rgba, Color>("rgba")});

// The icon's box uses the same four-float tuple as the plan's bounds: min_x, min_y, max_x, max_y.
constexpr auto kConceptIcon = json::record<ConceptIcon>(
    "ConceptIcon", {json::field<&ConceptIcon::index, json::U32>("index"),
                    json::field<&ConceptIcon::box, BoundsCodec>("box")});

// The table does not tie the length of z to width × height. height_at and point_under treat a
// shorter z as no terrain.
constexpr auto kTerrain = json::record<Terrain>(
    "Terrain", {json::field<&Terrain::width, json::U32>("width"),
                json::field<&Terrain::height, json::U32>("height"),
                json::field<&Terrain::z, json::List<json::F32>>("z")});

// Sprites are a variant rather than a record, so they go through read_sprite_prim and
// write_sprite_prim via json::Via. The other lists nest record tables.
constexpr auto kRenderPlan = json::record<RenderPlan>(
    "RenderPlan",
    {json::field<&RenderPlan::quads, json::List<json::Nested<kQuad>>>("quads"),
     json::field<&RenderPlan::polygons, json::List<json::Nested<kPolygon>>>("polygons"),
     json::field<&RenderPlan::glyphs, json::List<json::Nested<kGlyph>>>("glyphs"),
     json::field<&RenderPlan::sprites,
                 json::List<json::Via<read_sprite_prim, write_sprite_prim>>>("sprites"),
     json::field<&RenderPlan::icons, json::List<json::Nested<kConceptIcon>>>("icons"),
     json::field<&RenderPlan::terrain, json::Nested<kTerrain>>("terrain"),
     json::field<&RenderPlan::bounds, BoundsCodec>("bounds")});

// All five layer keys target Palette::layers; the template argument of each LayerColor selects its
// slot.
constexpr auto kPalette = json::record<Palette>(
    "Palette",
    {json::field<&Palette::background, Color>("background"),
     json::field<&Palette::layers, LayerColor<RenderLayer::Materia>>("materia"),
     json::field<&Palette::layers, LayerColor<RenderLayer::Psique>>("psique"),
     json::field<&Palette::layers, LayerColor<RenderLayer::Poder>>("poder"),
     json::field<&Palette::layers, LayerColor<RenderLayer::Oro>>("oro"),
     json::field<&Palette::layers, LayerColor<RenderLayer::Degradacion>>("degradacion")});

constexpr auto kViewport = json::record<Viewport>(
    "Viewport", {json::field<&Viewport::min_x, json::F32>("min_x"),
                 json::field<&Viewport::min_y, json::F32>("min_y"),
                 json::field<&Viewport::max_x, json::F32>("max_x"),
                 json::field<&Viewport::max_y, json::F32>("max_y")});

using C = PlanConfig;
// The render mode goes through Via, so it uses the tagged-variant codec defined below.
constexpr auto kPlanConfig = json::record<PlanConfig>(
    "PlanConfig", {json::field<&C::palette, json::Nested<kPalette>>("palette"),
                   json::field<&C::agent_color, Color>("agent_color"),
                   json::field<&C::area_color, Color>("area_color"),
                   json::field<&C::base_color, Color>("base_color"),
                   json::field<&C::sprite_color, Color>("sprite_color"),
                   json::field<&C::shadow_color, Color>("shadow_color"),
                   json::field<&C::shadow_dir, Point>("shadow_dir"),
                   json::field<&C::radius_scale, json::F32>("radius_scale"),
                   json::field<&C::agent_size, json::F32>("agent_size"),
                   json::field<&C::agent_lift, json::F32>("agent_lift"),
                   json::field<&C::sprite_size, json::F32>("sprite_size"),
                   json::field<&C::sprite_lift, json::F32>("sprite_lift"),
                   json::field<&C::terrace_levels, json::U32>("terrace_levels"),
                   json::field<&C::terrace_threshold, json::F32>("terrace_threshold"),
                   json::field<&C::mode, Mode>("mode"),
                   json::field<&C::texture, json::Bool>("texture")});

// ---- 3. enums --------------------------------------------------------------------------

constexpr std::array<std::string_view, 5> kLayers = {"Materia", "Psique", "Poder", "Oro",
                                                     "Degradacion"};
// The order here is relied on: kModeAlternatives and write_render_mode name Composite, Heatmap and
// Tribes by the indices 0, 1 and 2.
constexpr std::array<std::string_view, 3> kModes = {"Composite", "Heatmap", "Tribes"};
// This order must follow the order of the SpritePrim alternatives: write_sprite_prim picks the key
// by s.index(), and read_sprite_prim maps 0, 1 and 2 to Fill, Stroke and Disc.
constexpr std::array<std::string_view, 3> kPrims = {"Fill", "Stroke", "Disc"};

json::Result<RenderMode> read_composite(json::Reader&) { return render_mode::Composite{}; }
json::Result<RenderMode> read_tribes(json::Reader&) { return render_mode::Tribes{}; }
// The Heatmap payload is a single layer name, read with the unit-enum reader.
json::Result<RenderMode> read_heatmap(json::Reader& r) {
  auto layer = read_render_layer(r);
  if (!layer)
    return std::unexpected(layer.error());
  return render_mode::Heatmap{*layer};
}

// Composite and Tribes are unit tags, a bare string; Heatmap is a newtype holding one layer. This
// mirrors write_render_mode, which writes a string or {"Heatmap": layer}.
constexpr std::array<json::TaggedAlternative<RenderMode>, 3> kModeAlternatives = {{
    {kModes[0], json::VariantShape::Unit, read_composite},
    {kModes[1], json::VariantShape::Newtype, read_heatmap},
    {kModes[2], json::VariantShape::Unit, read_tribes},
}};

// Reads the variant's body with the given table, starting from a value-initialized T, and wraps
// the result in a SpritePrim. On failure the error is moved out unchanged.
template <class T, std::size_t N>
json::Result<SpritePrim> read_prim(json::Reader& r, const json::Record<T, N>& table) {
  auto v = json::read_record(r, table, T{});
  if (!v)
    return std::unexpected(std::move(v.error()));
  return SpritePrim(std::move(*v));
}

} // namespace

// The position found in kLayers becomes the enum value, so kLayers must list the layers in
// RenderLayer's order.
json::Result<RenderLayer> read_render_layer(json::Reader& r) {
  auto index = json::read_unit_enum(r, "enum RenderLayer", kLayers);
  if (!index)
    return std::unexpected(index.error());
  return RenderLayer(*index);
}

json::Result<RenderMode> read_render_mode(json::Reader& r) {
  return json::read_tagged_variant(r, "enum RenderMode", kModeAlternatives);
}

// Only the object form, such as {"Fill": {...}}, is accepted. Peeking first lets any other JSON
// kind fail with a type error that names enum SpritePrim.
json::Result<SpritePrim> read_sprite_prim(json::Reader& r) {
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Object)
    return std::unexpected(r.invalid_type("enum SpritePrim"));
  auto index = json::begin_variant(r, kPrims);
  if (!index)
    return std::unexpected(index.error());
  // Any index other than 0 or 1 reads a Disc.
  json::Result<SpritePrim> prim = *index == 0   ? read_prim(r, kFill)
                                  : *index == 1 ? read_prim(r, kStroke)
                                                : read_prim(r, kDisc);
  if (!prim)
    return prim;
  // The wrapping object must close after the body; if it does not, that error is returned and the
  // primitive that was read is dropped.
  if (auto ok = r.end_variant_object(); !ok)
    return std::unexpected(ok.error());
  return prim;
}

void write_render_layer(json::PrettyWriter& w, RenderLayer l) {
  // The enum value is used directly as an index into kLayers.
  w.string(kLayers[std::size_t(l)]);
}

// Heatmap is written as an object with one key. Every other alternative is written as a bare
// string: "Composite" if it holds Composite, otherwise "Tribes".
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
  // The key comes from the variant's index, so it and the body written below always name the same
  // alternative.
  w.key(kPrims[s.index()]);
  if (const auto* f = std::get_if<sprite_prim::Fill>(&s)) {
    json::write_record(w, kFill, *f);
  } else if (const auto* st = std::get_if<sprite_prim::Stroke>(&s)) {
    json::write_record(w, kStroke, *st);
  } else if (const auto* d = std::get_if<sprite_prim::Disc>(&s)) {
    json::write_record(w, kDisc, *d);
  }
  w.end_object();
}

// ---- 4. records ------------------------------------------------------------------------

json::Result<Quad> read_quad(json::Reader& r) {
  // Each reader below starts from a default-constructed record and hands it to read_record with
  // the record's table.
  return json::read_record(r, kQuad, Quad{});
}
json::Result<Polygon> read_polygon(json::Reader& r) {
  return json::read_record(r, kPolygon, Polygon{});
}
json::Result<Glyph> read_glyph(json::Reader& r) {
  return json::read_record(r, kGlyph, Glyph{});
}
json::Result<RenderPlan> read_render_plan(json::Reader& r) {
  return json::read_record(r, kRenderPlan, RenderPlan{});
}
json::Result<Palette> read_palette(json::Reader& r) {
  return json::read_record(r, kPalette, Palette{});
}
json::Result<Viewport> read_viewport(json::Reader& r) {
  return json::read_record(r, kViewport, Viewport{});
}
json::Result<PlanConfig> read_plan_config(json::Reader& r) {
  return json::read_record(r, kPlanConfig, PlanConfig{});
}

// Each writer below passes the value and its record's table to write_record.
void write_quad(json::PrettyWriter& w, const Quad& q) {
  json::write_record(w, kQuad, q);
}
void write_polygon(json::PrettyWriter& w, const Polygon& p) {
  json::write_record(w, kPolygon, p);
}
void write_glyph(json::PrettyWriter& w, const Glyph& g) {
  json::write_record(w, kGlyph, g);
}
void write_render_plan(json::PrettyWriter& w, const RenderPlan& plan) {
  json::write_record(w, kRenderPlan, plan);
}
void write_palette(json::PrettyWriter& w, const Palette& p) {
  json::write_record(w, kPalette, p);
}
void write_viewport(json::PrettyWriter& w, const Viewport& v) {
  json::write_record(w, kViewport, v);
}
void write_plan_config(json::PrettyWriter& w, const PlanConfig& c) {
  json::write_record(w, kPlanConfig, c);
}

} // namespace velmorin_render_plan
