#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "plan_fixture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/recycle.h"
#include "velmorin_render_plan/trails.h"

namespace plan_test {
namespace {

PlanConfig textured(RenderMode mode, std::uint32_t terraces) {
  PlanConfig c;
  c.mode = mode;
  c.texture = true;
  c.terrace_levels = terraces;
  return c;
}

// Plans of every size in turn, each built into the storage of the one shown before the
// last, as the plan job builds them: each equals a plan built into fresh memory.
TEST(PlanRecycler, PlansBuiltIntoRecycledStorageEqualFreshOnes) {
  World w = velmorin_fixture::startup_world();
  w.conceptos.items.push_back(concept_at(30, 30, 999)); // no sprite: a glyph
  std::vector<TrailFrame> trails(3);
  for (std::size_t i = 0; i < 50; ++i)
    for (auto& frame : trails)
      frame.emplace_back(float(i), float(i) / 2);
  struct Case {
    const char* name;
    PlanConfig config;
    bool with_trails;
  };
  const Case cases[] = {
      {"textured, terraced, trails", textured(render_mode::Composite{}, 3), true},
      {"start settings", PlanConfig{}, false},
      {"heat map", textured(render_mode::Heatmap{RenderLayer::Oro}, 0), true},
      {"textured again", textured(render_mode::Composite{}, 3), false},
      {"start settings again", PlanConfig{}, true},
  };
  const auto cook = [&](const Case& c, RenderPlan storage) {
    const Rgba body = c.config.agent_color;
    RenderPlan plan = build_plan_inner(
        w, app_projector(), app_weights(), c.config, [&](std::size_t) { return body; },
        std::move(storage));
    if (c.with_trails)
      overlay_trails_con(plan, trails, c.config, app_projector());
    return plan;
  };
  PlanRecycler recycler;
  std::shared_ptr<const RenderPlan> shown;
  const Polygon* dropped = nullptr;
  for (const Case& c : cases) {
    RenderPlan storage = recycler.take();
    if (dropped != nullptr) {
      EXPECT_EQ(storage.polygons.data(), dropped) << c.name << ": storage not reused";
    }
    const Polygon* given = storage.polygons.data();
    const std::size_t room = storage.polygons.capacity();
    auto plan = recycler.share(cook(c, std::move(storage)));
    EXPECT_EQ(*plan, cook(c, {})) << c.name;
    if (room >= plan->polygons.size()) {
      EXPECT_EQ(plan->polygons.data(), given) << c.name << ": built into new memory";
    }
    dropped = shown ? shown->polygons.data() : nullptr;
    shown = std::move(plan); // the plan shown before goes back to the recycler
  }
}

TEST(PlanRecycler, KeepsOneSpareAndOutlivesNothing) {
  std::shared_ptr<const RenderPlan> late;
  {
    PlanRecycler recycler;
    RenderPlan a, b;
    a.quads.resize(10);
    b.quads.resize(20);
    auto first = recycler.share(std::move(a)), second = recycler.share(std::move(b));
    const Quad* kept = first->quads.data();
    first.reset();
    second.reset(); // a spare waits already: this one is freed
    const RenderPlan spare = recycler.take();
    EXPECT_EQ(spare.quads.data(), kept);
    EXPECT_TRUE(recycler.take().quads.empty()); // none left
    late = recycler.share(RenderPlan{});
  }
  late.reset(); // the recycler is gone: the plan is only freed
}

// The plan job takes storage as soon as it starts, often while the view still holds the plan
// the model has just replaced: the take waits for that one instead of making a third.
TEST(PlanRecycler, ATakeWaitsForAPlanOnItsWayBack) {
  using namespace std::chrono_literals;
  PlanRecycler recycler;
  RenderPlan a, b;
  a.quads.resize(10);
  b.quads.resize(20);
  auto drawn = recycler.share(std::move(a)); // the view's, no longer the model's
  const auto shown = recycler.share(std::move(b));
  const Quad* coming = drawn->quads.data();
  std::jthread view([&drawn] {
    std::this_thread::sleep_for(20ms);
    drawn.reset();
  });
  const RenderPlan storage = recycler.take(1h);
  EXPECT_EQ(storage.quads.data(), coming);
}

// With only the plan on show held, nothing is on its way back: the take does not wait.
TEST(PlanRecycler, ATakeWithOnlyThePlanOnShowHeldDoesNotWait) {
  using namespace std::chrono_literals;
  PlanRecycler recycler;
  const auto shown = recycler.share(RenderPlan{});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(recycler.take(10s).quads.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

} // namespace
} // namespace plan_test
