#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "fixture.h"
#include "platform/gpu/readback.h"
#include "tavok_hal/hal.h"
#include "velmorin_app_tavok/pane_3d.h"
#include "velmorin_app_tavok/worldgen.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace velmorin_app_tavok {
namespace {

namespace g = platform::gpu;
using tavok_compositor::DragPhase;
using tavok_compositor::ViewNode;

velmorin_core::World startup_world() {
  return velmorin_core::worldgen::seed(worldgen::kStartSeed, worldgen::kSide, worldgen::kAgents,
                                       packs::default_conceptos());
}

TEST(View3d, RevoxelisingMarksOnlyChangesDirty) {
  view3d::View3dCell cell;
  cell.view = view3d::View3d::make(240, 240, 48);
  const auto dims = cell.view->grid.dims();
  EXPECT_EQ(dims[0], 240u);
  EXPECT_EQ(dims[1], 48u);
  EXPECT_EQ(dims[2], 240u);
  EXPECT_EQ(view3d::View3d::make(8, 8, 1).grid.dims()[1], 2u);

  const auto world = startup_world();
  view3d::revoxelize_world(cell, world, {});
  EXPECT_TRUE(cell.view->dirty_flag);
  EXPECT_EQ(cell.view->entities.size(), 63u); // 2500 agents at a stride of 40
  // Every column is 1..47 voxels of matter alone, whatever the 2D relief uses.
  const auto h = cell.view->grid.height_at(120, 120);
  ASSERT_TRUE(h);
  EXPECT_GE(*h, 1u);
  EXPECT_LE(*h, 47u);

  cell.view->dirty_flag = false;
  view3d::revoxelize_world(cell, world, {});
  EXPECT_FALSE(cell.view->dirty_flag);
}

TEST(View3d, TargetRectIsThePaneClippedToTheTarget) {
  using platform::geom::PixelBox;
  EXPECT_EQ(view3d::target_rect(10.5f, 20, 100, 50.2f, 400, 300), (PixelBox{10, 20, 101, 51}));
  EXPECT_EQ(view3d::target_rect(-10, -10, 50, 50, 400, 300), (PixelBox{0, 0, 40, 40}));
  EXPECT_EQ(view3d::target_rect(350, 280, 100, 100, 400, 300), (PixelBox{350, 280, 50, 20}));
  EXPECT_FALSE(view3d::target_rect(500, 0, 10, 10, 400, 300));
  EXPECT_FALSE(view3d::target_rect(0, 0, 0, 10, 400, 300));
}

const ViewNode& inner_of(const tavok_compositor::View<Msg>& pane) {
  return pane.node().children.at(0);
}

TEST(Pane3d, DragOrbitsWheelZoomsAndNothingElse) {
  auto m = testing::small_model();
  const auto pane = canvas_pane_3d(m);
  EXPECT_TRUE(pane.node().clip_children);
  const auto& inner = inner_of(pane);
  ASSERT_TRUE(inner.rare && inner.rare->gpu_painter && inner.rare->on_drag &&
              inner.rare->on_scroll);
  const auto moved = (*inner.rare->on_drag)(DragPhase::Move, 3, -2);
  const auto* orbit = moved.get<Msg>();
  ASSERT_TRUE(orbit);
  const auto& o = std::get<Msg::Orbit>(orbit->v);
  EXPECT_EQ(o.dx, 3.0f);
  EXPECT_EQ(o.dy, -2.0f);
  EXPECT_FALSE((*inner.rare->on_drag)(DragPhase::End, 0, 0).has_value());
  const auto wheeled = (*inner.rare->on_scroll)(0, -1);
  const auto* zoom = wheeled.get<Msg>();
  ASSERT_TRUE(zoom);
  EXPECT_EQ(std::get<Msg::Zoom3d>(zoom->v).v, -1.0f);
  EXPECT_FALSE((*inner.rare->on_scroll)(4, 0).has_value()); // horizontal scrolling only
}

// The pane's GPU painter on an offscreen target that stands for the whole window.
struct Pane3dFrame : ::testing::Test {
  static constexpr std::uint32_t kW = 320, kH = 200;
  // The pane's rectangle; the rest of the target stands for the bars and the side panel.
  static constexpr tavok_compositor::PaintRect kPane{0, 20, 220, 180};
  static constexpr g::Color kPanel{0.2, 0.6, 0.2, 1};
  tavok_hal::Hal hal;

  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto made = tavok_hal::Hal::new_generico([](g::Backends b) { return tavok_hal::instancia(b); });
    ASSERT_TRUE(made.has_value()) << made.error().display();
    hal = std::move(*made);
  }

  // The pane painted once, then, if that paint only started the renderer's program (it draws
  // nothing until the program is built), again once the program is there.
  g::Image frame(const Model& model) {
    paint(model);
    std::function<void()> wait;
    {
      std::lock_guard lock(model.view3d->mutex);
      const auto& view = model.view3d->view;
      if (view && view->renderer && !view->renderer->warmed())
        wait = view->renderer->warm_wait();
    }
    if (!wait)
      return painted;
    wait();
    paint(model);
    return painted;
  }

  g::Image painted;

  void paint(const Model& model) {
    auto target =
        hal.device.create_texture({"view3d-test-target",
                                   {kW, kH, 1},
                                   1,
                                   1,
                                   g::TextureDimension::D2,
                                   g::TextureFormat::Rgba8Unorm,
                                   g::TextureUsage::RenderAttachment | g::TextureUsage::CopySrc |
                                       g::TextureUsage::TextureBinding | g::TextureUsage::CopyDst});
    auto view = target.create_view();
    auto enc = hal.device.create_command_encoder();
    {
      auto pass = enc.begin_render_pass(
          {"view3d-test-clear", {{&view, nullptr, g::LoadOp::Clear, g::StoreOp::Store, kPanel}}});
      pass.end();
    }
    const auto pane = canvas_pane_3d(model);
    (*inner_of(pane).rare->gpu_painter)(hal.device, hal.queue, enc, view, kPane, kW, kH);
    hal.queue.submit(enc.finish());
    auto img = g::read_texture(hal.device, hal.queue, target);
    EXPECT_TRUE(img.has_value());
    painted = img ? *img : g::Image{};
  }

  static bool is_panel(const std::uint8_t* p) {
    return std::abs(p[0] - 51) <= 2 && std::abs(p[1] - 153) <= 2 && std::abs(p[2] - 51) <= 2;
  }
};

// Switches to 3D as the running program does: the toggle starts the job and returns, and the
// job's message installs the view.
Model shown_in_3d(Model m) {
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  m = Velmorin::update(std::move(m), Msg{Msg::ToggleMode3d{}}, handle);
  EXPECT_TRUE(m.mode_3d);
  EXPECT_FALSE(m.view3d->view); // nothing voxelised on the event loop
  auto ready = inbox->take<Msg::View3dReady>();
  EXPECT_TRUE(ready);
  if (ready)
    m = Velmorin::update(std::move(m), Msg{std::move(*ready)}, handle);
  return m;
}

TEST_F(Pane3dFrame, TheToggleReturnsAtOnceAndTheViewArrivesByMessage) {
  auto m = testing::small_model();
  m.sim.world = startup_world();
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  m = Velmorin::update(std::move(m), Msg{Msg::ToggleMode3d{}}, handle);
  EXPECT_FALSE(m.view3d->view);
  const auto pane_untouched = [&](const g::Image& image) {
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x)
        if (!is_panel(image.at(x, y)))
          return false;
    return true;
  };
  // Frames before the view arrives leave the pane as it is.
  EXPECT_TRUE(pane_untouched(frame(m)));

  auto ready = inbox->take<Msg::View3dReady>();
  ASSERT_TRUE(ready);
  m = Velmorin::update(std::move(m), Msg{std::move(*ready)}, handle);
  ASSERT_TRUE(m.view3d->view);
  EXPECT_EQ(m.view3d->view->entities.size(), 63u);

  // The first paint makes the renderer and starts its program without waiting for it; the
  // message posted once it is built brings the frame that draws the world.
  paint(m);
  {
    std::lock_guard lock(m.view3d->mutex);
    ASSERT_TRUE(m.view3d->view->renderer);
    if (!m.view3d->view->renderer->warmed()) {
      EXPECT_TRUE(pane_untouched(painted));
    }
  }
  ASSERT_TRUE(inbox->take<Msg::Noop>().has_value());
  paint(m);
  int drawn = 0;
  for (std::uint32_t y = 20; y < kH; ++y)
    for (std::uint32_t x = 0; x < 220; ++x)
      drawn += !is_panel(painted.at(x, y));
  EXPECT_EQ(drawn, 220 * 180);
}

TEST_F(Pane3dFrame, StartUpWorldFillsThePaneAndLeavesTheRestAlone) {
  auto empty = testing::small_model();
  empty.view3d->view = view3d::View3d::make(240, 240, 48);
  const auto sky = frame(empty); // no columns yet: fog sky only

  auto m = testing::small_model();
  m.sim.world = startup_world();
  m = shown_in_3d(std::move(m));
  ASSERT_TRUE(m.view3d->view);
  ASSERT_TRUE(m.view3d->view->atlas); // the job prepared the renderer's bricks
  const auto img = frame(m);
  ASSERT_EQ(img.width, kW);
  {
    // The first paint made the renderer from the atlas: nothing is left to sync.
    std::lock_guard lock(m.view3d->mutex);
    EXPECT_TRUE(m.view3d->view->renderer);
    EXPECT_FALSE(m.view3d->view->atlas);
    EXPECT_FALSE(m.view3d->view->dirty_flag);
    EXPECT_FALSE(m.view3d->view->grid.dirty());
    EXPECT_EQ(m.view3d->view->renderer->entities.size(), 63u);
  }

  std::size_t outside = 0, outside_kept = 0, inside = 0, terrain = 0, sky_painted = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const bool in_pane = x < 220 && y >= 20;
      const std::uint8_t* p = img.at(x, y);
      if (!in_pane) {
        ++outside;
        outside_kept += is_panel(p);
        continue;
      }
      ++inside;
      const std::uint8_t* s = sky.at(x, y);
      sky_painted += !is_panel(s);
      const int diff = std::abs(p[0] - s[0]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[2]);
      terrain += diff > 24;
    }
  EXPECT_EQ(outside_kept, outside); // bars and panel untouched
  EXPECT_EQ(sky_painted, inside);   // the fog sky covers the whole pane
  EXPECT_GT(terrain, inside / 8) << terrain << " of " << inside;
}

// A 240 × 240 world of flat matter (columns 16 high) with, for the "block" case, a 20 × 20
// block of cells whose matter lifts them to the grid's cap of 47 (power gives it a colour of
// its own; the 3D height follows matter alone).
velmorin_core::World flat_world(bool block) {
  auto world = velmorin_core::World::make(240, 240);
  for (std::size_t z = 0; z < 240; ++z)
    for (std::size_t x = 0; x < 240; ++x) {
      const bool in_block = block && x >= 110 && x < 130 && z >= 110 && z < 130;
      world.grid.materia[x + 240 * z] = in_block ? 130.0f : 40.0f;
      world.grid.poder[x + 240 * z] = in_block ? 130.0f : 0.0f; // its own colour
    }
  return world;
}

// Where a grid-space point lands in the pane, in target pixels.
std::pair<int, int> pane_pixel(const Model& m, glm::vec3 grid_point) {
  const auto& pane = Pane3dFrame::kPane;
  const glm::mat4 vp = tavok_3d::camera::view_proj(camera_3d(m), pane.w / pane.h);
  const glm::vec4 clip = vp * glm::vec4(grid_point - glm::vec3(120, 24, 120), 1);
  return {static_cast<int>(pane.x + (clip.x / clip.w + 1) * 0.5f * pane.w),
          static_cast<int>(pane.y + (1 - clip.y / clip.w) * 0.5f * pane.h)};
}

int difference(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(Pane3dFrame, NothingOf3dIsMadeBeforeItIsShownThenTheReliefStandsWithoutSeams) {
  auto flat = testing::small_model();
  EXPECT_FALSE(flat.view3d->view); // no grid, column cache or renderer after start-up
  flat.sim.world = flat_world(false);
  flat.cam_dist = 150;
  flat = shown_in_3d(std::move(flat));
  ASSERT_TRUE(flat.view3d->view);
  EXPECT_EQ(flat.view3d->view->grid.height_at(5, 5), 15u);
  const auto plain = frame(flat);

  auto tall = testing::small_model();
  tall.sim.world = flat_world(true);
  tall.cam_dist = 150;
  tall = shown_in_3d(std::move(tall));
  EXPECT_EQ(tall.view3d->view->grid.height_at(120, 120), 46u);
  const auto relief = frame(tall);

  // No seams: on the flat terrain no pixel stands out from both of its neighbours on a row or
  // on a column while they agree (a side face seen through the top).
  int seams = 0;
  for (std::uint32_t y = kPane.y + 1; y + 1 < kH; ++y)
    for (std::uint32_t x = 1; x + 1 < static_cast<std::uint32_t>(kPane.w); ++x) {
      const auto* p = plain.at(x, y);
      const auto apart = [&](const std::uint8_t* a, const std::uint8_t* b) {
        return difference(a, b) <= 6 && difference(p, a) > 24 && difference(p, b) > 24;
      };
      seams += apart(plain.at(x - 1, y), plain.at(x + 1, y)) ||
               apart(plain.at(x, y - 1), plain.at(x, y + 1));
    }
  EXPECT_EQ(seams, 0);

  // The relief: the block's top stands where the flat world shows the ground far behind it,
  // and the block covers the rows between its top and its foot.
  const auto [tx, ty] = pane_pixel(tall, {120, 47, 120});
  const auto [fx, fy] = pane_pixel(tall, {120, 16, 120});
  ASSERT_GT(fy - ty, 20);
  EXPECT_GT(difference(relief.at(tx, ty + 2), plain.at(tx, ty + 2)), 24);
  int covered = 0;
  for (int y = ty + 2; y < fy; ++y)
    covered += difference(relief.at(tx, y), plain.at(tx, y)) > 24;
  EXPECT_GT(covered, (fy - ty) * 7 / 10) << covered << " of " << fy - ty;
}

// Revoxelisation in a job, against the synchronous path on a copy of the same view.
struct View3dJob : ::testing::Test {
  std::shared_ptr<testing::Inbox> inbox = std::make_shared<testing::Inbox>();
  Handle handle = testing::recording_handle(inbox);
  Model m = with_startup_world();
  view3d::View3dCell reference; // revoxelised on this thread, as the update path once did

  static Model with_startup_world() {
    auto model = testing::small_model();
    model.sim.world = startup_world();
    return model;
  }

  void SetUp() override {
    reference.view = view3d::make_view(m.sim.world, m.plan_config.palette);
    m = shown_in_3d(std::move(m));
    ASSERT_TRUE(m.view3d->view);
  }

  void send(Msg msg) { m = Velmorin::update(std::move(m), std::move(msg), handle); }

  // Ticks up to the next third one, which asks for a revoxelisation (the reference gets it
  // at once).
  void tick_to_third() {
    do
      send(Msg::Tick{});
    while (m.sim.ticks % 3 != 0);
    view3d::revoxelize_world(reference, m.sim.world, m.plan_config.palette);
  }

  bool lent() {
    std::lock_guard lock(m.view3d->mutex);
    return m.view3d->view->columns_lent;
  }

  std::vector<tavok_3d::voxel_renderer::Entity3d> boxes() {
    std::lock_guard lock(m.view3d->mutex);
    return m.view3d->view->entities;
  }

  // The job's columns back through update.
  void land() {
    auto back = inbox->take<Msg::View3dRevoxelized>();
    ASSERT_TRUE(back);
    send(std::move(*back));
  }

  static bool same_boxes(const std::vector<tavok_3d::voxel_renderer::Entity3d>& a,
                         const std::vector<tavok_3d::voxel_renderer::Entity3d>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.pos == y.pos && x.half == y.half && x.color == y.color;
    });
  }

  // The view equals the reference brought up to the present world.
  void expect_as_synchronous() {
    view3d::revoxelize_world(reference, m.sim.world, m.plan_config.palette);
    std::lock_guard lock(m.view3d->mutex);
    const auto& got = *m.view3d->view;
    const auto& want = *reference.view;
    EXPECT_FALSE(got.columns_lent);
    EXPECT_EQ(got.grid.dims(), want.grid.dims());
    EXPECT_TRUE(got.grid.colors() == want.grid.colors());
    EXPECT_TRUE(got.grid.detail() == want.grid.detail());
    EXPECT_EQ(got.grid.dirty(), want.grid.dirty());
    EXPECT_TRUE(got.cache.entries == want.cache.entries);
    EXPECT_TRUE(same_boxes(got.entities, want.entities));
    EXPECT_EQ(got.dirty_flag, want.dirty_flag);
  }
};

TEST_F(View3dJob, TheTickLendsTheColumnsToAJobAndTheyComeBackAsTheSynchronousPathMakesThem) {
  const auto before = boxes();
  tick_to_third();
  // The update voxelised nothing: the grid is with the job, the boxes are the old ones.
  EXPECT_TRUE(lent());
  EXPECT_TRUE(same_boxes(boxes(), before));
  land();
  expect_as_synchronous();
  EXPECT_TRUE(m.view3d->view->dirty_flag);
  EXPECT_FALSE(same_boxes(boxes(), before)); // the agents moved
}

TEST_F(View3dJob, OneJobAtATimeAndTheNextStartsWhenItLands) {
  tick_to_third();
  tick_to_third(); // the world moves on while the job runs
  EXPECT_TRUE(lent());
  EXPECT_TRUE(m.view3d->revoxelization_pending);
  land(); // the next job starts at once, for the world as it is now
  EXPECT_TRUE(lent());
  EXPECT_FALSE(m.view3d->revoxelization_pending);
  land();
  EXPECT_FALSE(lent());
  expect_as_synchronous();
}

TEST_F(View3dJob, ColumnsOfAReplacedWorldAreNotShownAndTheNewWorldFollows) {
  const auto before = boxes();
  tick_to_third();
  send(Msg::Reseed{});
  land();
  // Not shown: the old boxes stay and nothing is synced; a job for the new world runs.
  EXPECT_TRUE(same_boxes(boxes(), before));
  EXPECT_FALSE(m.view3d->view->dirty_flag);
  EXPECT_TRUE(lent());
  land();
  expect_as_synchronous();
}

TEST_F(View3dJob, ColumnsForAClosedViewComeBackUnshownAndNoJobFollows) {
  const auto before = boxes();
  tick_to_third();
  tick_to_third();
  send(Msg::ToggleMode3d{});
  EXPECT_FALSE(m.mode_3d);
  land();
  EXPECT_FALSE(lent());
  EXPECT_FALSE(m.view3d->revoxelization_pending);
  EXPECT_TRUE(same_boxes(boxes(), before));
  EXPECT_FALSE(m.view3d->view->dirty_flag);
  // Shown again: a job brings the view up to the world, the unshown writes with it.
  send(Msg::ToggleMode3d{});
  EXPECT_TRUE(lent());
  land();
  expect_as_synchronous();
  EXPECT_TRUE(m.view3d->view->dirty_flag);
}

TEST_F(View3dJob, ColumnsBackTwiceAreTakenOnce) {
  tick_to_third();
  auto back = inbox->take<Msg::View3dRevoxelized>();
  ASSERT_TRUE(back);
  const Msg copy{*back}; // shares the columns
  send(std::move(*back));
  EXPECT_FALSE(lent());
  tick_to_third();
  send(copy); // an old loan: refused while the new one is out
  EXPECT_TRUE(lent());
  land();
  expect_as_synchronous();
}

TEST(View3dFirstJob, AViewMadeForAnEarlierWorldIsBroughtUpToTheWorldByAJob) {
  auto m = testing::small_model();
  m.sim.world = startup_world();
  view3d::View3dCell reference;
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  m = Velmorin::update(std::move(m), Msg{Msg::ToggleMode3d{}}, handle);
  m = Velmorin::update(std::move(m), Msg{Msg::Tick{}}, handle); // before the view arrives
  reference.view = view3d::make_view(m.sim.world, m.plan_config.palette);
  auto ready = inbox->take<Msg::View3dReady>();
  ASSERT_TRUE(ready);
  m = Velmorin::update(std::move(m), Msg{std::move(*ready)}, handle);
  ASSERT_TRUE(m.view3d->view);
  EXPECT_TRUE(m.view3d->view->columns_lent);
  auto back = inbox->take<Msg::View3dRevoxelized>();
  ASSERT_TRUE(back);
  m = Velmorin::update(std::move(m), Msg{std::move(*back)}, handle);
  std::lock_guard lock(m.view3d->mutex);
  EXPECT_FALSE(m.view3d->view->columns_lent);
  EXPECT_TRUE(m.view3d->view->grid.colors() == reference.view->grid.colors());
  EXPECT_TRUE(m.view3d->view->cache.entries == reference.view->cache.entries);
}

TEST_F(Pane3dFrame, FramesWhileTheColumnsAreLentDrawTheViewAsItWas) {
  auto m = testing::small_model();
  m.sim.world = startup_world();
  m = shown_in_3d(std::move(m));
  const auto before = frame(m);
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  do
    m = Velmorin::update(std::move(m), Msg{Msg::Tick{}}, handle);
  while (m.sim.ticks % 3 != 0);
  ASSERT_TRUE(m.view3d->view->columns_lent);
  paint(m);
  EXPECT_TRUE(painted.bytes == before.bytes);
  auto back = inbox->take<Msg::View3dRevoxelized>();
  ASSERT_TRUE(back);
  m = Velmorin::update(std::move(m), Msg{std::move(*back)}, handle);
  paint(m); // syncs the rewritten bricks
  std::lock_guard lock(m.view3d->mutex);
  EXPECT_FALSE(m.view3d->view->dirty_flag);
  EXPECT_FALSE(m.view3d->view->grid.dirty());
}

} // namespace
} // namespace velmorin_app_tavok
