// The 2D map against the plan as it is drawn: a press anywhere on a concept's drawn icon takes
// that concept, on high ground and while a zoom's plan is on its way, and a concept dragged
// up a hill stays under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>
#include <vector>

#include "fixture.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_canvas_tavok/canvas_view.h"
#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/pick.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::DragPhase;
using tavok_widget_testkit::LaidOut;
using testing::make_concept;
using testing::feed;
using testing::small_model;
using velmorin_render_plan::Point2;
namespace sp = velmorin_render_plan::sprite_prim;

constexpr float kPaneW = 800, kPaneH = 600;
constexpr float kHill = 15; // the hill's height: a plate on it is drawn 25 px above the plain's

// The small model's 40 × 40 world made a plain at height 0 with a square hill of cells
// [10, 20) × [10, 20), heights following materia alone; the plan built from it as the plan
// job builds it.
Model on_terrain(velmorin_core::Conceptos pack) {
  auto m = small_model(std::move(pack));
  auto& grid = m.sim.world.grid;
  for (std::size_t k = 0; k < 5; ++k)
    std::fill(grid.layer(k).begin(), grid.layer(k).end(), 0.0f);
  for (std::size_t y = 10; y < 20; ++y)
    for (std::size_t x = 10; x < 20; ++x)
      grid.materia[x + y * grid.width] = kHill;
  m.zweights = {1, 0, 0, 0, 0};
  m.pan = {0, 0};
  return m;
}

void build(Model& m) {
  m.plan = std::make_shared<velmorin_render_plan::RenderPlan>(velmorin_render_plan::build_plan(
      m.sim.displayed_world(), m.projector, m.zweights, m.plan_config));
  m.plan_scale = m.projector.scale;
}

// The map pane alone at 800 × 600, with its handlers.
struct Pane {
  LaidOut l;
  explicit Pane(const Model& m) : l(canvas_with_handlers(m), kPaneW, kPaneH) {}
  std::optional<Msg> press(Point2 p) const { return l.click<Msg>(p.x, p.y); }
  std::optional<Msg> drag(float dx, float dy, DragPhase phase = DragPhase::Move) const {
    return l.drag<Msg>(dx, dy, phase);
  }
};

// Where the painters put plan point p in the pane: the plan offset, and the stretch of a
// zoom whose plan is on its way.
Point2 drawn(const Model& m, Point2 p) {
  const tavok_compositor::PaintRect rect{0, 0, kPaneW, kPaneH};
  const auto o = velmorin_canvas_tavok::plan_offset(*m.plan, rect, m.pan.first, m.pan.second);
  const float k = velmorin_canvas_tavok::painted_stretch(m.plan_picture != nullptr,
                                                         m.projector.scale / m.plan_scale);
  const auto s = velmorin_canvas_tavok::zoom_about_centre(rect, m.pan.first, m.pan.second, k)
                     .apply({double(p.x + o.x), double(p.y + o.y)});
  return {float(s.x), float(s.y)};
}

// Points of the plan just inside every part of a concept's icon: the plate under its sprite,
// each disc's top, bottom and sides 1 unit in, each shape's corners 1 unit towards its middle,
// each stroke's points, and the middle of a '?'.
std::vector<Point2> inside_the_icon(const velmorin_render_plan::RenderPlan& plan, Point2 plate,
                                    float s) {
  std::vector<Point2> out = {plate,
                             {plate.x - 0.4f * s, plate.y - 0.4f * s},
                             {plate.x + 0.4f * s, plate.y + 0.4f * s}};
  const auto towards = [](Point2 p, Point2 c) {
    const float d = std::hypot(c.x - p.x, c.y - p.y);
    return d <= 1 ? c : Point2{p.x + (c.x - p.x) / d, p.y + (c.y - p.y) / d};
  };
  for (const auto& prim : plan.sprites) {
    if (const auto* d = std::get_if<sp::Disc>(&prim)) {
      const float in = std::max(d->r - 1, 0.0f);
      for (const Point2 e : {Point2{0, -in}, Point2{0, in}, Point2{-in, 0}, Point2{in, 0}})
        out.push_back({d->cx + e.x, d->cy + e.y});
    } else if (const auto* f = std::get_if<sp::Fill>(&prim)) {
      Point2 c{0, 0};
      for (const Point2& p : f->points)
        c = {c.x + p.x / float(f->points.size()), c.y + p.y / float(f->points.size())};
      for (const Point2& p : f->points)
        out.push_back(towards(p, c));
    } else if (const auto* st = std::get_if<sp::Stroke>(&prim)) {
      out.insert(out.end(), st->points.begin(), st->points.end());
    }
  }
  for (const auto& g : plan.glyphs)
    out.push_back({g.x + 0.46f * g.size, g.y + 0.5f * g.size});
  return out;
}

TEST(MapCanvas, APressAnywhereOnADrawnIconTakesItsConcept) {
  const struct {
    const char* what;
    float x, y;
    float zoom; // the map's scale over the plan's, with a picture on show
  } places[] = {
      {"on the plain", 30.5f, 6.5f, 1},
      {"on the hill", 14.5f, 14.5f, 1},
      {"on the hill, a zoom's plan on its way", 14.5f, 14.5f, 1.25f},
      {"on the plain, zoomed out", 30.5f, 6.5f, 0.8f},
  };
  for (const auto& place : places) {
    for (std::uint32_t sprite = 0; sprite <= 9; ++sprite) {
      SCOPED_TRACE(std::string(place.what) + ", sprite " + std::to_string(sprite));
      velmorin_core::Conceptos pack;
      auto c = make_concept("a", place.x, place.y, 3);
      c.sprite_id = sprite;
      (void)pack.add(c);
      auto m = on_terrain(pack);
      build(m);
      if (place.zoom != 1) {
        m.plan_picture = std::make_shared<velmorin_canvas_tavok::PlanPicture>();
        m.projector.scale *= place.zoom;
      }
      const float s = m.plan_config.sprite_size;
      const float z = velmorin_render_plan::height_at(m.plan->terrain, place.x, place.y);
      const auto plate = velmorin_render_plan::iso(
          velmorin_iso::IsoProjector::make(m.plan_scale, m.projector.z_scale), place.x, place.y,
          z + m.plan_config.sprite_lift);
      for (const Point2 p : inside_the_icon(*m.plan, plate, s)) {
        const Point2 at = drawn(m, p);
        const auto msg = Pane(m).press(at);
        ASSERT_TRUE(msg && std::holds_alternative<Msg::SelectConcept>(msg->v))
            << "a press at (" << at.x << ", " << at.y << ") took no concept";
      }
    }
  }
}

// Dragged from the plain onto the hill, the concept's plate stays under the pointer: the drag
// follows the terrain as drawn, not the ground at height 0 (which would leave the plate 25 px
// above the pointer).
TEST(MapCanvas, AConceptDraggedUpAHillStaysUnderThePointer) {
  velmorin_core::Conceptos pack;
  (void)pack.add(make_concept("a", 4.5f, 4.5f, 3));
  auto m = on_terrain(pack);
  build(m);
  const auto plate_of = [&](const Model& model) {
    const auto& c = model.sim.world.conceptos.items[0];
    const float z = velmorin_render_plan::height_at(model.plan->terrain, c.pos_x, c.pos_y);
    return drawn(model, velmorin_render_plan::iso(model.projector, c.pos_x, c.pos_y,
                                                  z + model.plan_config.sprite_lift));
  };
  // Pressed 2 px right of the plate's centre, then dragged 12 px down in steps of 1 px: over
  // the plain and onto the hill's top, which is drawn 25 px higher than the plain would be.
  const Point2 start = plate_of(m), press{start.x + 2, start.y};
  Pane pane(m);
  const auto select = pane.press(press);
  ASSERT_TRUE(select && std::holds_alternative<Msg::SelectConcept>(select->v));
  m = feed(std::move(m), {*select});
  Point2 pointer = press;
  std::size_t moves = 0;
  for (int k = 0; k < 12; ++k) {
    pointer.y += 1;
    if (auto moved = pane.drag(0, 1)) {
      ASSERT_TRUE(std::holds_alternative<Msg::MoveConcept>(moved->v));
      m = feed(std::move(m), {*moved});
      ++moves;
    }
  }
  EXPECT_FALSE(pane.drag(0, 0, DragPhase::End));
  ASSERT_GT(moves, 5u);
  const auto& c = m.sim.world.conceptos.items[0];
  ASSERT_EQ(velmorin_render_plan::height_at(m.plan->terrain, c.pos_x, c.pos_y), kHill)
      << "the drag did not end on the hill";
  build(m);
  const Point2 plate = plate_of(m);
  EXPECT_NEAR(plate.x + 2, pointer.x, 0.5f);
  EXPECT_NEAR(plate.y, pointer.y, 0.5f);
}

} // namespace
} // namespace velmorin_app_tavok
