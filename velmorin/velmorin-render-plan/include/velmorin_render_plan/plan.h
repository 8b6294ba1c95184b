#pragma once

// The render plan: a flat, self-contained isometric drawing of one world state. Plan space
// is the isometric projection of grid positions with y growing downwards; depth is a sort
// key in grid units (x + y plus an offset per kind of primitive), drawn in ascending order.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmorin_render_plan {

// Straight-alpha colour, channels nominally in 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct Point2 {
  float x = 0, y = 0;
  bool operator==(const Point2&) const = default;
};

// Axis-aligned filled rectangle; (x, y) is its top-left corner.
struct Quad {
  Rgba rgba;
  float x = 0, y = 0, w = 0, h = 0;
  float depth = 0;
  bool operator==(const Quad&) const = default;
};

// Filled convex quadrilateral, corners in order around the outline.
struct Polygon {
  std::array<Point2, 4> points{};
  Rgba rgba;
  float depth = 0;
  bool operator==(const Polygon&) const = default;
};

// One character; (x, y) is the top-left of its box, `size` the font size in plan units.
struct Glyph {
  char32_t ch = 0;
  float x = 0, y = 0, size = 0;
  Rgba rgba;
  float depth = 0; // carried, but glyphs are painted in list order above everything
  bool operator==(const Glyph&) const = default;
};

// The UTF-8 form (one to four bytes) of a glyph's character.
[[nodiscard]] std::string to_utf8(char32_t ch);

namespace sprite_prim {
// Closed simple polygon, filled.
struct Fill {
  std::vector<Point2> points;
  Rgba rgba;
  bool operator==(const Fill&) const = default;
};
// Open polyline; `width` in plan units.
struct Stroke {
  std::vector<Point2> points;
  float width = 0;
  Rgba rgba;
  bool operator==(const Stroke&) const = default;
};
struct Disc {
  float cx = 0, cy = 0, r = 0;
  Rgba rgba;
  bool operator==(const Disc&) const = default;
};
} // namespace sprite_prim

// One vector primitive of a concept sprite. Sprites carry no depth: they are painted after
// every quad and polygon, in list order.
using SpritePrim = std::variant<sprite_prim::Fill, sprite_prim::Stroke, sprite_prim::Disc>;

struct Bounds {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool operator==(const Bounds&) const = default;
};

// Where a concept's icon (its plates and its sprite, or the '?' in its place) is drawn, in
// plan space: what a click on the map is tested against.
struct ConceptIcon {
  std::uint32_t index = 0; // in the world's concept list
  Bounds box;
  bool operator==(const ConceptIcon&) const = default;
};

// The height of the terrain in every cell, as the builder raised the cells and stood the
// concepts on them (height units, before the projector's height factor): what a point of the
// map is picked against (see pick.h). Row-major, `width` × `height` values; empty without a
// grid.
struct Terrain {
  std::uint32_t width = 0, height = 0;
  std::vector<float> z;
  bool operator==(const Terrain&) const = default;
};

// As the builder leaves it: quads and polygons each sorted by ascending depth (ties in
// emission order); bounds enclose every quad and polygon point, (0, 0, 0, 0) without any.
// Shared read-only (std::shared_ptr<const RenderPlan>) once built.
struct RenderPlan {
  std::vector<Quad> quads;
  std::vector<Polygon> polygons;
  std::vector<Glyph> glyphs;
  std::vector<SpritePrim> sprites;
  std::vector<ConceptIcon> icons; // in list order, so a later one is painted over an earlier
  Terrain terrain;                // of the whole grid, whatever the plan draws of it
  Bounds bounds;
  bool operator==(const RenderPlan&) const = default;
};

// A rectangle in plan space.
struct Viewport {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool operator==(const Viewport&) const = default;
};

// The five grid layers in layer order.
enum class RenderLayer : std::uint8_t {
  Materia = 0,
  Psique = 1,
  Poder = 2,
  Oro = 3,
  Degradacion = 4
};

namespace render_mode {
// Cells in the blended colour of all layers.
struct Composite {
  bool operator==(const Composite&) const = default;
};
// Cells as a heat map of one layer.
struct Heatmap {
  RenderLayer layer = RenderLayer::Materia;
  bool operator==(const Heatmap&) const = default;
};
// Cells as in Composite; agents in the colour of their tribe (chosen by the caller).
struct Tribes {
  bool operator==(const Tribes&) const = default;
};
} // namespace render_mode

using RenderMode = std::variant<render_mode::Composite, render_mode::Heatmap, render_mode::Tribes>;

// Colours of the cell colour rules: a cell without positive layers, then one per layer.
struct Palette {
  Rgba background{0.30f, 0.25f, 0.20f, 1};
  std::array<Rgba, 5> layers{{{0.30f, 0.62f, 0.32f, 1},
                              {0.16f, 0.34f, 0.66f, 1},
                              {0.78f, 0.52f, 0.32f, 1},
                              {0.92f, 0.76f, 0.28f, 1},
                              {0.46f, 0.40f, 0.50f, 1}}};

  [[nodiscard]] const Rgba& layer(RenderLayer l) const { return layers[std::size_t(l)]; }
  bool operator==(const Palette&) const = default;
};

// Every setting of the builder besides the world, projector and height weights. The
// defaults are the simulator's start values. Sizes are plan units unless said otherwise;
// they do not follow the projector's scale.
struct PlanConfig {
  Palette palette;
  Rgba agent_color{0.97f, 0.95f, 0.88f, 1};    // bodies (unless tribe-coloured), trail dots
  Rgba area_color{0.95f, 0.86f, 0.55f, 0.18f}; // a concept's influence square
  Rgba base_color{0.58f, 0.45f, 0.18f, 1};     // a concept's plate on the terrain
  Rgba sprite_color{0.98f, 0.88f, 0.42f, 1};   // raised sprite plate; handed to the sprites
  Rgba shadow_color{0.04f, 0.04f, 0.06f, 0.42f};
  Point2 shadow_dir{0.55f, 0.35f}; // grid-space shadow displacement per unit of height
  float radius_scale = 3.0f;       // plan units per grid unit of a concept's radius
  float agent_size = 2.6f;
  float agent_lift = 0.6f; // height of agent bodies above the terrain
  float sprite_size = 7.0f;
  float sprite_lift = 2.0f;         // height of a concept's sprite plate above the terrain
  std::uint32_t terrace_levels = 0; // 0: no terraces
  float terrace_threshold = 1.0f;   // cells strictly higher than this get terraces
  RenderMode mode = render_mode::Composite{};
  bool texture = false;
  bool operator==(const PlanConfig&) const = default;
};

} // namespace velmorin_render_plan
