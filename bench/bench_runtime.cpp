// The runtime: Handle dispatch from four threads into the event loop's queue (throughput, with
// the mean time a message waits until the consumer takes it out under that load), the same
// latency with one message in flight, and the processor time an idle application uses on the
// real event loop over 2 s.
// frame/: the frame pipeline on a hidden 1120 × 720 window (offscreen GL on llvmpipe without a
// display) over a simulator-shaped tree of about 2,000 nodes: a full frame after a message
// that changes the status bar (view, mount, layout, paint, rasterisation, present, waiting
// for the GPU), and an unchanged frame (the kept raster presented again).
#include "eventloop/graphics_testing.h"
#include "eventloop/window_runtime.h"
#include "hidden_window.h"

#include <tavok_ui/run.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands in for the event-loop thread: sleeps until woken, then drains everything.
struct Consumer : tavok_ui::Waker {
  std::mutex m;
  std::condition_variable cv;
  bool awake = false;
  bool wake() override {
    {
      std::lock_guard lock(m);
      awake = true;
    }
    cv.notify_one();
    return true;
  }
};

using Msg = Clock::time_point;
using H = tavok_ui::Handle<Msg>;

struct Bench {
  std::shared_ptr<Consumer> consumer = std::make_shared<Consumer>();
  std::shared_ptr<H::MessageQueue> queue = std::make_shared<H::MessageQueue>(consumer);
  std::atomic<bool> finished{false};
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> latency_ns{0};
  std::thread worker;

  Bench() {
    worker = std::thread([this] {
      while (!finished) {
        {
          std::unique_lock lock(consumer->m);
          consumer->cv.wait_for(lock, 10ms, [&] { return consumer->awake; });
          consumer->awake = false;
        }
        std::uint64_t sum = 0, n = 0;
        const auto now = Clock::now();
        for (auto& e : queue->take_all()) {
          sum += static_cast<std::uint64_t>(
              (now - std::get<tavok_ui::user_event::Message<Msg>>(e).msg).count());
          ++n;
        }
        latency_ns += sum;
        received += n;
      }
    });
  }
  ~Bench() {
    finished = true;
    consumer->wake();
    worker.join();
  }
};

// One consumer for the whole process; the latency is averaged over every message received.
Bench& bench_state() {
  static Bench b;
  return b;
}

void BM_HandleDispatch4t(benchmark::State& state) {
  H handle = H::proxy(bench_state().queue);
  for (auto _ : state)
    handle.dispatch(Clock::now());
  if (state.thread_index() == 0) {
    while (!bench_state().queue->is_empty())
      std::this_thread::sleep_for(1ms);
    const double n = static_cast<double>(bench_state().received.load());
    state.counters["queue_wait_us"] = n > 0 ? bench_state().latency_ns.load() / n / 1000.0 : 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleDispatch4t)->Name("handle/dispatch_4t")->Threads(4)->UseRealTime();

// One message in flight at a time: from dispatch until the sleeping consumer has taken it out.
void BM_HandleLatency(benchmark::State& state) {
  Bench b;
  H handle = H::proxy(b.queue);
  for (auto _ : state) {
    const auto before = b.received.load();
    handle.dispatch(Clock::now());
    while (b.received.load() == before)
      std::this_thread::yield();
  }
  state.counters["latency_us"] =
      b.received > 0 ? b.latency_ns.load() / static_cast<double>(b.received) / 1000.0 : 0;
}
BENCHMARK(BM_HandleLatency)->Name("handle/latency_1")->UseRealTime();

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// ------------------------------------------------------------------ frame pipeline

namespace tc = tavok_compositor;
using tc::pct;
using tc::pt;

const tc::Color kText{0.9f, 0.9f, 0.92f, 1};
const tc::Color kFaint{0.6f, 0.6f, 0.65f, 1};
const tc::Color kPanel{0.12f, 0.12f, 0.14f, 1};
const tc::Color kButton{0.2f, 0.2f, 0.24f, 1};
const tc::Color kAccent{0.35f, 0.55f, 0.95f, 1};

// Menubar and tabs of buttons, a side panel of labels and sliders, the world canvas and a
// status bar whose tick changes with every message.
struct SimulatorApp : hidden_window::UnusedHooks<int> {
  struct Model {
    int tick = 0;
  };
  using Msg = int;
  using V = tc::View<Msg>;
  static inline std::size_t nodes_ = 0;

  static std::vector<V> one_(V v) {
    std::vector<V> out;
    out.push_back(std::move(v));
    return out;
  }
  static V label_(std::string t, float size_ = 12, tc::Color c = kText) {
    ++nodes_;
    return V{}.text_aligned(std::move(t), size_, c, 0);
  }
  static V button_(std::string t) {
    ++nodes_;
    return V{}
        .row()
        .height(pt(24))
        .padding(0, 10, 0, 10)
        .align_items(tc::AlignItems::Center)
        .fill(kButton)
        .corner_radius(6)
        .border(1, tc::Color{1, 1, 1, 0.08f})
        .on_click(1)
        .children(one_(label_(std::move(t)).text_no_wrap()));
  }
  static V slider(int i, float v) {
    nodes_ += 6;
    std::vector<V> track;
    track.push_back(
        V{}.absolute(pt(0), pt(0)).size(pct(v * 100), pt(6)).fill(kAccent).corner_radius(3));
    track.push_back(
        V{}.absolute(pct(v * 100), pt(-4)).size(pt(14), pt(14)).fill(kText).corner_radius(7));
    std::vector<V> row_;
    row_.push_back(
        V{}.width(pt(110)).children(one_(label_("parámetro " + std::to_string(i), 12, kFaint))));
    row_.push_back(
        V{}.row()
            .flex_grow(1)
            .height(pct(100))
            .align_items(tc::AlignItems::Center)
            .children(
                one_(V{}.width(pct(100)).height(pt(6)).fill(kButton).corner_radius(3).children(
                    std::move(track)))));
    row_.push_back(V{}.width(pt(48)).children(one_(label_(std::to_string(v).substr(0, 4)))));
    return V{}.row().gap(8).width(pct(100)).height(pt(26)).children(std::move(row_));
  }

  static Model init(const tavok_ui::Handle<Msg>&) { return {}; }
  static Model update(Model m, Msg, const tavok_ui::Handle<Msg>&) {
    ++m.tick;
    return m;
  }
  static V view(const Model& m) {
    nodes_ = 0;
    std::vector<V> menu;
    for (const char* t : {"Archivo", "Editar", "Ver", "Mundo", "Laboratorio", "Ayuda"})
      menu.push_back(button_(t));
    std::vector<V> panel;
    std::vector<V> tabs_;
    for (const char* t : {"Mundo", "Conceptos", "ψ", "Lab", "Vista"})
      tabs_.push_back(button_(t));
    panel.push_back(V{}.row().gap(4).children(std::move(tabs_)));
    for (int i = 0; nodes_ < 1960; ++i) {
      if (i % 4 == 3)
        panel.push_back(slider(i, 0.1f * static_cast<float>(i % 10)));
      else
        panel.push_back(label_("etiqueta " + std::to_string(i)));
    }
    std::vector<V> middle;
    middle.push_back(V{}.flex_grow(1).paint_with(
        [](platform::vector::Scene&, tavok_text::Typesetter&, tc::PaintRect) {}));
    middle.push_back(
        V{}.column()
            .size(pt(240), pct(100))
            .fill(kPanel)
            .clip_children()
            .children(one_(V{}.column().gap(4).padding(14).children(std::move(panel)))));
    std::vector<V> status;
    for (std::string t : {"tick " + std::to_string(m.tick), std::string("población 2500"),
                          std::string("gini 0.31"), std::string("60 fps")})
      status.push_back(label_(t, 11, kFaint));
    std::vector<V> frame_box;
    frame_box.push_back(V{}.row()
                            .gap(2)
                            .width(pct(100))
                            .height(pt(30))
                            .padding(0, 6, 0, 6)
                            .fill(kPanel)
                            .children(std::move(menu)));
    frame_box.push_back(
        V{}.row().width(pct(100)).min_height(pt(0)).flex_grow(1).flex_shrink(1).children(
            std::move(middle)));
    frame_box.push_back(V{}.row()
                            .gap(16)
                            .width(pct(100))
                            .height(pt(24))
                            .padding(0, 8, 0, 8)
                            .fill(kButton)
                            .children(std::move(status)));
    nodes_ += 8;
    return V{}
        .column()
        .size(pct(100), pct(100))
        .fill(tc::Color{0.08f, 0.08f, 0.1f, 1})
        .children(std::move(frame_box));
  }
  static std::string title() { return "cuadro"; }
  static tavok_ui::LogicalSize initial_size() { return {1120, 720}; }
};

void frame_bench(benchmark::State& state, bool changes) {
  hidden_window::with_runtime<SimulatorApp>(state, [&](auto& rt, hidden_window::Loop& loop) {
    auto redraw = [&] { rt.window_event(loop, 1, tavok_ui::eventloop::ev::RedrawRequested{}); };
    const auto& hal = tavok_ui::eventloop::test_hooks::hal(*rt.state->graphics);
    for (int i = 0; i < 3; ++i) { // the typesetter's caches and the retained layout are warm
      rt.dispatch_model(loop, 1);
      redraw();
    }
    const auto rasterized_before =
        tavok_ui::eventloop::test_hooks::rasterizations(*rt.state->graphics);
    for (auto _ : state) {
      if (changes)
        rt.dispatch_model(loop, 1);
      redraw();
      hal.device.poll_wait();
    }
    state.counters["nodes"] = static_cast<double>(rt.state->render_cache->mounted.nodes.size());
    state.counters["rasterized"] = static_cast<double>(
        tavok_ui::eventloop::test_hooks::rasterizations(*rt.state->graphics) - rasterized_before);
  });
}

void BM_FrameFull(benchmark::State& state) {
  frame_bench(state, true);
}
void BM_FrameUnchanged(benchmark::State& state) {
  frame_bench(state, false);
}
BENCHMARK(BM_FrameFull)->Name("frame/full_2000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameUnchanged)->Name("frame/unchanged")->Unit(benchmark::kMillisecond);

// An application that does nothing; a watcher thread measures 2 s of idleness, then closes
// the window.
struct QuietApp : hidden_window::UnusedHooks<int> {
  struct Model {};
  using Msg = int;
  static inline double cpu_pct = -1;
  static Model init(const tavok_ui::Handle<Msg>&) {
    std::thread([] {
      std::this_thread::sleep_for(500ms); // the first frame is long done
      const double cpu0 = cpu_seconds();
      const auto t0 = Clock::now();
      std::this_thread::sleep_for(2s);
      const double cpu = cpu_seconds() - cpu0;
      const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
      cpu_pct = 100.0 * cpu / wall;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }).detach();
    return {};
  }
  static Model update(Model m, Msg, const tavok_ui::Handle<Msg>&) { return m; }
  static tavok_compositor::View<Msg> view(const Model&) { return {}; }
  static std::string title() { return "reposo"; }
  static tavok_ui::LogicalSize initial_size() { return {320, 200}; }
};

void BM_IdleCpu(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  char tree_template[] = "/tmp/bench-runtime-XXXXXX";
  if (const char* dir = mkdtemp(tree_template))
    setenv("XDG_CONFIG_HOME", dir, 1);
  for (auto _ : state)
    tavok_ui::run<QuietApp>();
  state.counters["cpu_pct_of_one_core"] = QuietApp::cpu_pct;
}
// The event loop exists once per process: one run only.
BENCHMARK(BM_IdleCpu)->Name("runtime/idle_cpu_2s")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
