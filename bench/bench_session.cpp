// A timed session of the real `velmorin` program in an X window (default 60 s, set
// VELMORIN_BENCH_SECONDS). Needs an X server: VELMORIN_BENCH_X_DISPLAY, else DISPLAY, e.g.
//   Xvfb :57 -screen 0 1280x800x24 -nolisten tcp &
//   VELMORIN_BENCH_X_DISPLAY=:57 build/bin/bench_session
// VELMORIN_BENCH_ENV="NAME=value ..." adds variables to the program's environment only.
// Reports: start to the first frame showing the world, how often the status line shows a new
// tick, frame times (the runtime's own per-frame report), updates that held the UI thread past
// 30 ms, the delay from a new tick in the status line to the map changing, and the
// program's peak resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

#if __has_include("velmorin_e2e/session.h")
#include "velmorin_e2e/session.h"
#define VELMORIN_BENCH_SESSION 1
#endif

#ifndef VELMORIN_BENCH_SESSION
// Built without the Xlib and XTEST headers: nothing to drive the program with.
#else
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using velmorin_e2e::Image;
using velmorin_e2e::Session;

std::filesystem::path program() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmorin";
}

std::string display() {
  for (const char* name : {"VELMORIN_BENCH_X_DISPLAY", "DISPLAY"})
    if (const char* v = std::getenv(name); v != nullptr && *v != '\0')
      return v;
  return {};
}

double seconds_to_run() {
  const char* v = std::getenv("VELMORIN_BENCH_SECONDS");
  const double s = v != nullptr ? std::atof(v) : 60.0;
  return s > 0 ? s : 60.0;
}

// VELMORIN_BENCH_ENV="NAME=value ..." is given to the program only (e.g. allocator settings).
std::vector<std::pair<std::string, std::string>> child_env() {
  std::vector<std::pair<std::string, std::string>> env;
  const char* v = std::getenv("VELMORIN_BENCH_ENV");
  std::istringstream in(v != nullptr ? v : "");
  std::string word;
  while (in >> word)
    if (const auto eq = word.find('='); eq != std::string::npos && eq > 0)
      env.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  return env;
}

double peak_rss_mb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

struct FrameReport {
  double total_mean_ms = 0, total_p95_ms = 0, fps = 0;
  int lines = 0;
};

// The runtime's "[tavok-perf] ... | total mean/p95 ... ⇒ fps" lines, averaged (p95: worst).
FrameReport frame_report(const std::string& output) {
  FrameReport r;
  const std::regex total(R"(\| total (\d+)/(\d+) )"), fps(R"(([\d.]+) fps)");
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[tavok-perf]", 0) != 0)
      continue;
    std::smatch m, f;
    if (!std::regex_search(line, m, total) || !std::regex_search(line, f, fps))
      continue;
    ++r.lines;
    r.total_mean_ms += std::stod(m[1]) / 1000.0;
    r.total_p95_ms = std::max(r.total_p95_ms, std::stod(m[2]) / 1000.0);
    r.fps += std::stod(f[1]);
  }
  if (r.lines > 0) {
    r.total_mean_ms /= r.lines;
    r.fps /= r.lines;
  }
  return r;
}

// The runtime names each update over the threshold the first time and at every new worst.
std::pair<double, double> slow_updates(const std::string& output) {
  const std::regex slow(R"(update bloque\S+ el hilo de UI (\d+) ms.*?(?:peor de (\d+) veces)?$)");
  double count = 0, worst = 0;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, slow))
      continue;
    worst = std::max(worst, std::stod(m[1]));
    count = std::max(count, m[2].matched ? std::stod(m[2]) : 1.0);
  }
  return {count, worst};
}

void BM_Session2d(benchmark::State& state) {
  const auto x = display();
  if (x.empty()) {
    state.SkipWithError("no X display: set VELMORIN_BENCH_X_DISPLAY (e.g. an Xvfb)");
    return;
  }
  for (auto _ : state) {
    char pattern[] = "/tmp/velmorin-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      state.SkipWithError("no temporary folder");
      return;
    }
    const std::filesystem::path home = pattern;
    const auto started = Clock::now();
    auto env = child_env();
    env.emplace_back("TAVOK_PERF", "60");
    env.emplace_back("TAVOK_UI_SLOW_MS", "30");
    auto session = Session::launch(
        {.program = program(), .display = x, .home = home, .extra_env = std::move(env)});
    if (session == nullptr || !session->wait_for_window(120s) ||
        !session->wait_for(velmorin_e2e::shows_world, 120s)) {
      state.SkipWithError("the program showed no world");
      std::filesystem::remove_all(home);
      return;
    }
    const double first_world_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();

    // Every change of the status line is a new tick on screen; the plan of that tick shows
    // when the map changes next (at the same sample when both land in one frame).
    const int w = session->width(), h = session->height();
    const velmorin_e2e::Rect status = velmorin_e2e::status_line(w);
    const velmorin_e2e::Rect map{w / 2 - 150, h / 2 - 75, 300, 150};
    Image last = session->screenshot(status), last_map = session->screenshot(map);
    int shown = 0, lagged = 0;
    double longest_gap_ms = 0, lag_total_ms = 0;
    std::optional<Clock::time_point> waiting_plan;
    auto last_change = Clock::now();
    const auto end = Clock::now() + std::chrono::duration<double>(seconds_to_run());
    while (Clock::now() < end && session->running()) {
      std::this_thread::sleep_for(10ms);
      Image now = session->screenshot(status), now_map = session->screenshot(map);
      const auto t = Clock::now();
      if (now.pixels != last.pixels) {
        ++shown;
        longest_gap_ms = std::max(
            longest_gap_ms, std::chrono::duration<double, std::milli>(t - last_change).count());
        last_change = t;
        last = std::move(now);
        waiting_plan = t;
      }
      if (now_map.pixels != last_map.pixels) {
        if (waiting_plan) {
          lag_total_ms += std::chrono::duration<double, std::milli>(t - *waiting_plan).count();
          ++lagged;
          waiting_plan.reset();
        }
        last_map = std::move(now_map);
      }
    }
    const double run_s = seconds_to_run();
    const double peak_mb = peak_rss_mb(session->pid());
    session->close_window();
    session->wait_exit(30s);
    const auto output = session->output();
    const auto frames = frame_report(output);
    const auto [slow_count, slow_worst] = slow_updates(output);

    state.counters["first_world_ms"] = first_world_ms;
    state.counters["ticks_shown_per_s"] = shown / run_s;
    state.counters["longest_tick_gap_ms"] = longest_gap_ms;
    state.counters["status_to_map_ms"] = lagged > 0 ? lag_total_ms / lagged : 0;
    state.counters["frame_mean_ms"] = frames.total_mean_ms;
    state.counters["frame_p95_max_ms"] = frames.total_p95_ms;
    state.counters["fps"] = frames.fps;
    state.counters["updates_over_30ms"] = slow_count;
    state.counters["worst_update_ms"] = slow_worst;
    state.counters["peak_rss_mb"] = peak_mb;
    std::filesystem::remove_all(home);
  }
}
BENCHMARK(BM_Session2d)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
#endif
