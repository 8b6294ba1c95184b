// The runtime: Handle dispatch from four threads into the event loop's queue (throughput, with
// the mean time a message waits until the consumer takes it out under that load), the same
// latency with one message in flight, and the processor time an idle application uses on the
// real event loop over 2 s.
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
using Reloj = std::chrono::steady_clock;

// Stands in for the event-loop thread: sleeps until woken, then drains everything.
struct Consumidor : tavok_ui::Despertador {
  std::mutex m;
  std::condition_variable cv;
  bool despierto = false;
  bool despertar() override {
    {
      std::lock_guard lock(m);
      despierto = true;
    }
    cv.notify_one();
    return true;
  }
};

using Msg = Reloj::time_point;
using H = tavok_ui::Handle<Msg>;

struct Banco {
  std::shared_ptr<Consumidor> consumidor = std::make_shared<Consumidor>();
  std::shared_ptr<H::Cola> cola = std::make_shared<H::Cola>(consumidor);
  std::atomic<bool> fin{false};
  std::atomic<std::uint64_t> recibidos{0};
  std::atomic<std::uint64_t> latencia_ns{0};
  std::thread hilo;

  Banco() {
    hilo = std::thread([this] {
      while (!fin) {
        {
          std::unique_lock lock(consumidor->m);
          consumidor->cv.wait_for(lock, 10ms, [&] { return consumidor->despierto; });
          consumidor->despierto = false;
        }
        std::uint64_t suma = 0, n = 0;
        const auto ahora = Reloj::now();
        for (auto& e : cola->tomar_todo()) {
          suma += static_cast<std::uint64_t>(
              (ahora - std::get<tavok_ui::evento::Message<Msg>>(e).msg).count());
          ++n;
        }
        latencia_ns += suma;
        recibidos += n;
      }
    });
  }
  ~Banco() {
    fin = true;
    consumidor->despertar();
    hilo.join();
  }
};

// One consumer for the whole process; the latency is averaged over every message received.
Banco& banco() {
  static Banco b;
  return b;
}

void BM_HandleDispatch4t(benchmark::State& state) {
  H handle = H::proxy(banco().cola);
  for (auto _ : state)
    handle.dispatch(Reloj::now());
  if (state.thread_index() == 0) {
    while (!banco().cola->vacia())
      std::this_thread::sleep_for(1ms);
    const double n = static_cast<double>(banco().recibidos.load());
    state.counters["espera_en_cola_us"] = n > 0 ? banco().latencia_ns.load() / n / 1000.0 : 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleDispatch4t)->Name("handle/dispatch_4t")->Threads(4)->UseRealTime();

// One message in flight at a time: from dispatch until the sleeping consumer has taken it out.
void BM_HandleLatencia(benchmark::State& state) {
  Banco b;
  H handle = H::proxy(b.cola);
  for (auto _ : state) {
    const auto antes = b.recibidos.load();
    handle.dispatch(Reloj::now());
    while (b.recibidos.load() == antes)
      std::this_thread::yield();
  }
  state.counters["latencia_us"] =
      b.recibidos > 0 ? b.latencia_ns.load() / static_cast<double>(b.recibidos) / 1000.0 : 0;
}
BENCHMARK(BM_HandleLatencia)->Name("handle/latencia_1")->UseRealTime();

double cpu_segundos() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// An application that does nothing; a watcher thread measures 2 s of idleness, then closes
// the window.
struct AppQuieta {
  struct Model {};
  using Msg = int;
  static inline double cpu_pct = -1;
  static Model init(const tavok_ui::Handle<Msg>&) {
    std::thread([] {
      std::this_thread::sleep_for(500ms); // the first frame is long done
      const double cpu0 = cpu_segundos();
      const auto t0 = Reloj::now();
      std::this_thread::sleep_for(2s);
      const double cpu = cpu_segundos() - cpu0;
      const double pared = std::chrono::duration<double>(Reloj::now() - t0).count();
      cpu_pct = 100.0 * cpu / pared;
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }).detach();
    return {};
  }
  static Model update(Model m, Msg, const tavok_ui::Handle<Msg>&) { return m; }
  static tavok_compositor::View<Msg> view(const Model&) { return {}; }
  static std::optional<tavok_compositor::View<Msg>> view_overlay(const Model&) {
    return std::nullopt;
  }
  static std::optional<Msg> on_key(const Model&, const tavok_entrada::KeyEvent&) {
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const Model&, std::filesystem::path) {
    return std::nullopt;
  }
  static std::string title() { return "reposo"; }
  static tavok_ui::TamanoLogico initial_size() { return {320, 200}; }
};

void BM_IdleCpu(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  char plantilla[] = "/tmp/bench-runtime-XXXXXX";
  if (const char* dir = mkdtemp(plantilla))
    setenv("XDG_CONFIG_HOME", dir, 1);
  for (auto _ : state)
    tavok_ui::run<AppQuieta>();
  state.counters["cpu_pct_de_un_nucleo"] = AppQuieta::cpu_pct;
}
// The event loop exists once per process: one run only.
BENCHMARK(BM_IdleCpu)->Name("runtime/idle_cpu_2s")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
