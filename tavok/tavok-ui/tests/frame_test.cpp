// The frame's skeleton and accessibility actions on the fake platform: the application's
// views are mounted and laid out for real; nothing is painted.
#include "capture.h"
#include "fake.h"

#include <tavok_ui/geometria.h>

#include <gtest/gtest.h>

namespace tavok_ui {
namespace {

using namespace fakes;
using tavok_compositor::pt;
using R = PairedRuntime<TestApp>;
using Msg = std::string;
using Action = AccessibilityEvent::Action;

// Node 0 the root column; node 1 a keyed, clickable 200 × 50 row; node 2 a labelled menu
// item standing for its one clickable child (node 3); node 4 a host with a grafted tree.
View<Msg> screen(const TestApp::Model& m) {
  auto grafted = std::make_shared<tavok_compositor::ArbolAccesible>();
  grafted->nodes = {{.children = {1}, .w = 100, .h = 40},
                    {.x = 90, .y = 30, .w = 40, .h = 40, .clickable = true},
                    {.x = 0, .y = 0, .w = 10, .h = 10, .focusable = true}};
  grafted->nodes[0].children = {1, 2};
  std::vector<View<Msg>> children;
  children.push_back(View<Msg>{}
                         .size(pt(200), pt(50))
                         .geometry_id(42)
                         .focus_key(9)
                         .on_click("fila:" + std::to_string(m.messages.size())));
  std::vector<View<Msg>> grandchildren;
  grandchildren.push_back(View<Msg>{}.size(pt(20), pt(20)).on_click("nieto"));
  children.push_back(View<Msg>{}
                         .role(tavok_compositor::role::kMenuItem)
                         .aria_expanded(false)
                         .children(std::move(grandchildren)));
  children.push_back(
      View<Msg>{}
          .size(pt(100), pt(40))
          .a11y_subtree(grafted)
          .on_click_at([](float x, float y, float w, float h) {
            return Msg("en:" + std::to_string(int(x)) + "," + std::to_string(int(y)) + "/" +
                       std::to_string(int(w)) + "x" + std::to_string(int(h)));
          })
          .a11y_action([](std::uint32_t k) { return Msg("ver:" + std::to_string(k)); }));
  return View<Msg>{}.column().children(std::move(children));
}

struct FrameTest : ::testing::Test {
  void SetUp() override {
    TestApp::reset();
    TestApp::view_fn = screen;
    runtime.resumed(loop);
  }
  void TearDown() override { TestApp::reset(); }

  void redraw_now() { runtime.window_event(loop, 1, ev::RedrawRequested{}); }
  void action(std::uint64_t id, Action a) {
    ASSERT_TRUE(queue->send(user_event::Accessibility{{AccessibilityEvent::Kind::Action, id, a}}));
    runtime.user_events(loop);
  }
  const std::vector<std::string>& messages() { return runtime.model->messages; }

  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  FakeLoop loop;
};

TEST_F(FrameTest, FrameIsKeptUntilAMessageAndPublishesGeometry) {
  redraw_now();
  ASSERT_TRUE(runtime.state->render_cache);
  EXPECT_EQ(runtime.state->render_cache->mounted.nodes.size(), 5u);
  EXPECT_FALSE(runtime.state->render_cache->overlay);
  auto g = geometria::geometria();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rect(42), (std::array<float, 4>{0, 0, 200, 50}));

  runtime.dispatch_model(loop, "m");
  EXPECT_FALSE(runtime.state->render_cache);
  ASSERT_TRUE(runtime.state->mounted); // back in the state for the next mount
  EXPECT_EQ(runtime.state->mounted->nodes.size(), 5u);

  TestApp::overlay_view = [](const TestApp::Model&) { return View<Msg>{}.size(pt(10), pt(10)); };
  redraw_now();
  ASSERT_TRUE(runtime.state->render_cache);
  ASSERT_TRUE(runtime.state->render_cache->overlay);
  EXPECT_EQ(runtime.state->render_cache->overlay->mounted.nodes.size(), 1u);
  EXPECT_FALSE(runtime.state->mounted);
  EXPECT_EQ(geometria::geometria()->cuadro, g->cuadro + 1);
}

TEST_F(FrameTest, LayoutBuildersGetTheirLaidOutSize) {
  int calls = 0;
  TestApp::view_fn = [&](const TestApp::Model&) {
    ++calls;
    std::vector<View<Msg>> children;
    children.push_back(View<Msg>{}.size(pt(300), pt(40)).layout_builder([](float w, float h) {
      return View<Msg>{}.size(pt(w / 2), pt(h)).geometry_id(77);
    }));
    return View<Msg>{}.column().children(std::move(children));
  };
  redraw_now();
  EXPECT_EQ(calls, 2); // built, laid out, built again
  EXPECT_EQ(geometria::geometria()->rect(77), (std::array<float, 4>{0, 0, 150, 40}));
  // Without GPU work the next redraw presents the kept frame: no view.
  redraw_now();
  EXPECT_EQ(calls, 2);
}

TEST_F(FrameTest, SizeAnimationsKeepFramesComingUntilSettled) {
  TestApp::view_fn = [](const TestApp::Model& m) {
    const float w = m.messages.empty() ? 100 : 50;
    std::vector<View<Msg>> children;
    children.push_back(View<Msg>{}
                           .size(pt(w), pt(20))
                           .geometry_id(5)
                           .size_anim({.key = 9, .duration = std::chrono::milliseconds(400)}));
    return View<Msg>{}.column().children(std::move(children));
  };
  redraw_now();
  EXPECT_EQ(geometria::geometria()->rect(5), (std::array<float, 4>{0, 0, 100, 20}));
  EXPECT_FALSE(runtime.state->last_animating);

  runtime.dispatch_model(loop, "encoger");
  int requests = loop.total_redraws();
  redraw_now(); // the change starts from the size shown
  EXPECT_EQ(geometria::geometria()->rect(5), (std::array<float, 4>{0, 0, 100, 20}));
  EXPECT_TRUE(runtime.state->last_animating);
  EXPECT_EQ(loop.total_redraws(), requests + 1);

  loop.current_time += std::chrono::seconds(1);
  requests = loop.total_redraws();
  redraw_now(); // not the fast path: the last frame animated
  EXPECT_EQ(geometria::geometria()->rect(5), (std::array<float, 4>{0, 0, 50, 20}));
  EXPECT_FALSE(runtime.state->last_animating);
  EXPECT_EQ(loop.total_redraws(), requests);
}

TEST_F(FrameTest, AccessibilityActionsOnMainNodes) {
  action(1001, Action::Click); // no kept frame: nothing resolves
  EXPECT_TRUE(messages().empty());
  redraw_now();
  action(1001, Action::Click);
  EXPECT_EQ(messages(), std::vector<std::string>{"fila:0"});
  redraw_now();
  action(1002, Action::Expand); // stands for its one clickable child; expanded is false
  action(1002, Action::Collapse);
  EXPECT_EQ(messages().back(), "nieto");
  EXPECT_EQ(messages().size(), 2u);
  redraw_now();
  action(1000 + 99, Action::Click); // past the end
  action(5, Action::Click);         // not a main-tree id
  EXPECT_EQ(messages().size(), 2u);

  // Focus moves the focus key and redraws, without an update.
  const int before = loop.total_redraws();
  action(1001, Action::Focus);
  EXPECT_EQ(runtime.state->focus, 9u);
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(loop.total_redraws(), before + 1);
  EXPECT_FALSE(runtime.state->render_cache);
}

TEST_F(FrameTest, AccessibilityActionsOnGraftedNodes) {
  redraw_now();
  const std::uint64_t base = (std::uint64_t{1} << 40) + (std::uint64_t{4} << 24);
  // Node 1's centre (110, 50) lies outside its 100 × 40 host: clamped to the nearest point.
  action(base + 1, Action::Click);
  EXPECT_EQ(messages(), std::vector<std::string>{"en:100,40/100x40"});
  redraw_now();
  action(base + 2, Action::Focus);
  EXPECT_EQ(messages().back(), "en:5,5/100x40");
  redraw_now();
  action(base + 2, Action::ScrollIntoView);
  EXPECT_EQ(messages().back(), "ver:2");
  redraw_now();
  action(base + 0, Action::Click); // not clickable
  action(base + 7, Action::Click); // no such grafted node
  action((std::uint64_t{1} << 40) + (std::uint64_t{1} << 24), Action::Click); // no tree there
  EXPECT_EQ(messages().size(), 3u);
}

} // namespace
} // namespace tavok_ui

namespace tavok_ui {
namespace {

using namespace fakes;
using tavok_compositor::pt;

// The switches are read once per process, so each case runs in a fresh one (a death-test
// child re-executed from the start) and reports what reached standard output on stderr.
// The slow-frame warnings are off: on a slow build (sanitizers, a loaded machine) they would
// reach stderr ahead of the report and the report's anchored pattern would miss it.
[[noreturn]] void frames_with(const char* variable, const char* value, int frames) {
  setenv(variable, value, 1);
  setenv("TAVOK_UI_SLOW_MS", "0", 1);
  setenv("TAVOK_UI_SLOW_VIEW_MS", "0", 1);
  std::string output;
  {
    OutputCapture capture;
    TestApp::view_fn = [](const TestApp::Model&) {
      std::vector<View<std::string>> rows;
      for (int i = 0; i < 20; ++i)
        rows.push_back(View<std::string>{}.size(pt(100), pt(10)));
      std::vector<View<std::string>> block;
      block.push_back(View<std::string>{}.column().children(std::move(rows)));
      return View<std::string>{}.column().children(std::move(block));
    };
    auto queue = std::make_shared<PairedRuntime<TestApp>::MessageQueue>(nullptr);
    PairedRuntime<TestApp> runtime{queue};
    FakeLoop loop;
    runtime.resumed(loop);
    for (int i = 0; i < frames; ++i) {
      runtime.dispatch_model(loop, "m"); // every frame is built in full
      runtime.window_event(loop, 1, ev::RedrawRequested{});
    }
    output = capture.text();
  }
  std::fprintf(stderr, "%s", output.c_str());
  std::exit(0);
}

TEST(FrameStats, ReportEveryNFullFrames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      frames_with("TAVOK_PERF", "2", 4), ::testing::ExitedWithCode(0),
      "^\\[tavok-perf\\] n=2 nodes=22 View=[0-9]+B rare=0/22\\(0%\\) \\| total .* layout-reuso "
      "[12]/2 mount-reciclo [12]/2 layout-reciclo [12]/2 \\| alloc n/a "
      "\\(--features tavok-ui/perf-alloc\\)\n\\[tavok-perf\\] n=2 ");
}

TEST(FrameStats, BoundaryHintsOnTheNthFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(frames_with("TAVOK_BOUNDARY_HINT", "35", 35), ::testing::ExitedWithCode(0),
              "^\n\\[tavok\\] [0-9]+ subárbol\\(es\\) quieto\\(s\\), [0-9]+ nodos que se repintan "
              "de gusto — poneles \\.repaint_boundary\\(clave\\):\n  nodo [0-9]+ · [0-9]+ nodos");
}

} // namespace
} // namespace tavok_ui
