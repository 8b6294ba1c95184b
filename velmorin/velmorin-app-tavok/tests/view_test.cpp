#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixture.h"
#include "solvu_localize/localize.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {
namespace {

using solvu_localize::t;
using tavok_compositor::DragPhase;
using tavok_compositor::take_msg;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::make_concept;
using testing::small_model;

// A tall window, so that every control of the longest tab is on screen.
LaidOut window_of(const Model& m) {
  return LaidOut(Velmorin::view(m), 1120, 2400);
}

std::vector<std::string> texts(const LaidOut& l) {
  std::vector<std::string> out;
  for (const auto& n : l.m.nodes)
    if (n.text)
      out.emplace_back(n.text->text);
  return out;
}

bool has_text(const LaidOut& l, const std::string& text) {
  return l.with_text(text).has_value();
}

// The message a press on the node labelled `label` sends.
std::optional<Msg> press(const LaidOut& l, const std::string& label) {
  const auto i = l.with_label(label);
  if (!i)
    return std::nullopt;
  const auto r = l.rect(*i);
  return l.click<Msg>(r.x + r.w / 2, r.y + r.h / 2);
}

std::size_t child_count(const LaidOut& l, std::size_t i) {
  std::size_t n = 0;
  for (std::size_t k = i + 1; k < l.node(i).subtree_end; k = l.node(k).subtree_end)
    ++n;
  return n;
}

template <class T> bool is(const std::optional<Msg>& m) {
  return m && std::holds_alternative<T>(m->v);
}

// The world canvas laid out alone, with its handlers.
struct Canvas {
  LaidOut l;
  std::size_t pane;
  explicit Canvas(const Model& m) : l(canvas_with_handlers(m), 800, 600), pane(0) {}
  std::optional<Msg> click(float x, float y) const { return l.click<Msg>(x, y); }
  std::optional<Msg> drag(float dx, float dy, DragPhase phase = DragPhase::Move) const {
    return l.drag<Msg>(dx, dy, phase);
  }
  std::optional<Msg> scroll(float dx, float dy) const {
    return take_msg<Msg>((*l.node(pane).rare_or_default().on_scroll)(dx, dy));
  }
};

TEST(MainView, BarsAndRootFollowTheModel) {
  auto m = small_model();
  m.sim.running = true;
  {
    // At the window's start size: the menubar, the panel's buttons and its tabs take presses.
    LaidOut small(Velmorin::view(m), 1120, 720);
    EXPECT_TRUE(is<Msg::MenuOpen>(press(small, "Archivo")));
    EXPECT_TRUE(is<Msg::TogglePlay>(press(small, t("velmorin-btn-pause"))));
    EXPECT_TRUE(is<Msg::SelectTab>(press(small, "Conceptos")));
  }
  m.sim.running = false;
  auto l = window_of(m);
  ASSERT_TRUE(l.ok);
  const std::string status = "240\xc3\x97"
                             "240  \xc2\xb7  pob " +
                             std::to_string(m.sim.world.lemmings.size()) + "  \xc2\xb7  epoch " +
                             std::to_string(m.sim.epoch) + "  \xc2\xb7  tick " +
                             std::to_string(m.sim.ticks);
  EXPECT_TRUE(has_text(l, status));
  EXPECT_TRUE(has_text(l, t("velmorin-status-paused")));
  EXPECT_TRUE(has_text(l, t("velmorin-map-hint")));
  EXPECT_EQ(child_count(l, 0), 4u);
  // The hint's close box.
  const auto close = press(l, "\xe2\x9c\x95");
  ASSERT_TRUE(is<Msg::DismissHint>(close));

  m = feed(std::move(m), {*close, Msg::TogglePlay{}});
  l = window_of(m);
  EXPECT_EQ(child_count(l, 0), 3u);
  EXPECT_FALSE(has_text(l, t("velmorin-map-hint")));
  EXPECT_TRUE(has_text(l, t("velmorin-status-running")));
  // A right click that nothing deeper takes opens the edit menu at the pointer.
  auto right = take_msg<Msg>((*l.node(0).rare_or_default().on_right_click_at)(300, 200, 1120, 720));
  ASSERT_TRUE(is<Msg::OpenEditMenu>(right));
  EXPECT_EQ(std::get<Msg::OpenEditMenu>(right->v).x, 300.0f);
}

// The state label says "running" only while the world moves: a rewound view holds an old
// tick still, whether the clock is on or not. The states are reached as a user reaches them.
TEST(MainView, TheStateLabelSaysRunningOnlyWhileTheWorldPlays) {
  struct Case {
    const char* what;
    std::vector<Msg> msgs; // after three ticks of a running world
    const char* label;
  };
  const Case cases[] = {
      {"playing", {}, "velmorin-status-running"},
      {"paused", {Msg::TogglePlay{}}, "velmorin-status-paused"},
      {"rewound", {Msg::ScrubDelta{2, true}}, "velmorin-status-paused"},
      {"rewound and paused",
       {Msg::ScrubDelta{2, true}, Msg::TogglePlay{}},
       "velmorin-status-paused"},
      {"back to the present",
       {Msg::ScrubDelta{2, true}, Msg::RewindHome{}},
       "velmorin-status-running"},
  };
  for (const auto& c : cases) {
    auto m = small_model();
    ASSERT_TRUE(m.sim.running);
    m = feed(std::move(m), {Msg::Tick{}, Msg::Tick{}, Msg::Tick{}});
    for (const auto& msg : c.msgs)
      m = feed(std::move(m), {msg});
    const auto l = window_of(m);
    const std::string other = c.label == std::string("velmorin-status-running")
                                  ? t("velmorin-status-paused")
                                  : t("velmorin-status-running");
    EXPECT_TRUE(has_text(l, t(c.label))) << c.what;
    EXPECT_FALSE(has_text(l, other)) << c.what;
  }
}

TEST(MainView, ToastsShowOnlyWhileAlive) {
  auto m = small_model();
  const auto now = std::chrono::steady_clock::now();
  auto gone = Toast::info(1, "ya se fue", std::chrono::seconds(0));
  gone.expires_at = now - std::chrono::milliseconds(1);
  m.toasts = {gone};
  auto l = window_of(m);
  EXPECT_FALSE(has_text(l, "ya se fue"));
  EXPECT_TRUE(l.node(0).fill.has_value()); // the root itself, no toast layer

  m.toasts.push_back(Toast::success(2, "guardado", std::chrono::seconds(4)));
  l = window_of(m);
  EXPECT_FALSE(has_text(l, "ya se fue"));
  const auto card = l.with_text("guardado");
  ASSERT_TRUE(card);
  // The stack sits in the window's bottom-right corner, also in a larger window.
  for (float w : {1120.0f, 1600.0f}) {
    LaidOut big(Velmorin::view(m), w, 900);
    const auto r = big.rect(*big.with_text("guardado"));
    EXPECT_GT(r.x, w - 360) << w;
    EXPECT_GT(r.y, 900 - 120) << w;
    const auto msg = big.click<Msg>(r.x + 2, r.y + 2);
    ASSERT_TRUE(is<Msg::ToastExpire>(msg));
    EXPECT_EQ(std::get<Msg::ToastExpire>(msg->v).id, 2u);
  }
}

// A press on the map sends nothing by itself: released where it was (within the click slop)
// it asks for a concept at the press, moved farther it only pans.
TEST(Canvas, AClickAsksForAConceptAtTheReleaseAndADragOnlyPans) {
  auto m = small_model();
  m.pan = {0, 0};
  // Without icons or bounds the centre of the pane is grid (0, 0).
  m.plan = std::make_shared<velmorin_render_plan::RenderPlan>();
  const auto b = m.projector.sin_a, s = m.projector.scale;
  // Grid (20, 20) projects to (0, 40 b s) from the pane's centre.
  const float px = 400, py = 300 + 40.0f * b * s;
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> moves;
    bool asks;
  };
  const Case cases[] = {
      {"still", {}, true},
      {"a wobble inside the slop", {{3, 4}, {-3, -4}}, true},
      {"6 px exactly", {{6, 0}}, true},
      {"past the slop and back", {{5, 5}, {-5, -5}}, false},
      {"a pan", {{40, 10}, {30, 0}}, false},
  };
  for (const auto& c : cases) {
    Canvas canvas(m);
    EXPECT_FALSE(canvas.click(px, py)) << c.what;
    for (const auto& [dx, dy] : c.moves) {
      EXPECT_TRUE(is<Msg::Pan>(canvas.drag(dx, dy))) << c.what;
    }
    const auto end = canvas.drag(0, 0, DragPhase::End);
    ASSERT_EQ(is<Msg::MapClick>(end), c.asks) << c.what;
    if (c.asks) {
      EXPECT_NEAR(std::get<Msg::MapClick>(end->v).x, 20.0f, 1e-3);
      EXPECT_NEAR(std::get<Msg::MapClick>(end->v).y, 20.0f, 1e-3);
    }
  }
  // Above the grid's top corner: no map click.
  Canvas canvas(m);
  EXPECT_FALSE(canvas.click(400, 300 - 40));
  EXPECT_FALSE(canvas.drag(0, 0, DragPhase::End));
  // A pan made of messages creates nothing.
  const auto before = m.sim.world.conceptos.items.size();
  m = feed(std::move(m), {Msg::Pan{40, 10}, Msg::Pan{30, 0}});
  EXPECT_EQ(m.sim.world.conceptos.items.size(), before);
}

// Icons are drawn raised above their grid point; a press is tested against them as drawn.
TEST(Canvas, APressOnAnIconSelectsItsConceptAndTheDragMovesIt) {
  velmorin_core::Conceptos pack;
  (void)pack.add(make_concept("a", 20, 20, 5));
  (void)pack.add(make_concept("b", 30, 20, 5));
  auto m = small_model(pack);
  m.pan = {0, 0};
  auto plan = std::make_shared<velmorin_render_plan::RenderPlan>();
  // Bounds centred on the plan's origin, which then lies at the pane's centre (400, 300).
  plan->bounds = {-100, -100, 100, 100};
  plan->icons = {{0, {-10, -50, 10, -30}}, {1, {0, -45, 20, -25}}};
  m.plan = plan;
  const auto a = m.projector.cos_a, s = m.projector.scale;
  struct Case {
    const char* what;
    float x, y;
    std::optional<std::size_t> selects;
  };
  const Case cases[] = {
      {"the first icon", 392, 258, 0},
      {"where both overlap: the one drawn last", 405, 260, 1},
      {"the second icon's corner", 420, 275, 1},
      {"just off both", 389, 274, std::nullopt},
  };
  for (const auto& c : cases) {
    Canvas canvas(m);
    const auto press = canvas.click(c.x, c.y);
    if (!c.selects) {
      EXPECT_FALSE(press) << c.what;
      EXPECT_TRUE(is<Msg::Pan>(canvas.drag(2 * a * s, 0))) << c.what;
      continue;
    }
    ASSERT_TRUE(is<Msg::SelectConcept>(press)) << c.what;
    EXPECT_EQ(std::get<Msg::SelectConcept>(press->v).index, *c.selects) << c.what;
    const auto moved = canvas.drag(2 * a * s, 0);
    ASSERT_TRUE(is<Msg::MoveConcept>(moved)) << c.what;
    EXPECT_NEAR(std::get<Msg::MoveConcept>(moved->v).dx, 1.0f, 1e-4);
    EXPECT_NEAR(std::get<Msg::MoveConcept>(moved->v).dy, -1.0f, 1e-4);
    // Released on the icon: nothing more, and no new concept.
    EXPECT_FALSE(canvas.drag(0, 0, DragPhase::End)) << c.what;
  }
  // Through update: the press selects the second concept and the drag moves it.
  Canvas canvas(m);
  const Msg select = *canvas.click(420, 275);
  const Msg move = *canvas.drag(2 * a * s, 0);
  m = feed(std::move(m), {select, move});
  ASSERT_EQ(m.sim.world.conceptos.items.size(), 2u);
  EXPECT_EQ(m.selected, 1u);
  EXPECT_NEAR(m.sim.world.conceptos.items[1].pos_x, 31.0f, 1e-4);
  EXPECT_NEAR(m.sim.world.conceptos.items[1].pos_y, 19.0f, 1e-4);
  EXPECT_EQ(m.sim.world.conceptos.items[0].pos_x, 20.0f);
}

// Terrain in front may hide a concept's plates, and a concept without a sprite shows nothing
// more: what stays in sight of the selected one is its influence square and shadow around its
// grid point at height 0. A press within 30 px of that point, off every icon, moves it too.
TEST(Canvas, APressNearTheSelectedConceptsGroundPointMovesIt) {
  velmorin_core::Conceptos pack;
  (void)pack.add(make_concept("a", 20, 20, 4));
  auto m = small_model(pack);
  m.pan = {0, 0};
  auto plan = std::make_shared<velmorin_render_plan::RenderPlan>();
  plan->bounds = {-100, -100, 100, 100};
  // Its plates, below the ground point on screen, where terrain in front hides them.
  plan->icons = {{0, {-5, 70, 5, 80}}};
  m.plan = plan;
  const auto a = m.projector.cos_a, b = m.projector.sin_a, s = m.projector.scale;
  // Grid (20, 20) at height 0, on screen; the drags go past the click slop.
  const float gx = 400, gy = 300 + 40.0f * b * s;
  struct Case {
    const char* what;
    bool selected;
    float x, y;
    bool moves;
  };
  const Case cases[] = {
      {"on the ground point", true, gx, gy, true},
      {"30 px away exactly", true, gx + 18, gy - 24, true},
      {"31 px away", true, gx, gy - 31, false},
      {"not selected", false, gx, gy, false},
  };
  for (const auto& c : cases) {
    m.selected = c.selected ? std::optional<std::size_t>(0) : std::nullopt;
    Canvas canvas(m);
    EXPECT_FALSE(canvas.click(c.x, c.y)) << c.what;
    const auto moved = canvas.drag(4 * a * s, 0);
    ASSERT_EQ(is<Msg::MoveConcept>(moved), c.moves) << c.what;
    EXPECT_EQ(is<Msg::Pan>(moved), !c.moves) << c.what;
    // Past the slop: the release asks for nothing.
    EXPECT_FALSE(canvas.drag(0, 0, DragPhase::End)) << c.what;
  }
  // A click there is still a map click, which selects the concept within its radius.
  m.selected = 0;
  Canvas canvas(m);
  EXPECT_FALSE(canvas.click(gx, gy));
  const auto end = canvas.drag(0, 0, DragPhase::End);
  ASSERT_TRUE(is<Msg::MapClick>(end));
  m = feed(std::move(m), {*end});
  EXPECT_EQ(m.sim.world.conceptos.items.size(), 1u);
}

// The runtime's dy grows as the wheel turns towards the user: that zooms out, in both views.
TEST(Canvas, WheelUpZoomsIn) {
  auto m = small_model();
  m.plan = std::make_shared<velmorin_render_plan::RenderPlan>();
  Canvas canvas(m);
  EXPECT_FALSE(canvas.scroll(5, 0));
  const auto zoom = canvas.scroll(0, -2);
  ASSERT_TRUE(is<Msg::Zoom>(zoom));
  const float scale = m.projector.scale, distance = m.cam_dist;
  m = feed(std::move(m), {*zoom});
  EXPECT_GT(m.projector.scale, scale);
  m.mode_3d = true;
  const auto l = window_of(m);
  const auto pane = l.find([](const auto& n) { return n.rare_or_default().on_scroll != nullptr; });
  ASSERT_TRUE(pane);
  const auto zoom3d = take_msg<Msg>((*l.node(*pane).rare_or_default().on_scroll)(0, -2));
  ASSERT_TRUE(zoom3d);
  m = feed(std::move(m), {*zoom3d});
  EXPECT_LT(m.cam_dist, distance);
}

TEST(MainView, ThreeDModeDropsTheCanvasHandlers) {
  auto m = small_model();
  m.mode_3d = true;
  auto l = window_of(m);
  for (const auto& n : l.m.nodes) {
    EXPECT_FALSE(n.rare_or_default().on_drag_at);
    EXPECT_FALSE(n.rare_or_default().gesture);
  }
}

TEST(SidePanel, TabsScrollAndWorldTab) {
  auto m = small_model();
  auto l = window_of(m);
  EXPECT_TRUE(has_text(l, "\xe2\x96\xb8 Mundo"));
  const auto tab = press(l, "Conceptos");
  ASSERT_TRUE(is<Msg::SelectTab>(tab));
  EXPECT_EQ(std::get<Msg::SelectTab>(tab->v).tab, PanelTab::Conceptos);
  EXPECT_TRUE(has_text(l, "\xe2\x97\x8b  Lazo: OFF (manual)"));
  EXPECT_TRUE(has_text(l, "pack: default (\xe2\x96\xb8 ciclar)"));
  EXPECT_TRUE(has_text(l, "grilla 240\xc3\x97"
                          "240"));
  EXPECT_TRUE(l.with_label("edad max"));
  EXPECT_TRUE(l.with_label(t("velmorin-damage")));
  EXPECT_FALSE(l.with_label("psi mod")); // in the psi tab

  // The target row: truncated without the controller, two rows with it.
  m.target_n = 1200.7f;
  l = window_of(m);
  auto row = l.with_text("objetivo");
  ASSERT_TRUE(row);
  EXPECT_TRUE(has_text(l, "1200"));
  m = feed(std::move(m), {Msg::ToggleStability{}});
  l = window_of(m);
  EXPECT_FALSE(has_text(l, "objetivo"));
  EXPECT_TRUE(has_text(l, "N \xe2\x86\x92 objetivo"));
  EXPECT_TRUE(has_text(l, "regrowth (auto)"));

  // The panel's wheel handler answers even for a horizontal-only scroll.
  const auto panel =
      l.find([](const auto& n) { return n.rare_or_default().on_scroll != nullptr; }, 1);
  std::optional<std::size_t> side;
  for (std::size_t i = 0; i < l.m.nodes.size(); ++i)
    if (l.node(i).rare_or_default().on_scroll && l.node(i).clip_children && l.rect(i).w == 240)
      side = i;
  ASSERT_TRUE(panel && side);
  const auto msg = take_msg<Msg>((*l.node(*side).rare_or_default().on_scroll)(3, 0));
  ASSERT_TRUE(is<Msg::ScrollPanel>(msg));
  EXPECT_EQ(std::get<Msg::ScrollPanel>(msg->v).d, 0.0f);
}

// The tab row: whichever tab is selected, every tab keeps its box, one that holds its label
// with the selection's "▸ " and that a pointer finds, and a press at the box's middle selects
// that tab. The panel keeps its width at every window size, down to a small one.
TEST(SidePanel, TabsKeepTheirBoxesWhicheverIsSelected) {
  constexpr std::array<const char*, 5> kLabels = {"Mundo", "Conceptos", "\xcf\x88", "Lab", "Vista"};
  const std::string marker = "\xe2\x96\xb8 ";
  std::optional<std::array<tavok_compositor::Rect, 5>> first;
  for (const auto& [w, h] :
       {std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}, std::pair{480.0f, 360.0f}}) {
    for (std::size_t selected = 0; selected < kLabels.size(); ++selected) {
      auto m = small_model();
      m = feed(std::move(m), {Msg::SelectTab{static_cast<PanelTab>(selected)}});
      LaidOut l(Velmorin::view(m), w, h);
      ASSERT_TRUE(l.ok);
      std::array<tavok_compositor::Rect, 5> boxes{};
      for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const std::string label = (i == selected ? marker : "") + kLabels[i];
        const auto button = l.with_label(label);
        ASSERT_TRUE(button) << label;
        boxes[i] = l.rect(*button);
        // The box measured against the window's right edge: the panel sits there at every size.
        boxes[i].x -= w;
        const auto text = l.find([](const auto& n) { return n.text.has_value(); }, *button);
        ASSERT_TRUE(text && l.text_box(*text)) << label;
        const auto drawn = *l.text_box(*text);
        EXPECT_GE(drawn.x, l.rect(*button).x + 2) << label;
        EXPECT_LE(drawn.x + drawn.w, l.rect(*button).x + l.rect(*button).w - 2) << label;
        EXPECT_GE(boxes[i].w, 32.0f) << label;
        if (i > 0) {
          EXPECT_GE(boxes[i].x, boxes[i - 1].x + boxes[i - 1].w) << label;
        }
        const auto r = l.rect(*button);
        const auto msg = l.click<Msg>(r.x + r.w / 2, r.y + r.h / 2);
        ASSERT_TRUE(is<Msg::SelectTab>(msg)) << label;
        EXPECT_EQ(std::get<Msg::SelectTab>(msg->v).tab, static_cast<PanelTab>(i)) << label;
      }
      // Within the panel's content box, inset 14 px from both its edges.
      EXPECT_GE(boxes[0].x, -kSidePanelWidth + 14);
      EXPECT_LE(boxes[4].x + boxes[4].w, -14.0f);
      if (!first) {
        first = boxes;
        continue;
      }
      for (std::size_t i = 0; i < kLabels.size(); ++i) {
        EXPECT_FLOAT_EQ(boxes[i].x, (*first)[i].x) << w << "x" << h << " " << kLabels[i];
        EXPECT_FLOAT_EQ(boxes[i].w, (*first)[i].w) << w << "x" << h << " " << kLabels[i];
      }
    }
  }
}

// The runtime keeps the drag handler of the tree current at the press for the whole drag and
// rebuilds the view after each message. Every drag starts from the value before it and adds
// the pointer's movement, clamped to the range, whatever came before. The slider is the view
// tab's "materia" height weight.
TEST(Sliders, EveryDragAddsThePointersMovementToTheValueBeforeIt) {
  struct Case {
    const char* what;
    std::vector<std::vector<float>> drags; // each drag's moves, in px
    float moved;                           // px in all
  };
  const Case cases[] = {
      {"three drags of 10 px", {{10}, {10}, {10}}, 30},
      {"two drags of 2 px", {{2}, {2}}, 4},
      {"totals 5, 3, 1 px", {{5, -2, -2}}, 1},
      {"2 px, then back across the press", {{2, -3}}, -1},
      {"past the end and back", {{1000, -995}}, 5},
      {"a press alone, then 3 px", {{}, {3}}, 3},
  };
  const std::string label = t("velmorin-slider-materia");
  for (const auto& c : cases) {
    auto m = small_model();
    m.panel_tab = PanelTab::Vista; // the height weights
    m.zweights.materia = 0.5f;
    float per_px = 0;
    for (const auto& moves : c.drags) {
      const auto l = window_of(m);
      const auto row = l.with_label(label);
      ASSERT_TRUE(row) << c.what;
      const auto track =
          l.find([](const auto& n) { return n.rare_or_default().on_drag != nullptr; }, *row);
      ASSERT_TRUE(track) << c.what;
      const auto handler = l.node(*track).rare_or_default().on_drag;
      per_px = 4.0f / l.rect(*track).w; // the weights' range is [-2, 2]
      for (const float dx : moves) {
        if (auto msg = take_msg<Msg>((*handler)(DragPhase::Move, dx, 0)))
          m = feed(std::move(m), {*msg});
      }
      EXPECT_FALSE(take_msg<Msg>((*handler)(DragPhase::End, 0, 0))) << c.what;
    }
    EXPECT_NEAR(m.zweights.materia, std::clamp(0.5f + c.moved * per_px, -2.0f, 2.0f), 1e-4f)
        << c.what;
  }
}

// The panel scrolls to the end of its content as painted and no further; an offset left
// beyond a content that shrank shows the content's end, and the next step up starts there.
TEST(SidePanel, ScrollingStopsAtTheEndOfTheContent) {
  auto m = small_model();
  m.panel_tab = PanelTab::Psi;
  const auto panel_of = [](const LaidOut& l) {
    std::optional<std::size_t> side;
    for (std::size_t i = 0; i < l.m.nodes.size(); ++i)
      if (l.node(i).rare_or_default().on_scroll && l.node(i).clip_children && l.rect(i).w == 240)
        side = i;
    return side;
  };
  // The scrolled column: the panel's child with a painter.
  const auto column_of = [](const LaidOut& l, std::size_t side) {
    return l.find([](const auto& n) { return n.painter != nullptr; }, side + 1);
  };
  LaidOut l(Velmorin::view(m), 1120, 720);
  auto side = panel_of(l);
  ASSERT_TRUE(side);
  auto column = column_of(l, *side);
  ASSERT_TRUE(column);
  (void)l.paint_one(*side);
  (void)l.paint_one(*column);
  const float end = l.rect(*column).h - l.rect(*side).h;
  ASSERT_GT(end, 0.0f);
  m = feed(std::move(m), {Msg::ScrollPanel{200}});
  EXPECT_FLOAT_EQ(m.panel_scroll, end);

  m.panel_scroll = end + 600;
  LaidOut past(Velmorin::view(m), 1120, 720);
  side = panel_of(past);
  column = column_of(past, *side);
  ASSERT_TRUE(side && column);
  const auto p = past.rect(*side), c = past.rect(*column);
  EXPECT_NEAR(c.y + c.h, p.y + p.h, 0.5f); // the content's end at the panel's bottom
  EXPECT_LT(c.y, p.y);
  m = feed(std::move(m), {Msg::ScrollPanel{-1}});
  EXPECT_FLOAT_EQ(m.panel_scroll, end - 28.0f);
}

TEST(SidePanel, EpochLabels) {
  struct Case {
    std::uint64_t n;
    float energy, matter, gini;
    const char* label;
  } cases[] = {
      {4, 100, 100, 0.1f, "colapso"},      {5, 5, 5, 0.9f, "hambruna"},
      {5, 40, 5, 0.9f, "imperio"},         {10, 80, 100, 0.6f, "imperio"},
      {10, 300, 700, 0.2f, "edad-de-oro"}, {10, 300, 900, 0.4f, "auge"},
      {10, 80, 100, 0.3f, "equilibrio"},   {0, 0, 0, 0, "colapso"},
  };
  for (const auto& c : cases) {
    velmorin_core::WorldStats s;
    s.population = c.n;
    s.total_energy = c.energy;
    s.layer_totals[0] = c.matter;
    s.gini = c.gini;
    EXPECT_EQ(epoch_label(s), c.label) << c.n << " " << c.energy;
  }
}

TEST(ConceptsTab, ListButtonsAndEditor) {
  auto m = small_model();
  m.panel_tab = PanelTab::Conceptos;
  auto l = window_of(m);
  EXPECT_TRUE(has_text(l, solvu_localize::t_args("velmorin-active-count", {{"count", "0"}})));
  EXPECT_TRUE(has_text(l, t("velmorin-click-to-create")));
  for (const char* key : {"velmorin-btn-create-concept", "velmorin-btn-seed-pack",
                          "velmorin-btn-clear", "velmorin-btn-save", "velmorin-btn-load-saved"})
    EXPECT_TRUE(l.with_label(t(key))) << key;
  EXPECT_FALSE(l.with_text(t("velmorin-header-editar")));

  auto a = make_concept("templo", 10, 10, 4);
  a.sprite_id = 9;
  a.hack = velmorin_core::BehaviorHack{velmorin_core::trigger::Always{}, 6, 20};
  m.sim.world.conceptos.items = {make_concept("plaza", 20, 20, 3), a};
  m.selected = 1;
  l = window_of(m);
  EXPECT_TRUE(is<Msg::SelectConcept>(press(l, "\xc2\xb7  plaza")) ||
              l.with_text("\xc2\xb7  plaza").has_value());
  const auto row = l.with_text("\xc2\xb7  plaza");
  ASSERT_TRUE(row);
  const auto r = l.rect(*row);
  const auto pick = l.click<Msg>(r.x + 5, r.y + 5);
  ASSERT_TRUE(is<Msg::SelectConcept>(pick));
  EXPECT_EQ(std::get<Msg::SelectConcept>(pick->v).index, 0u);
  EXPECT_TRUE(has_text(l, "sprite: 9 (?)"));
  EXPECT_TRUE(has_text(l, "acci\xc3\xb3n: 6 (?)"));
  EXPECT_TRUE(has_text(l, "trigger: Always"));
  EXPECT_FALSE(l.with_label("umbral"));
  EXPECT_FALSE(l.with_label("edad"));
  EXPECT_TRUE(is<Msg::StartRename>(press(l, "\xe2\x80\xa2 templo  (\xe2\x9c\x8e renombrar)")));
  EXPECT_TRUE(is<Msg::ToggleHack>(press(l, t("velmorin-remove-hack"))));
  EXPECT_TRUE(is<Msg::DeselectConcept>(press(l, "\xe2\x97\x8c  Deseleccionar")));

  // Renaming shows the focused field in place of the name button.
  m = feed(std::move(m), {Msg::StartRename{}});
  l = window_of(m);
  const auto field = l.find([](const auto& n) {
    return n.semantics && n.semantics->role == tavok_compositor::role::kTextInput;
  });
  ASSERT_TRUE(field);
  EXPECT_TRUE(has_text(l, "templo"));

  // A selection past the end of the list shows no editor and no highlighted row.
  m.renaming = false;
  m.selected = 5;
  l = window_of(m);
  EXPECT_FALSE(l.with_text(t("velmorin-header-editar")));
  for (const auto& n : l.m.nodes) {
    if (n.text && n.text->text.starts_with("\xc2\xb7  ")) {
      EXPECT_EQ(n.text->color, m.theme.fg_text);
    }
  }
}

TEST(PsiTab, MetricsPolicyAndTribes) {
  auto m = small_model();
  m.panel_tab = PanelTab::Psi;
  m.psi_metrics.polar5 = 0.5f;
  auto l = window_of(m);
  auto all = texts(l);
  EXPECT_EQ(std::count(all.begin(), all.end(), "0.0000"), 4);
  EXPECT_EQ(std::count(all.begin(), all.end(), "+0.000"), 4);
  EXPECT_FALSE(has_text(l, "polar EXTRA"));
  EXPECT_FALSE(has_text(l, "[ TRIBUS k-means ]"));
  EXPECT_TRUE(has_text(l, "\xe2\x97\x8b  Big Five: OFF (4D)"));
  EXPECT_TRUE(has_text(l, t("velmorin-policy-fixed")));

  m.psi_metrics.moran[1] = -0.04f;
  m.sim.params.big_five = true;
  m.sim.params.action_policy = velmorin_core::ActionPolicy::PsiArgmax;
  m.sim.params.policy_reeval_period = 12;
  m.plan_config.mode = velmorin_render_plan::render_mode::Tribes{};
  m.sim.labels = {0, 2, 2, 1, 2};
  l = window_of(m);
  EXPECT_TRUE(has_text(l, "-0.040"));
  EXPECT_TRUE(has_text(l, "polar EXTRA"));
  EXPECT_TRUE(has_text(l, "0.5000"));
  EXPECT_TRUE(has_text(l, "\xe2\x9c\x93  Pol\xc3\xadtica: PsiArgmax (T=12)"));
  EXPECT_TRUE(has_text(l, "cluster 2  (amarillo)"));
  EXPECT_TRUE(has_text(l, "3"));
  EXPECT_TRUE(is<Msg::ToggleBigFive>(press(l, "\xe2\x9c\x93  Big Five: ON (5D)")));
}

TEST(VistaTab, ButtonsFollowTheModel) {
  auto m = small_model();
  m.panel_tab = PanelTab::Vista;
  auto l = window_of(m);
  EXPECT_TRUE(has_text(l, t("velmorin-view-2d-iso")));
  EXPECT_TRUE(has_text(l, "Render: compuesto"));
  EXPECT_TRUE(
      has_text(l, "Recentrar (R)  \xc2\xb7  zoom " + fixed(m.projector.scale, 1) + "\xc3\x97"));
  EXPECT_FALSE(l.find(
      [](const auto& n) { return n.text && n.text->text.starts_with("\xe2\x96\xb6  Vivo"); }));
  EXPECT_TRUE(is<Msg::CycleRenderMode>(press(l, "Render: compuesto")));
  EXPECT_TRUE(l.with_label("degrad."));

  m = feed(std::move(m), {Msg::CycleRenderMode{}, Msg::ToggleTrails{}, Msg::ToggleAndina{}});
  m.sim.scrub = 3;
  l = window_of(m);
  EXPECT_TRUE(has_text(l, "Render: heatmap materia"));
  EXPECT_TRUE(has_text(l, "\xe2\x9c\x93  Trayectorias: ON"));
  EXPECT_TRUE(has_text(l, "\xe2\x9c\x93  Estampa andina: ON"));
  EXPECT_TRUE(is<Msg::RewindHome>(press(l, "\xe2\x96\xb6  Vivo (estabas 3 atr\xc3\xa1s)")));
}

// The rewind slider spans the stored worlds: a drag along its whole track goes from the
// present to the oldest world. With fewer than two worlds it spans [0, 1] and can go nowhere.
TEST(VistaTab, TheRewindSliderSpansTheStoredWorlds) {
  struct Case {
    int ticks;          // worlds stored by the running clock
    float range;        // what a drag along the whole track reports
    std::uint32_t back; // the rewind offset that drag leaves
  };
  const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {200, 199, 199}, {230, 199, 199}};
  for (const auto& c : cases) {
    auto m = small_model();
    ASSERT_TRUE(m.sim.running);
    for (int i = 0; i < c.ticks; ++i)
      m = feed(std::move(m), {Msg::Tick{}});
    ASSERT_EQ(m.sim.history.size(), static_cast<std::size_t>(std::min(c.ticks, 200))) << c.ticks;
    m = feed(std::move(m), {Msg::SelectTab{PanelTab::Vista}});
    auto l = window_of(m);
    const auto slider = l.with_label("rewind");
    ASSERT_TRUE(slider) << c.ticks;
    const auto track =
        l.find([](const auto& n) { return n.rare_or_default().on_drag != nullptr; }, *slider);
    ASSERT_TRUE(track) << c.ticks;
    const auto drag = l.node(*track).rare_or_default().on_drag;
    const auto msg = take_msg<Msg>((*drag)(DragPhase::Move, l.rect(*track).w, 0));
    ASSERT_TRUE(is<Msg::ScrubDelta>(msg)) << c.ticks;
    EXPECT_FLOAT_EQ(std::get<Msg::ScrubDelta>(msg->v).d, c.range) << c.ticks;
    m = feed(std::move(m), {*msg});
    EXPECT_FALSE(take_msg<Msg>((*drag)(DragPhase::End, 0, 0))) << c.ticks;
    EXPECT_EQ(m.sim.scrub, c.back) << c.ticks;
    // The view follows: the slider shows the offset, and the way back to the present is
    // offered only when there is one.
    l = window_of(m);
    const auto& shown = l.node(*l.with_label("rewind")).semantics->value;
    ASSERT_TRUE(shown) << c.ticks;
    EXPECT_EQ(*shown, tavok_widget_slider::format_value(static_cast<float>(c.back))) << c.ticks;
    EXPECT_EQ(
        l.with_label("\xe2\x96\xb6  Vivo (estabas " + std::to_string(c.back) + " atr\xc3\xa1s)")
            .has_value(),
        c.back != 0)
        << c.ticks;
  }
}

TEST(Overlay, MenusAndTheEditMenu) {
  auto m = small_model();
  EXPECT_FALSE(Velmorin::view_overlay(m));
  m = feed(std::move(m), {Msg::MenuOpen{3}});
  auto overlay = Velmorin::view_overlay(m);
  ASSERT_TRUE(overlay);
  LaidOut l(std::move(*overlay), 1120, 720);
  EXPECT_TRUE(has_text(l, "Trayectorias"));
  const auto cmd = press(l, "Trayectorias");
  ASSERT_TRUE(is<Msg::MenuCommand>(cmd));
  EXPECT_EQ(std::get<Msg::MenuCommand>(cmd->v).id, "view.trails");

  // The highlight walks the rows as drawn, so the row it reaches is the one that runs.
  m = feed(std::move(m), {Msg::MenuNav{1}, Msg::MenuNav{1}, Msg::MenuNav{1}, Msg::MenuActivate{}});
  EXPECT_TRUE(m.trails);
  EXPECT_FALSE(m.open_menu);

  // The edit menu opens only while renaming, and stays inside a small window.
  m.sim.world.conceptos.items = {make_concept("a", 5, 5, 2)};
  m = feed(std::move(m), {Msg::OpenEditMenu{10, 10}});
  EXPECT_FALSE(Velmorin::view_overlay(m));
  m = feed(std::move(m), {Msg::SelectConcept{0}, Msg::StartRename{}, Msg::OpenEditMenu{700, 500},
                          Msg::WindowResized{800, 600}});
  overlay = Velmorin::view_overlay(m);
  ASSERT_TRUE(overlay);
  LaidOut e(std::move(*overlay), 800, 600);
  const auto title = e.with_text("EDICI\xc3\x93N");
  ASSERT_TRUE(title);
  const auto paste = e.with_text("Pegar");
  ASSERT_TRUE(paste);
  EXPECT_LE(e.rect(*paste).x + e.rect(*paste).w, 800.0f);
  // Only paste and select all are offered: the keyboard steps between them.
  m = feed(std::move(m), {Msg::EditMenuStep{1}});
  EXPECT_EQ(m.edit_highlight, 5u);
  m = feed(std::move(m), {Msg::EditMenuStep{1}});
  EXPECT_EQ(m.edit_highlight, 8u);
  m = feed(std::move(m), {Msg::EditMenuStep{1}});
  EXPECT_EQ(m.edit_highlight, 5u);
}

// The plan job draws the map's picture around map_pane_rect: it is where the view lays the
// pane out, whatever the window's size and whether the hint bar shows.
TEST(MainView, TheMapPaneLiesWhereMapPaneRectSays) {
  struct Case {
    float w, h;
    bool hint_dismissed;
  };
  const Case cases[] = {
      {1120, 720, false}, {1120, 720, true}, {800, 500, false},
      {1600, 1000, true}, {300, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                 (c.hint_dismissed ? " without the hint" : " with the hint"));
    auto m = feed(small_model(), {Msg::WindowResized{c.w, c.h}});
    m.hint_dismissed = c.hint_dismissed;
    LaidOut l(Velmorin::view(m), c.w, c.h);
    ASSERT_TRUE(l.ok);
    const auto pane = l.find([](const tavok_compositor::MountedNode& n) {
      return n.clip_children && n.rare_or_default().gesture && n.rare_or_default().on_scroll;
    });
    ASSERT_TRUE(pane);
    const auto laid = l.rect(*pane);
    const auto want = map_pane_rect(m);
    EXPECT_FLOAT_EQ(laid.x, want.x);
    EXPECT_FLOAT_EQ(laid.y, want.y);
    EXPECT_FLOAT_EQ(laid.w, want.w);
    EXPECT_FLOAT_EQ(laid.h, want.h);
  }
}

TEST(ViewParts, KeyOfIsSipHash13OfTheTextAndAnEndByte) {
  EXPECT_EQ(key_of(""), 0x30406ea523c53defULL);
  EXPECT_EQ(key_of("Mundo"), 0x77ab542a100ee9f3ULL);
  EXPECT_EQ(key_of("abcdefgh12"), 0xc0d23fc3a1d7f4a0ULL);
}

// The outline's corners are normalised per axis and its one radius held to half the shorter
// side; what the path shows of both: its control box is the rectangle, and it starts where the
// top edge leaves the top-left corner's arc.
TEST(ViewParts, RoundedRectPathNormalisesTheRectangleAndTheRadius) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr double kInfD = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    float x, y, w, h, r;
    platform::geom::Rect rect; // normalised
    double radius;
  };
  const platform::geom::Rect box{10, 20, 110, 70};
  const Case cases[] = {
      {"as given", 10, 20, 100, 50, 8, box, 8},
      {"negative width", 110, 20, -100, 50, 8, box, 8},
      {"negative height", 10, 70, 100, -50, 8, box, 8},
      {"both negative", 110, 70, -100, -50, 8, box, 8},
      {"negative radius", 10, 20, 100, 50, -8, box, 8},
      {"radius past half the shorter side", 10, 20, 100, 50, 40, box, 25},
      {"no radius", 10, 20, 100, 50, 0, box, 0},
      {"no width", 10, 20, 0, 50, 8, {10, 20, 10, 70}, 0},
      {"NaN width keeps the first corner's x", 10, 20, kNaN, 50, 8, {10, 20, 10, 70}, 0},
      {"NaN radius: half the shorter side", 10, 20, 100, 50, kNaN, box, 25},
      {"infinite radius: half the shorter side", 10, 20, 100, 50, kInf, box, 25},
      {"infinite width", 0, 0, kInf, 10, 4, {0, 0, kInfD, 10}, 4},
      {"an infinite corner plus an infinite width: a NaN side, the other one holds the radius",
       -kInf,
       0,
       kInf,
       10,
       8,
       {-kInfD, 0, -kInfD, 10},
       5},
      {"corners summed in single precision", 16777216, 0, 1, 10, 2, {16777216, 0, 16777216, 10}, 0},
  };
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const auto& c : cases) {
    const auto path = rounded_rect_path(c.x, c.y, c.w, c.h, c.r);
    ASSERT_EQ(path.size(), c.radius > 0 ? 10u : 5u) << c.what;
    const auto b = path.control_box();
    EXPECT_TRUE(same(b.x0, c.rect.x0) && same(b.y0, c.rect.y0) && same(b.x1, c.rect.x1) &&
                same(b.y1, c.rect.y1))
        << c.what << ": " << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
    const auto start = path.elements()[0];
    EXPECT_EQ(start.verb, platform::geom::PathVerb::MoveTo) << c.what;
    EXPECT_TRUE(same(start.p[0].x, c.rect.x0 + c.radius)) << c.what << ": " << start.p[0].x;
    EXPECT_TRUE(same(start.p[0].y, c.rect.y0)) << c.what;
    if (c.radius > 0 && std::isfinite(c.rect.x1)) {
      // The top edge ends where the top-right arc begins.
      EXPECT_EQ(path.elements()[1].p[0].x, c.rect.x1 - c.radius) << c.what;
    }
  }
}

} // namespace
} // namespace velmorin_app_tavok
