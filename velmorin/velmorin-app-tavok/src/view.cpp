// The window: for now a one-line status bar over the world canvas.
#include <cmath>
#include <memory>
#include <string>

#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_canvas_tavok/canvas_view.h"
#include "velmorin_canvas_tavok/painter.h"

namespace velmorin_app_tavok {

namespace {

using tavok_compositor::DragPhase;
using tavok_compositor::pct;
using View = tavok_compositor::View<Msg>;

// Pointer travel below which a press and release on the map count as a click.
constexpr float kClickSlop = 4.0f;

// What one gesture on the map shares between its press and its drag handler.
struct MapGesture {
  float w = 0, h = 0; // the canvas's size at the press
  float travel = 0;   // pointer travel since the press
};

std::string status_text(const Model& model) {
  const auto& sim = model.sim;
  std::string s = sim.running ? "\xe2\x96\xb6 " : "\xe2\x8f\xb8 ";
  s += "tick " + std::to_string(sim.ticks) + " \xc2\xb7 \xc3\xa9poca " + std::to_string(sim.epoch) +
       " \xc2\xb7 poblaci\xc3\xb3n " + std::to_string(sim.world.lemmings.size()) +
       " \xc2\xb7 conceptos " + std::to_string(sim.world.conceptos.items.size());
  if (sim.scrub != 0)
    s += " \xc2\xb7 rewind \xe2\x88\x92" + std::to_string(sim.scrub);
  return s;
}

View world_canvas(const Model& model) {
  auto gesture = std::make_shared<MapGesture>();
  const auto plan = model.plan;
  const auto projector = model.projector;
  const auto pan = model.pan;
  // The grid point under a point of the canvas, taking the terrain as flat.
  auto convert = [plan, projector, pan](float px, float py, float w, float h) {
    const auto offset = velmorin_canvas_tavok::plan_offset(*plan, {0, 0, w, h}, pan.first, pan.second);
    const float u = (px - offset.x) / (projector.cos_a * projector.scale);
    const float v = (py - offset.y) / (projector.sin_a * projector.scale);
    return std::pair{(u + v) * 0.5f, (v - u) * 0.5f};
  };
  return velmorin_canvas_tavok::canvas_view_arc<Msg>(model.plan, model.theme.bg_app, pan.first,
                                                      pan.second)
      .on_click_at([gesture](float, float, float w, float h) -> std::optional<Msg> {
        *gesture = MapGesture{w, h, 0.0f};
        return std::nullopt;
      })
      // A press that travels pans the map; one that stays put is a click on the map.
      .draggable_at([gesture, convert](DragPhase phase, float dx, float dy, float x,
                                       float y) -> std::optional<Msg> {
        if (phase == DragPhase::Move) {
          gesture->travel += std::abs(dx) + std::abs(dy);
          return Msg{Msg::Pan{dx, dy}};
        }
        if (gesture->travel >= kClickSlop || gesture->w <= 0)
          return std::nullopt;
        const auto [cx, cy] = convert(x, y, gesture->w, gesture->h);
        return Msg{Msg::MapClick{cx, cy}};
      });
}

} // namespace

tavok_compositor::View<Msg> Velmorin::view(const Model& model) {
  const auto& theme = model.theme;
  auto status = View{}
                    .width(pct(100))
                    .height(tavok_compositor::pt(24))
                    .padding(4, 10)
                    .fill(theme.bg_panel)
                    .text_aligned(status_text(model), 12, theme.fg_muted, 0)
                    .text_no_wrap();
  auto canvas = View{}.width(pct(100)).flex_grow(1).flex_shrink(1).clip_children().children(
      {world_canvas(model)});
  return View{}
      .column()
      .width(pct(100))
      .height(pct(100))
      .fill(theme.bg_app)
      .children({std::move(status), std::move(canvas)});
}

std::optional<tavok_compositor::View<Msg>> Velmorin::view_overlay(const Model&) {
  return std::nullopt;
}

std::optional<Msg> Velmorin::on_file_drop(const Model&, std::filesystem::path) {
  return std::nullopt;
}

} // namespace velmorin_app_tavok
