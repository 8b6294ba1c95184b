// Secondary windows on the fake platform (opening, focusing, closing, routing, reduced input)
// and on real GL through SDL's offscreen driver (one context shared by two windows).
#include "capture.h"
#include "fake.h"

#include "eventloop/graphics_testing.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace tavok_ui {
namespace {

using namespace fakes;
using tavok_compositor::pt;
using Msg = std::string;
using V = View<Msg>;
using tavok_compositor::DragPhase;

// A secondary view: a 100 × 100 delta-drag block at (0, 0) with a drag key, a click block at
// (100, 0), a drop target at (0, 100) and a scrolling block at (100, 100).
struct SecondaryApp : TestApp {
  static inline std::vector<std::uint64_t> views_built; // ids of the windows built
  static V view_secondary(const Model& m, std::uint64_t id) {
    views_built.push_back(id);
    std::vector<V> h;
    h.push_back(V{}.absolute(pt(0), pt(0))
                    .size(pt(100), pt(100))
                    .drag_key(4)
                    .draggable([](DragPhase f, float dx, float dy) {
                      return Msg("arrastre:" + std::to_string(int(f)) + ":" +
                                 std::to_string(int(dx)) + "," + std::to_string(int(dy)));
                    }));
    h.push_back(V{}.absolute(pt(100), pt(0))
                    .size(pt(100), pt(100))
                    .on_click("clic:" + std::to_string(m.messages.size())));
    h.push_back(
        V{}.absolute(pt(0), pt(100))
            .size(pt(100), pt(100))
            .on_drop([](const tavok_compositor::SharedDragPayload&) { return Msg("soltado"); }));
    h.push_back(
        V{}.absolute(pt(100), pt(100)).size(pt(100), pt(100)).on_scroll([](float, float dy) {
          return Msg("rueda:" + std::to_string(int(dy)));
        }));
    return V{}.size(pt(400), pt(400)).children(std::move(h));
  }
};
static_assert(WithSecondaryView<SecondaryApp>);
static_assert(!WithSecondaryView<TestApp>);

class SecondaryLoop : public FakeLoop {
public:
  std::vector<eventloop::WindowId> focused;
  bool fail = false;
  std::expected<eventloop::PlatformWindow, std::string> create_window(std::string_view t, double a,
                                                                      double b) override {
    if (fail)
      return std::unexpected(std::string("sin pantalla"));
    return FakeLoop::create_window(t, a, b);
  }
  void focus_window(eventloop::WindowId id) override { focused.push_back(id); }
};

using R = PairedRuntime<SecondaryApp>;

struct SecondaryTest : ::testing::Test {
  void SetUp() override {
    SecondaryApp::reset();
    SecondaryApp::views_built.clear();
    runtime.resumed(loop); // the main window is 1
  }
  void TearDown() override { SecondaryApp::reset(); }

  void open(std::uint64_t id, std::string title = "sec") {
    ASSERT_TRUE(queue->send(user_event::OpenWindow{std::move(title), id, 300, 200}));
    runtime.user_events(loop);
  }
  void close(std::uint64_t id) {
    ASSERT_TRUE(queue->send(user_event::CloseWindow{id}));
    runtime.user_events(loop);
  }
  std::vector<std::uint64_t> open_ids() const {
    std::vector<std::uint64_t> r;
    for (const auto& s : runtime.secondaries)
      r.push_back(s.id);
    return r;
  }
  eventloop::WindowId window_id(std::uint64_t id) const {
    for (const auto& s : runtime.secondaries)
      if (s.id == id)
        return s.window.id;
    return 0;
  }
  void a(std::uint64_t id, eventloop::WindowEvent e) {
    runtime.window_event(loop, window_id(id), std::move(e));
  }
  const std::vector<std::string>& messages() { return runtime.model->messages; }

  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  SecondaryLoop loop;
};

TEST_F(SecondaryTest, OpenFocusCloseKeepOrderAndRouting) {
  open(10);
  open(20);
  open(30);
  EXPECT_EQ(open_ids(), (std::vector<std::uint64_t>{10, 20, 30}));
  EXPECT_EQ(loop.titles.size(), 4u);
  EXPECT_EQ(loop.redraws[window_id(20)], 1); // each new window asks for its first frame

  // An open id only comes to the front; its title and size stay.
  open(20, "otro");
  EXPECT_EQ(loop.titles.size(), 4u);
  EXPECT_EQ(loop.focused, std::vector<eventloop::WindowId>{window_id(20)});

  close(20);
  close(99); // no such window: nothing happens
  EXPECT_EQ(open_ids(), (std::vector<std::uint64_t>{10, 30}));

  // Keys reach on_key with the window's own modifiers, not the main window's.
  runtime.window_event(loop, 1, ev::ModifiersChanged{{.shift = true}});
  a(30, ev::ModifiersChanged{{.ctrl = true}});
  a(30, ev::KeyPress{character("a")});
  ASSERT_EQ(SecondaryApp::keys.size(), 1u);
  EXPECT_TRUE(SecondaryApp::keys[0].modifiers.ctrl);
  EXPECT_FALSE(SecondaryApp::keys[0].modifiers.shift);
  EXPECT_TRUE(runtime.secondaries[0].modifiers == tavok_entrada::Modifiers{});

  // Redraws render the window they name; the close button removes it.
  a(30, ev::RedrawRequested{});
  EXPECT_EQ(SecondaryApp::views_built, std::vector<std::uint64_t>{30});
  EXPECT_TRUE(runtime.secondaries[1].last_frame);
  EXPECT_FALSE(runtime.secondaries[0].last_frame);
  a(10, ev::CloseRequested{});
  EXPECT_EQ(open_ids(), std::vector<std::uint64_t>{30});
  EXPECT_FALSE(loop.exited); // only the main window's close ends the loop

  // Suspension closes every window; opening while suspended does nothing.
  runtime.suspended(loop);
  EXPECT_TRUE(runtime.secondaries.empty());
  open(40);
  EXPECT_TRUE(runtime.secondaries.empty());
}

TEST_F(SecondaryTest, CreationFailureIsANotice) {
  loop.fail = true;
  OutputCapture capture;
  open(1);
  EXPECT_NE(capture.text().find("open_window: no pude crear la ventana: sin pantalla"),
            std::string::npos);
  EXPECT_TRUE(runtime.secondaries.empty());
}

TEST_F(SecondaryTest, ReducedPointerInput) {
  open(5);
  // A wheel over a window never rendered does nothing.
  a(5, ev::CursorMoved{150, 150});
  a(5, ev::Wheel{false, 0, -1});
  EXPECT_TRUE(messages().empty());
  a(5, ev::RedrawRequested{});

  a(5, ev::Wheel{false, 0, -1});
  EXPECT_EQ(messages(), std::vector<std::string>{"rueda:1"});

  // A click applies its message and renders the window again (the view sees the new model).
  a(5, ev::CursorMoved{150, 50});
  a(5, ev::Button{eventloop::MouseButton::Left, true});
  a(5, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(messages().back(), "clic:1");
  a(5, ev::Button{eventloop::MouseButton::Right, true}); // other buttons are ignored
  EXPECT_EQ(messages().size(), 2u);

  // A drag that does not move calls its handler only at the release, with (0, 0).
  a(5, ev::CursorMoved{50, 50});
  a(5, ev::Button{eventloop::MouseButton::Left, true});
  a(5, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(messages().back(), "arrastre:1:0,0");
  EXPECT_EQ(messages().size(), 3u);

  // A keyed drag that moves onto a drop target: moves, the drop, then the release.
  a(5, ev::Button{eventloop::MouseButton::Left, true});
  a(5, ev::CursorMoved{50, 50}); // no movement: no handler
  a(5, ev::CursorMoved{60, 130});
  a(5, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(std::vector<std::string>(messages().begin() + 3, messages().end()),
            (std::vector<std::string>{"arrastre:0:10,80", "soltado", "arrastre:1:0,0"}));
  EXPECT_FALSE(runtime.secondaries[0].drag);
  // Main-window state is left alone by a secondary window's pointer.
  EXPECT_EQ(runtime.state->cursor_x, 0);
}

TEST(SecondarySpeed, SamplesOfTheLast100Ms) {
  using eventloop::gestures::compute_drag_velocity;
  const Instant t0 = Instant{} + std::chrono::seconds(10);
  using std::chrono::milliseconds;
  eventloop::gestures::Samples m;
  m.add({t0, 5, 0});
  m.add({t0 + milliseconds(50), 5, 10});
  const auto [vx, vy] = compute_drag_velocity(m.view(), t0 + milliseconds(100));
  EXPECT_FLOAT_EQ(vx, 100);
  EXPECT_FLOAT_EQ(vy, 100);
  EXPECT_EQ(compute_drag_velocity(m.view(), t0 + milliseconds(151)),
            (std::pair<float, float>{0, 0}));
  EXPECT_EQ(compute_drag_velocity({}, t0), (std::pair<float, float>{0, 0}));
}

// Real windows on SDL's offscreen driver: the secondary window's surface is made on the main
// window's context.
class SecondaryGLLoop : public FakeLoop {
public:
  std::expected<eventloop::PlatformWindow, std::string> create_window(std::string_view, double a,
                                                                      double b) override {
    tavok_hal::Window w(
        SDL_CreateWindow("tavok", 0, 0, int(a), int(b), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
        SDL_DestroyWindow);
    if (!w)
      return std::unexpected(std::string(SDL_GetError()));
    return eventloop::PlatformWindow{next_id++, w};
  }
  std::pair<std::uint32_t, std::uint32_t> physical_size(eventloop::WindowId) override {
    return {160, 120};
  }
};

// A runtime of the test application on that loop, its main window drawn once. The view is
// set between SetUp and `start`.
class SecondaryGL : public ::testing::Test {
protected:
  using RP = PairedRuntime<TestApp>;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    m_video = true;
    TestApp::reset();
  }
  void TearDown() override {
    runtime.reset();
    TestApp::reset();
    if (m_video)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void start() {
    runtime.emplace(queue);
    runtime->resumed(loop);
    ASSERT_TRUE(runtime->state->graphics);
    runtime->window_event(loop, 1, ev::RedrawRequested{});
  }

  // A secondary window's empty frame: opaque black.
  static void expect_empty_frame(const platform::gpu::Image& img) {
    const std::uint8_t* p = img.at(30, 20);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 0, 0, 255}));
  }

  std::shared_ptr<RP::MessageQueue> queue = std::make_shared<RP::MessageQueue>(nullptr);
  SecondaryGLLoop loop;
  std::optional<RP> runtime;

private:
  bool m_video = false;
};

TEST_F(SecondaryGL, OpaqueBlackEmptyFrameBesideTheMainWindow) {
  TestApp::view_fn = [](const TestApp::Model&) {
    return V{}.size(pt(160), pt(120)).fill(platform::geom::Color::rgba8(0, 0, 255));
  };
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(queue->send(user_event::OpenWindow{"sec", 3, 64, 48}));
  runtime->user_events(loop);
  ASSERT_EQ(runtime->secondaries.size(), 1u);
  auto& s = runtime->secondaries[0];
  runtime->window_event(loop, s.window.id, ev::RedrawRequested{});
  ASSERT_TRUE(s.last_frame);
  auto img = eventloop::secondary::test_hooks::read_frame(s, *runtime->state);
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->width, 64u);
  expect_empty_frame(*img);

  // The main window still draws on the same context afterwards.
  runtime->dispatch_model(loop, "x");
  runtime->window_event(loop, 1, ev::RedrawRequested{});
  auto principal = eventloop::test_hooks::read_frame(*runtime->state->graphics);
  ASSERT_TRUE(principal) << principal.error();
  const std::uint8_t* q = principal->at(80, 60);
  EXPECT_EQ((std::array<int, 3>{q[0], q[1], q[2]}), (std::array<int, 3>{0, 0, 255}));

  ASSERT_TRUE(queue->send(user_event::CloseWindow{3}));
  runtime->user_events(loop);
  EXPECT_TRUE(runtime->secondaries.empty());
  runtime->suspended(loop);
}

// A GPU rebuild with two secondary windows: the first gets a new surface, drops its last
// frame and draws again; the second's surface cannot be made, so it keeps the old one and
// waits. The main notice comes last and counts both.
TEST_F(SecondaryGL, RebuildRemakesEachSecondarySurfaceThenReports) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(queue->send(user_event::OpenWindow{"uno", 3, 64, 48}));
  ASSERT_TRUE(queue->send(user_event::OpenWindow{"dos", 4, 64, 48}));
  runtime->user_events(loop);
  ASSERT_EQ(runtime->secondaries.size(), 2u);
  for (auto& s : runtime->secondaries) {
    runtime->window_event(loop, s.window.id, ev::RedrawRequested{});
    ASSERT_TRUE(s.last_frame);
  }
  auto& one = runtime->secondaries[0];
  auto& two = runtime->secondaries[1];
  const auto* surface_one = one.surface.get();
  const auto* surface_two = two.surface.get();
  const auto requests_one = loop.redraws[one.window.id];
  const auto requests_two = loop.redraws[two.window.id];

  eventloop::test_hooks::script_secondary_surface(
      *runtime->state->graphics,
      {std::nullopt, tavok_hal::HalError{tavok_hal::HalError::Kind::CreateSurface, "sin surface"}});
  std::string output;
  {
    OutputCapture capture;
    runtime->rebuild_gpu_after_device_loss(loop);
    output = capture.text();
  }
  const std::string failure = "tavok-ui: no se pudo rehacer la surface de una ventana secundaria "
                              "tras DeviceLost: create_surface failed: sin surface\n";
  const std::string rebuilt = "tavok-ui: stack GPU reconstruido tras DeviceLost "
                              "(device+surface+renderer+compositores+2 secundaria/s).\n";
  // The new renderer's own line (it names the adapter), then exactly these two.
  ASSERT_TRUE(output.starts_with("tavok-raster: ")) << output;
  EXPECT_EQ(output.substr(output.find('\n') + 1), failure + rebuilt);
  EXPECT_FALSE(runtime->state->device_lost);

  EXPECT_NE(one.surface.get(), surface_one);
  EXPECT_FALSE(one.last_frame);
  EXPECT_EQ(loop.redraws[one.window.id], requests_one + 1);
  EXPECT_EQ(two.surface.get(), surface_two);
  EXPECT_TRUE(two.last_frame);
  EXPECT_EQ(loop.redraws[two.window.id], requests_two);

  // The remade window draws on the new context: its opaque black empty frame.
  runtime->window_event(loop, one.window.id, ev::RedrawRequested{});
  ASSERT_TRUE(one.last_frame);
  auto img = eventloop::secondary::test_hooks::read_frame(one, *runtime->state);
  ASSERT_TRUE(img) << img.error();
  expect_empty_frame(*img);
  runtime->suspended(loop);
}

} // namespace
} // namespace tavok_ui
