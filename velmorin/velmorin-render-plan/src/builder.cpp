// The plan builder, in its steps: 0. the terrain's heights, 1. cells (terraces, top diamond,
// texture, cliffs), 2. concepts, 3. agents, 4. depth sort, 5. bounds. With a viewport, cells,
// concepts and agents are first tested against it (the cell window and the three tests).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "build_body.h"
#include "quad_bounds.h"
#include "velmorin_core/saturate.h"
#include "velmorin_render_plan/colors.h"
#include "velmorin_render_plan/depth_sort.h"
#include "velmorin_render_plan/pick.h"
#include "velmorin_render_plan/recycle.h"
#include "velmorin_render_plan/sprites.h"

namespace velmorin_render_plan {

using velmorin_core::Grid;
using velmorin_core::World;
using velmorin_iso::IsoProjector;
using velmorin_iso::ZWeights;

namespace {

// Below this size, a projected axis step counts as zero, and cell_window returns the whole grid
// instead of dividing by it.
constexpr float kTiny = 1.1920929e-7f; // 2^-23
// Bounds start at (kMax, kMax, -kMax, -kMax), so the first point widened in replaces all four
// sides.
constexpr float kMax = std::numeric_limits<float>::max();
constexpr Rgba kQuestionInk{0.05f, 0.05f, 0.08f, 1};

// Quad fields are {colour, left, top, width, height, depth}; for centre (10, 20) with sw 4 and sh
// 2 the result is left 8, top 19.
Quad centred(Point2 c, float sw, float sh, Rgba rgba, float depth) {
  return {rgba, c.x - sw / 2, c.y - sh / 2, sw, sh, depth};
}

// Darkens by scaling red, green and blue, keeping alpha; cliffs use 0.72 and 0.55.
Rgba shade(Rgba c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// Inclusive overlap of a box with the viewport; a NaN comparison fails.
bool meets(const Viewport& v, float min_x, float min_y, float max_x, float max_y) {
  return min_x <= v.max_x && min_y <= v.max_y && max_x >= v.min_x && max_y >= v.min_y;
}

// Grows a box over what a sprite primitive paints (a stroke's half width included).
void widen_by_prim(Bounds& b, const SpritePrim& prim) {
  // std::fmin and std::fmax return the other argument when one is NaN, so a NaN coordinate leaves
  // that side unchanged.
  const auto take = [&](float x0, float y0, float x1, float y1) {
    b = {std::fmin(b.min_x, x0), std::fmin(b.min_y, y0), std::fmax(b.max_x, x1),
         std::fmax(b.max_y, y1)};
  };
  // Fill counts only its points, a stroke adds its half width around each point, and a disc adds
  // its radius around its centre; any other alternative leaves the box as it is.
  if (const auto* f = std::get_if<sprite_prim::Fill>(&prim)) {
    for (const Point2& p : f->points)
      take(p.x, p.y, p.x, p.y);
  } else if (const auto* st = std::get_if<sprite_prim::Stroke>(&prim)) {
    const float h = st->width / 2;
    for (const Point2& p : st->points)
      take(p.x - h, p.y - h, p.x + h, p.y + h);
  } else if (const auto* d = std::get_if<sprite_prim::Disc>(&prim)) {
    take(d->cx - d->r, d->cy - d->r, d->cx + d->r, d->cy + d->r);
  }
}

// The rows and columns a viewport can see, with L the highest possible lift of a cell top.
struct CellWindow {
  // Half-open ranges [first, end) of columns (x) and rows (y).
  std::size_t x_first = 0, x_end = 0, y_first = 0, y_end = 0;
};

// The result is capped at extent, so no range ends past the grid.
std::size_t clamp_index(float v, std::size_t extent) {
  return std::min<std::size_t>(velmorin_core::saturating_usize(v), extent);
}

CellWindow cell_window(const Grid& grid, const IsoProjector& p, const ZWeights& w,
                       const Viewport& v) {
  const std::size_t cols = grid.width, rows = grid.height;
  // The formulas below take screen x as (x − y)·cs and screen y as (x + y)·ss, then solve for x
  // and y at the viewport's corners.
  const float cs = std::fabs(p.cos_a * p.scale), ss = std::fabs(p.sin_a * p.scale);
  if (cs <= kTiny || ss <= kTiny)
    return {0, cols, 0, rows};
  const float weights[5] = {w.materia, w.psique, w.poder, w.oro, w.degradacion};
  float lift = 0;
  // L sums each layer's largest value times its weight; negative weights count as 0 and negative
  // layer values are never chosen over the starting 0, so L is never negative. It is then scaled
  // to screen units.
  for (std::size_t k = 0; k < 5; ++k) {
    float m = 0;
    for (float value : grid.layer(k))
      if (value > m)
        m = value;
    lift += m * std::max(weights[k], 0.0f);
  }
  lift = lift * p.z_scale * p.scale;
  // A cell lifted by up to L shows higher on screen, so the far edges add L to max_y; floor and
  // ceil with a ±1 step widen by a cell. With cs = ss = 1, viewport (0, 0)–(10, 10) and L = 0, the
  // unclamped ranges are x from -1 to 11 and y from -6 to 6.
  return {
      clamp_index(std::floor((v.min_x / cs + v.min_y / ss) / 2 - 1), cols),
      clamp_index(std::ceil((v.max_x / cs + (v.max_y + lift) / ss) / 2 + 1), cols),
      clamp_index(std::floor((v.min_y / ss - v.max_x / cs) / 2 - 1), rows),
      clamp_index(std::ceil(((v.max_y + lift) / ss - v.min_x / cs) / 2 + 1), rows),
  };
}

// Texture specks of a cell with these layer values: the conditions of add_texture.
std::size_t speck_count(float materia, float psique, float poder, float oro, float degradacion) {
  // Booleans add 0 or 1: materia 25, oro 5 and degradacion 3 give 2 + 1 + 2 = 5 specks.
  std::size_t n = materia > 50 ? 3 : materia > 20 ? 2 : materia > 8 ? 1 : 0;
  n += oro > 4;
  n += (degradacion > 0.5f) + (degradacion > 2);
  n += psique > 8;
  n += poder > 6;
  return n;
}

struct CellCounts {
  std::size_t polygons = 0, specks = 0;
};

// What the cells of the window will emit at most (the viewport may still drop some).
CellCounts count_cell_items(const Grid& grid, const ZWeights& weights, const PlanConfig& cfg,
                            const CellWindow& win) {
  CellCounts n;
  for (std::size_t y = win.y_first; y < win.y_end; ++y)
    for (std::size_t x = win.x_first; x < win.x_end; ++x) {
      const std::size_t i = x + y * grid.width;
      // The heights come from z_of directly, since build_body counts before terrain() fills
      // plan.terrain.
      const float z = weights.z_of(grid, i);
      n.polygons += 1;
      if (cfg.terrace_levels > 0 && z > cfg.terrace_threshold)
        n.polygons += cfg.terrace_levels;
      // Cliffs are counted as cell() emits them: one face per side that stands above its
      // neighbour, with a height of 0 beyond the grid's edge.
      n.polygons += z > (x + 1 < grid.width ? weights.z_of(grid, i + 1) : 0.0f);
      n.polygons += z > (y + 1 < grid.height ? weights.z_of(grid, i + grid.width) : 0.0f);
      if (cfg.texture)
        n.specks += speck_count(grid.materia[i], grid.psique[i], grid.poder[i], grid.oro[i],
                                grid.degradacion[i]);
    }
  return n;
}

// Holds one build's inputs by reference and the plan being filled; terrain() must run before
// cells, concepts and agents, which read plan.terrain.
struct Builder {
  const World& world;
  const IsoProjector& proj;
  const ZWeights& weights;
  const PlanConfig& cfg;
  const std::optional<Viewport>& viewport;
  RenderPlan plan;

  Point2 at(float x, float y, float z) const { return iso(proj, x, y, z); }

  // 1. One cell: terraces, top diamond, texture, cliffs towards +x and +y.
  void cell(std::size_t x, std::size_t y) {
    const Grid& grid = world.grid;
    const std::size_t i = x + y * grid.width;
    const float fx = float(x), fy = float(y);
    const std::vector<float>& heights = plan.terrain.z;
    const float z = heights[i];
    // The top diamond at height z; each cell spans half a unit around its integer coordinates.
    const Point2 T = at(fx - 0.5f, fy - 0.5f, z), R = at(fx + 0.5f, fy - 0.5f, z),
                 B = at(fx + 0.5f, fy + 0.5f, z), L = at(fx - 0.5f, fy + 0.5f, z);
    if (viewport) {
      // The box reaches down to the ground-level bottom corners (z = 0), so a visible cliff below
      // an off-screen top still keeps the cell; min_y keeps the box from inverting if those
      // corners are higher.
      const Point2 B0 = at(fx + 0.5f, fy + 0.5f, 0), L0 = at(fx - 0.5f, fy + 0.5f, 0);
      const float min_x = std::min({T.x, R.x, B.x, L.x});
      const float min_y = std::min({T.y, R.y, B.y, L.y});
      const float max_x = std::max({T.x, R.x, B.x, L.x});
      const float max_y = std::max({min_y, B0.y, L0.y});
      if (!meets(*viewport, min_x, min_y, max_x, max_y))
        return;
    }
    const Rgba c =
        std::holds_alternative<render_mode::Heatmap>(cfg.mode)
            ? heatmap_color(grid, i, cfg.palette, std::get<render_mode::Heatmap>(cfg.mode).layer)
            : cell_color(grid, i, cfg.palette);
    // Depth grows along the x + y diagonal, so nearer cells sort later and paint over farther
    // ones.
    const float d = fx + fy;

    const std::uint32_t n = cfg.terrace_levels;
    // Shrinking, darker squares from the ground up to below the top: with n = 4, level 1 has t =
    // 0.25, half side k = 0.4775, height z/4, shade 0.6875 and depth d − 0.003, so lower levels
    // sort first and all come before the top at d.
    if (n > 0 && z > cfg.terrace_threshold) {
      for (std::uint32_t l = 0; l < n; ++l) {
        const float t = float(l) / float(n);
        const float k = (1 - 0.18f * t) / 2, zl = t * z;
        plan.polygons.push_back({{at(fx - k, fy - k, zl), at(fx + k, fy - k, zl),
                                  at(fx + k, fy + k, zl), at(fx - k, fy + k, zl)},
                                 shade(c, 0.6f + 0.35f * t),
                                 d - 0.001f * float(n - l)});
      }
    }

    plan.polygons.push_back({{T, R, B, L}, c, d});

    if (cfg.texture) {
      // A quarter of the diamond's half width plus half height, passed with its centre as the
      // texture's unit and position.
      const float u = (std::fabs(R.x - T.x) + std::fabs(R.y - B.y)) / 4;
      add_texture(plan.quads, grid, i, std::uint32_t(x), std::uint32_t(y), (T.x + B.x) / 2,
                  (T.y + B.y) / 2, u, d, cfg.palette);
    }

    // Faces towards +x and +y are drawn where this cell is higher than its neighbour (height 0
    // past the edge), at depths d + 0.3 and d + 0.4, after this cell's top.
    const float nz_x = x + 1 < grid.width ? heights[i + 1] : 0.0f;
    if (z > nz_x)
      plan.polygons.push_back(
          {{R, B, at(fx + 0.5f, fy + 0.5f, nz_x), at(fx + 0.5f, fy - 0.5f, nz_x)},
           shade(c, 0.72f),
           d + 0.3f});
    const float nz_y = y + 1 < grid.height ? heights[i + grid.width] : 0.0f;
    if (z > nz_y)
      plan.polygons.push_back(
          {{B, at(fx + 0.5f, fy + 0.5f, nz_y), at(fx - 0.5f, fy + 0.5f, nz_y), L},
           shade(c, 0.55f),
           d + 0.4f});
  }

  void cells(const CellWindow& win) {
    // Row by row; the stable sort keeps this emission order among equal depths.
    for (std::size_t y = win.y_first; y < win.y_end; ++y)
      for (std::size_t x = win.x_first; x < win.x_end; ++x)
        cell(x, y);
  }

  // 0. The terrain's height in every cell, which the concepts and agents stand on.
  void terrain() {
    const Grid& grid = world.grid;
    plan.terrain.width = static_cast<std::uint32_t>(grid.width);
    plan.terrain.height = static_cast<std::uint32_t>(grid.height);
    // resize keeps the capacity of recycled storage, so a grid of the same size allocates nothing.
    plan.terrain.z.resize(grid.cell_count());
    for (std::size_t i = 0; i < grid.cell_count(); ++i)
      plan.terrain.z[i] = weights.z_of(grid, i);
  }

  float height_under(float x, float y) const { return height_at(plan.terrain, x, y); }

  // 2. Concepts: influence square, shadow, base plate, sprite plate, then the sprite, and
  // where the icon (the plates and the sprite) lies.
  void concepts() {
    const float s = cfg.sprite_size;
    const auto& items = world.conceptos.items;
    // index is the concept's position in world.conceptos.items, recorded in its icon.
    for (std::size_t index = 0; index < items.size(); ++index) {
      const auto& c = items[index];
      const float px = c.pos_x, py = c.pos_y;
      const float z = height_under(px, py);
      const float e = px + py;
      if (viewport) {
        const Point2 p = at(px, py, z);
        // Half size of the test box: twice the larger of the scaled radius and the sprite size,
        // around the projected position at ground height z.
        const float m = 2 * std::fmax(c.radius * cfg.radius_scale, s);
        if (!meets(*viewport, p.x - m, p.y - m, p.x + m, p.y + m))
          continue;
      }
      // Depths around e: area −0.5, shadow −0.4, base +0.5, sprite plate +0.75 and '?' +0.85, so
      // each concept paints in this order within its diagonal.
      const float area = 2 * c.radius * cfg.radius_scale;
      plan.quads.push_back(centred(at(px, py, 0), area, area, cfg.area_color, e - 0.5f));
      // The shadow's offset grows with the sprite's full height above the ground.
      const float t = cfg.sprite_lift + z;
      plan.quads.push_back(centred(at(px + t * cfg.shadow_dir.x, py + t * cfg.shadow_dir.y, 0),
                                   1.4f * s, 0.7f * s, cfg.shadow_color, e - 0.4f));
      plan.quads.push_back(centred(at(px, py, z), 1.35f * s, 1.35f * s, cfg.base_color, e + 0.5f));
      const Point2 P = at(px, py, z + cfg.sprite_lift);
      plan.quads.push_back(centred(P, s, s, cfg.sprite_color, e + 0.75f));

      // The icon is drawn at 1.7 s, its centre raised 0.136 s above the sprite plate's.
      auto prims = sprite_prims(c.sprite_id, P.x, P.y - 0.136f * s, 1.7f * s, cfg.sprite_color);
      Bounds icon{kMax, kMax, -kMax, -kMax};
      // The icon's box starts from the last two quads pushed, the base plate and the sprite plate;
      // the area square and the shadow stay outside it.
      detail::widen_by_quads(icon, std::span(plan.quads).last(2));
      for (const SpritePrim& prim : prims)
        widen_by_prim(icon, prim);
      // A sprite id without a shape gets a '?', except id 0, which gets neither a shape nor a '?'.
      if (!prims.empty()) {
        std::move(prims.begin(), prims.end(), std::back_inserter(plan.sprites));
      } else if (c.sprite_id != 0) {
        // The '?' in its font-size box, which its glyph does not leave.
        const Glyph q{U'?', P.x - 0.46f * s, P.y - 0.69f * s, 1.15f * s, kQuestionInk, e + 0.85f};
        plan.glyphs.push_back(q);
        icon = {std::fmin(icon.min_x, q.x), std::fmin(icon.min_y, q.y),
                std::fmax(icon.max_x, q.x + 2 * 0.46f * s), std::fmax(icon.max_y, q.y + q.size)};
      }
      // Only concepts that pass the viewport test get an icon.
      plan.icons.push_back({static_cast<std::uint32_t>(index), icon});
    }
  }

  // 3. Agents: shadow, then body.
  void agents(const AgentColor& agent_color) {
    const auto& lem = world.lemmings;
    const float a = cfg.agent_size;
    for (std::size_t i = 0; i < lem.size(); ++i) {
      const float ax = lem.x[i], ay = lem.y[i];
      // t includes agent_lift, so the shadow is offset for the body's height as well.
      const float t = height_under(ax, ay) + cfg.agent_lift;
      const float e = ax + ay;
      const Point2 body = at(ax, ay, t);
      if (viewport) {
        // Only the body's box, 1.5 a around its centre, is tested; the shadow can fall outside it.
        const float m = 1.5f * a;
        if (!meets(*viewport, body.x - m, body.y - m, body.x + m, body.y + m))
          continue;
      }
      plan.quads.push_back(centred(at(ax + t * cfg.shadow_dir.x, ay + t * cfg.shadow_dir.y, 0),
                                   0.9f * a, 0.5f * a, cfg.shadow_color, e + 0.3f));
      // Shadow at e + 0.3, body at e + 0.5; agent_color gets the agent's index in world.lemmings.
      plan.quads.push_back(centred(body, a, a, agent_color(i), e + 0.5f));
    }
  }
};

void widen(Bounds& b, float x, float y) {
  // NaN coordinates are skipped axis by axis; plain min and max would otherwise compare NaN
  // unpredictably.
  if (!std::isnan(x)) {
    b.min_x = std::min(b.min_x, x);
    b.max_x = std::max(b.max_x, x);
  }
  if (!std::isnan(y)) {
    b.min_y = std::min(b.min_y, y);
    b.max_y = std::max(b.max_y, y);
  }
}

} // namespace

// Only quads and polygons count; sprites and glyphs do not widen the bounds. A plan with neither
// gives a value-initialised Bounds.
Bounds plan_bounds(const RenderPlan& plan) {
  if (plan.quads.empty() && plan.polygons.empty())
    return {};
  Bounds b{kMax, kMax, -kMax, -kMax};
  detail::widen_by_quads(b, plan.quads);
  for (const Polygon& p : plan.polygons)
    for (const Point2& pt : p.points)
      widen(b, pt.x, pt.y);
  return b;
}

namespace detail {

// The right and bottom edges are x + w and y + h; each edge that is NaN is skipped on its own.
void widen_by_quads(Bounds& b, std::span<const Quad> quads) {
  for (const Quad& q : quads) {
    if (!std::isnan(q.x))
      b.min_x = std::min(b.min_x, q.x);
    if (!std::isnan(q.y))
      b.min_y = std::min(b.min_y, q.y);
    if (const float r = q.x + q.w; !std::isnan(r))
      b.max_x = std::max(b.max_x, r);
    if (const float bot = q.y + q.h; !std::isnan(bot))
      b.max_y = std::max(b.max_y, bot);
  }
}

RenderPlan build_body(const World& world, const IsoProjector& projector, const ZWeights& weights,
                      const PlanConfig& config, const AgentColor& agent_color,
                      const std::optional<Viewport>& viewport, RenderPlan storage) {
  // Lists are emptied but keep their capacity, so a recycled plan is refilled in place.
  clear_keeping_capacity(storage);
  Builder b{world, projector, weights, config, viewport, std::move(storage)};
  const Grid& grid = world.grid;
  const CellWindow win = viewport ? cell_window(grid, projector, weights, *viewport)
                                  : CellWindow{0, grid.width, 0, grid.height};
  // The large lists are sized once, for the cells of the window: growing them would copy
  // them and touch twice the memory, which costs more than a counting pass.
  const CellCounts counts = count_cell_items(grid, weights, config, win);
  // Two quads per agent, four per concept and the counted specks; the one glyph per concept is the
  // most a concept can add.
  b.plan.quads.reserve(2 * world.lemmings.size() + 4 * world.conceptos.items.size() +
                       counts.specks);
  b.plan.polygons.reserve(counts.polygons);
  b.plan.glyphs.reserve(world.conceptos.items.size());
  b.terrain();
  b.cells(win);
  b.concepts();
  b.agents(agent_color);
  // Only quads and polygons are sorted; sprites, glyphs and icons keep concept order.
  ordenar_por_depth(b.plan.quads);
  ordenar_por_depth(b.plan.polygons);
  b.plan.bounds = plan_bounds(b.plan);
  return std::move(b.plan);
}

} // namespace detail

// The whole world, with no viewport, built into the given storage.
RenderPlan build_plan_inner(const World& world, const IsoProjector& projector,
                            const ZWeights& weights, const PlanConfig& config,
                            const AgentColor& agent_color, RenderPlan storage) {
  return detail::build_body(world, projector, weights, config, agent_color, std::nullopt,
                            std::move(storage));
}

RenderPlan build_plan(const World& world, const IsoProjector& projector, const ZWeights& weights,
                      const PlanConfig& config) {
  // Copied, so the colour callback does not refer back to config.
  const Rgba body = config.agent_color;
  return build_plan_inner(world, projector, weights, config, [body](std::size_t) { return body; });
}

} // namespace velmorin_render_plan
