#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fixture.h"
#include "tavok_testing/output_capture.h"
#include "tavok_ui/timing.h"
#include "velmorin_app_tavok/plan_job.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_render_plan/builder.h"

namespace velmorin_app_tavok {
namespace {

using testing::feed;
using testing::make_concept;
using testing::small_model;

TEST(PlanRequest, OneJobAtATimeAndOnlyOnChange) {
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  auto m = Velmorin::update(small_model(), Msg::DismissHint{}, handle);
  ASSERT_TRUE(m.plan_in_flight);
  const auto first = m.plan_fingerprint;
  EXPECT_EQ(first, render_fingerprint(m));
  // A change while the job runs starts nothing (but a zoom: see zoom_test).
  m = Velmorin::update(std::move(m), Msg::ToggleTexture{}, handle);
  EXPECT_EQ(m.plan_fingerprint, first);
  // Its result installs the plan and starts the next job at once.
  auto ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->fingerprint, first);
  m = Velmorin::update(std::move(m), *ready, handle);
  EXPECT_EQ(m.plan, ready->plan);
  EXPECT_TRUE(m.plan_in_flight);
  EXPECT_NE(m.plan_fingerprint, first);
  ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready);
  m = Velmorin::update(std::move(m), *ready, handle);
  // Nothing changed since: no further job.
  EXPECT_FALSE(m.plan_in_flight);
  m = Velmorin::update(std::move(m), Msg::Pan{10, 10}, handle);
  EXPECT_FALSE(m.plan_in_flight); // the pan only moves the painted plan
}

// The first plan is not left to the first tick: init asks for it, with its picture for the
// window's initial size, so that it is built while the window comes up.
TEST(PlanRequest, InitAsksForTheFirstPlanAndItsPicture) {
  std::string home = (std::filesystem::temp_directory_path() / "velmorin-init-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(home.data()));
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::setenv("VELMORIN_MAP_RASTER", "cpu", 1);
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  auto m = Velmorin::init(handle);
  ASSERT_TRUE(m.plan_in_flight);
  EXPECT_EQ(m.plan_fingerprint, render_fingerprint(m));
  const auto ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready && ready->plan && ready->picture);
  EXPECT_EQ(ready->fingerprint, m.plan_fingerprint);
  EXPECT_FALSE(ready->plan->quads.empty());
  const auto rect = map_pane_rect(m);
  EXPECT_TRUE(velmorin_canvas_tavok::picture_covers(
      *ready->picture, *ready->plan, velmorin_canvas_tavok::plan_offset(*ready->plan, rect, 0, 0),
      rect));
  m = Velmorin::update(std::move(m), *ready, handle);
  EXPECT_EQ(m.plan, ready->plan);
  // Nothing changed in between: the window's first size report asks for nothing more.
  EXPECT_TRUE(Velmorin::changes_nothing(m, Msg::WindowResized{m.window_w, m.window_h}));
  ::unsetenv("VELMORIN_MAP_RASTER");
  ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(home);
}

// Under TAVOK_PERF, the present after the first plan with ground on it lands carries the
// "first-world" mark, and only that one: an empty plan (no world built yet) marks nothing, and
// a later plan marks nothing again. Each present's output, separated by '|', on stderr.
[[noreturn]] void land_plans_and_present() {
  ::setenv("TAVOK_PERF", "60", 1);
  auto m = small_model();
  const auto world =
      std::make_shared<const velmorin_render_plan::RenderPlan>(velmorin_render_plan::build_plan(
          m.sim.displayed_world(), m.projector, m.zweights, m.plan_config));
  std::string presents;
  std::uint64_t request = 0;
  for (const auto& plan :
       {std::make_shared<const velmorin_render_plan::RenderPlan>(), world, world}) {
    m = feed(std::move(m), {Msg::PlanReady{0, plan, nullptr, ++request, m.projector.scale}});
    tavok_testing::OutputCapture capture;
    tavok_ui::perf_marks_presented();
    presents += capture.text() + "|";
  }
  std::fprintf(stderr, "%s", presents.c_str());
  std::exit(0);
}

TEST(PlanRequest, TheFirstPlanWithAWorldMarksItsPresent) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(land_plans_and_present(), ::testing::ExitedWithCode(0),
              "(^|\n)\\|\\[tavok-perf\\] first-world steady_us=[0-9]+ from-run_ms=\\?\n\\|\\|$");
}

TEST(PlanRequest, OnThePicturePathAPanPastThePictureAsksForANewOne) {
  ::setenv("VELMORIN_MAP_RASTER", "cpu", 1);
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  // A window that leaves the map a pane of 100 × 100 under the menubar and the status bar
  // (a zoom puts the hint bar away).
  auto start = small_model();
  start.window_w = 340;
  start.window_h = 164;
  // At the largest zoom the plan reaches far past the small pane and its margin.
  auto m = Velmorin::update(std::move(start), Msg::Zoom{20}, handle);
  auto ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready && ready->picture);
  EXPECT_EQ(ready->picture->area, (velmorin_canvas_tavok::PictureArea{
                                      -velmorin_canvas_tavok::kPictureMargin,
                                      64 - velmorin_canvas_tavok::kPictureMargin,
                                      100 + 2 * velmorin_canvas_tavok::kPictureMargin,
                                      100 + 2 * velmorin_canvas_tavok::kPictureMargin}));
  m = Velmorin::update(std::move(m), *ready, handle);
  EXPECT_EQ(m.plan_picture, ready->picture);
  EXPECT_FALSE(m.plan_in_flight);
  m = Velmorin::update(std::move(m), Msg::Pan{120, 0}, handle);
  EXPECT_FALSE(m.plan_in_flight); // within the margin
  m = Velmorin::update(std::move(m), Msg::Pan{60, 0}, handle);
  EXPECT_TRUE(m.plan_in_flight);
  ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready && ready->picture);
  EXPECT_EQ(ready->plan, m.plan); // the plan on show, drawn again rather than built again
  m = Velmorin::update(std::move(m), *ready, handle);
  EXPECT_FALSE(m.plan_in_flight);

  // The triangle path draws no picture.
  ::setenv("VELMORIN_MAP_RASTER", "gpu", 1);
  m = Velmorin::update(std::move(m), Msg::Zoom{-1}, handle);
  ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready);
  EXPECT_FALSE(ready->picture);
  ::unsetenv("VELMORIN_MAP_RASTER");
}

TEST(PlanRequest, FingerprintFollowsWhatThePlanShows) {
  velmorin_core::Conceptos pack;
  (void)pack.add(make_concept("a", 10, 10, 5));
  (void)pack.add(make_concept("b", 20, 20, 5));
  const auto base = small_model(pack);
  const auto f0 = render_fingerprint(base);
  const std::pair<const char*, Msg> changes[] = {
      {"zoom", Msg::Zoom{1}},          {"texture", Msg::ToggleTexture{}},
      {"trails", Msg::ToggleTrails{}}, {"terraces", Msg::ToggleAndina{}},
      {"weights", Msg::ZWeightDelta{1, 0.1f}}, {"mode", Msg::CycleRenderMode{}},
      {"tick", Msg::Tick{}},           {"concept", Msg::CreateConcept{}},
  };
  for (const auto& [name, msg] : changes) {
    auto m = small_model(pack);
    m = feed(std::move(m), {msg});
    EXPECT_NE(render_fingerprint(m), f0) << name;
  }
  for (const auto& msg : {Msg{Msg::Pan{5, 5}}, Msg{Msg::SelectTab{PanelTab::Lab}}}) {
    auto m = feed(small_model(pack), {msg});
    EXPECT_EQ(render_fingerprint(m), f0);
  }
  auto swapped = small_model(pack);
  std::swap(swapped.sim.world.conceptos.items[0], swapped.sim.world.conceptos.items[1]);
  EXPECT_NE(render_fingerprint(swapped), f0);
}

// Every fingerprinted value set by hand; the expected number folds the same values, in the
// same order, one whole value at a time (floats as their bit patterns) from FNV-1a's basis.
TEST(PlanRequest, FingerprintOfAModelSetByHand) {
  velmorin_core::Conceptos pack;
  auto c = make_concept("a", 10, 20, 5);
  c.sprite_id = 3;
  c.mods = {0.1f, 0.2f, -0.3f, 0.4f};
  (void)pack.add(c);
  auto m = small_model(pack);
  m.sim.ticks = 5;
  m.sim.epoch = 2;
  m.sim.scrub = 0;
  m.zweights = {1.0f, 0.5f, 0.25f, 2.0f, -1.0f};
  m.projector.scale = 10.0f;
  m.projector.z_scale = 0.5f;
  auto& cfg = m.plan_config;
  cfg.radius_scale = 3.0f;
  cfg.agent_size = 1.5f;
  cfg.agent_lift = 0.25f;
  cfg.sprite_size = 4.0f;
  cfg.sprite_lift = 2.0f;
  cfg.shadow_dir = {0.5f, -0.5f};
  cfg.terrace_levels = 4;
  cfg.terrace_threshold = 0.75f;
  cfg.texture = true;
  cfg.mode = velmorin_render_plan::render_mode::Tribes{};
  m.trails = false;
  m.sim.labels = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  EXPECT_EQ(render_fingerprint(m), 0x8028310500ee60c2ull);
}

TEST(PlanRecipe, TrailsOnlyWhileLive) {
  auto m = small_model();
  m.trails = true;
  m.psi_in_flight = true;
  for (int i = 0; i < 30; ++i)
    m = feed(std::move(m), {Msg::Tick{}});
  EXPECT_EQ(RecetaPlan::de(m).trails.size(), 24u);
  m.sim.scrub = 2;
  const auto rewound = RecetaPlan::de(m);
  EXPECT_TRUE(rewound.trails.empty());
  EXPECT_EQ(rewound.world, m.sim.displayed_world());
}

TEST(PlanRecipe, CookingDrawsAllButTheNewestTrailFrame) {
  auto m = small_model();
  RecetaPlan r = RecetaPlan::de(m);
  const auto bare = r.cocinar();
  r.trails.assign(24, velmorin_render_plan::TrailFrame{{5.0f, 5.0f}, {6.0f, 6.0f}});
  const auto plan = r.cocinar();
  EXPECT_EQ(plan.quads.size(), bare.quads.size() + 23 * 2);
  r.trails.resize(1);
  EXPECT_EQ(r.cocinar().quads.size(), bare.quads.size());
}

TEST(PlanRecipe, TribeColoursForKnownLabelsOnly) {
  auto m = small_model();
  m.plan_config.agent_size = 3.0f;
  RecetaPlan r = RecetaPlan::de(m);
  r.tribes = {0, 1, 7}; // agent 2 has an unknown label, agents 3.. none
  const auto plan = r.cocinar();
  const auto& agent = r.config.agent_color;
  int tribe0 = 0, tribe1 = 0, plain = 0;
  for (const auto& q : plan.quads) {
    if (q.rgba == tribe_color(0))
      ++tribe0;
    else if (q.rgba == tribe_color(1))
      ++tribe1;
    else if (q.rgba == agent)
      ++plain;
  }
  EXPECT_EQ(tribe0, 1);
  EXPECT_EQ(tribe1, 1);
  EXPECT_EQ(plain, static_cast<int>(m.sim.world.lemmings.size()) - 2);
}

} // namespace
} // namespace velmorin_app_tavok
