// Timed sessions of the real `velmorin` program in an X window (default 60 s each, set
// VELMORIN_BENCH_SECONDS): the 2D map as it starts, the 3D voxel view, and the lab tab with the
// ensemble on (the lab's tab and switch are found in the window's accessibility tree, which that
// run publishes on a bus of the benchmark's own). Needs an X server: VELMORIN_BENCH_X_DISPLAY,
// else DISPLAY, e.g.
//   Xvfb :57 -screen 0 1280x800x24 -nolisten tcp &
//   VELMORIN_BENCH_X_DISPLAY=:57 build/bin/bench_session
// VELMORIN_BENCH_ENV="NAME=value ..." adds variables to the program's environment only.
// Reports: start to the first frame showing the world (polled by screenshots, and from the
// program's own marks: launch to the start of `run`, and from there to the presented frame that
// first holds the map; the 2D session starts the program twice in one home and watches the second
// run, so first_launch_world_from_run_ms is a first launch, with the GL driver's shader cache
// empty, and the other start figures an ordinary one), the time from the last click to the switched
// view, how often the status line shows a new tick, frame times and the event and update work
// between frames (the runtime's own report per window of 60 frames; after a switch, the windows
// wholly after it), updates that held the UI thread past 30 ms (whole session: the runtime prints
// them cumulatively), the delay from a new tick in the status line to the map changing, the share
// of one core the UI thread (the program's main thread) was busy while watched, the program's peak
// resident memory, and in the 2D session the time from an injected wheel zoom and from a pan (a
// drag) to the first screenshot showing it. A fourth run pauses the world and reports the program's
// CPU at rest; a fifth sets the UI thread's busy share with a desktop session bus where no screen
// reader listens beside the share without any bus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <expected>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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
using velmorin_e2e::Accessibility;
using velmorin_e2e::AccessibleNode;
using velmorin_e2e::Image;
using velmorin_e2e::Rect;
using velmorin_e2e::Session;

// A frame on llvmpipe under load can take seconds: every wait for the program is generous.
constexpr auto kStart = 120s;
constexpr auto kChange = 30s;

// Window coordinates of the 1120x720 window's fixed chrome, for the 3D view's menu.
constexpr int kWindowW = 1120, kWindowH = 720;
constexpr int kMenubarY = 15, kViewMenuX = 242;
constexpr int kVoxelItemX = 327, kVoxelItemY = 79; // "Vista voxel 3D" in the open "Ver" menu
constexpr Rect kUnderViewMenu{232, 100, 230, 160}; // the open "Ver" menu, over the map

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

// User and system CPU seconds in a /proc stat file (a process's or one of its threads').
double stat_cpu_s(const std::string& path) {
  std::ifstream in(path);
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')'); // the name may hold spaces
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14)
      utime = std::atof(field.c_str());
    if (i == 15) {
      stime = std::atof(field.c_str());
      break;
    }
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds the program's main thread (its UI thread) has used.
double ui_thread_cpu_s(int pid) {
  return stat_cpu_s("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

// The program's CPU time so far (all its threads), in seconds.
double cpu_seconds(int pid) {
  return stat_cpu_s("/proc/" + std::to_string(pid) + "/stat");
}

// The share of one core that `cpu_s` (a CPU-seconds reading) grows by over `seconds` of waiting.
double cpu_share_over(const std::function<double()>& cpu_s, double seconds) {
  const double before = cpu_s();
  const auto from = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  return (cpu_s() - before) / wall;
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct FrameReport {
  double total_mean_ms = 0, total_p95_ms = 0, fps = 0;
  // Event and update work between two frames, worst window's mean; and the worst window's p95
  // of the whole gap between frames (that work plus the idle wait, which runs at tens of µs
  // while frames are continuous). The runtime prints no percentile of single updates.
  double events_mean_max_ms = 0, between_p95_max_ms = 0;
  int lines = 0;
};

// The runtime's "[tavok-perf] ... | total mean/p95 ... entre mean/p95 (eventos mean ... ⇒ fps"
// lines, averaged (p95s and events: worst window).
FrameReport frame_report(const std::string& output) {
  FrameReport r;
  const std::regex total(R"(\| total (\d+)/(\d+) )"), fps(R"(([\d.]+) fps)"),
      between(R"(entre (\d+)/(\d+) \(eventos (\d+) )");
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[tavok-perf]", 0) != 0)
      continue;
    std::smatch m, f, e;
    if (!std::regex_search(line, m, total) || !std::regex_search(line, f, fps))
      continue;
    ++r.lines;
    r.total_mean_ms += std::stod(m[1]) / 1000.0;
    r.total_p95_ms = std::max(r.total_p95_ms, std::stod(m[2]) / 1000.0);
    r.fps += std::stod(f[1]);
    if (std::regex_search(line, e, between)) {
      r.between_p95_max_ms = std::max(r.between_p95_max_ms, std::stod(e[2]) / 1000.0);
      r.events_mean_max_ms = std::max(r.events_mean_max_ms, std::stod(e[3]) / 1000.0);
    }
  }
  if (r.lines > 0) {
    r.total_mean_ms /= r.lines;
    r.fps /= r.lines;
  }
  return r;
}

// The output after the first "[tavok-perf]" window that ends past `from`: that window still
// holds frames from before (start-up, or the view switched from).
std::string windows_after(const std::string& output, std::size_t from) {
  const auto straddling = output.find("[tavok-perf]", std::min(from, output.size()));
  const auto next = output.find('\n', straddling);
  return next == std::string::npos ? std::string() : output.substr(next + 1);
}

// The runtime names each update site's first call over the threshold and every new worst at
// that site with the site's count so far; slow calls after a site's last worst go unprinted, so
// the count is a lower bound.
std::pair<double, double> slow_updates(const std::string& output) {
  const std::regex slow(
      R"(update bloque\S+ el hilo de UI (\d+) ms \(([^)]*)\).*?(?:peor de (\d+) veces)?$)");
  std::map<std::string, double> count_by_site;
  double worst = 0;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, slow))
      continue;
    worst = std::max(worst, std::stod(m[1]));
    double& count = count_by_site[m[2]];
    count = std::max(count, m[3].matched ? std::stod(m[3]) : 1.0);
  }
  double count = 0;
  for (const auto& [site, n] : count_by_site)
    count += n;
  return {count, worst};
}

// Button text is near white; button faces, hovered or not, are far darker.
bool is_text(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xff) > 150 && ((rgb >> 8) & 0xff) > 150 && (rgb & 0xff) > 150;
}

// Waits until `area` has stayed the same for `still`.
bool settles(Session& session, Rect area, std::chrono::milliseconds still) {
  std::optional<Image> last;
  auto since = Clock::now();
  return session
      .wait_for(
          [&](const Image& now) {
            if (!last || velmorin_e2e::difference(*last, now, area) > 0.0) {
              last = now;
              since = Clock::now();
            }
            return Clock::now() - since >= still;
          },
          kChange)
      .has_value();
}

// What a run does once the world shows and before it measures. `enter` brings the program to
// the state to measure and gives the time from its last input to the program showing it, or
// the step where the program did not follow.
using Entered = std::expected<double, std::string>;
struct Scenario {
  Entered (*enter)(Session&) = nullptr;
  // The part of the map, in a window w × h, whose change after a new tick gives the
  // status-to-map delay.
  Rect (*map)(int w, int h) = nullptr;
  bool inputs = false; // time a wheel zoom and a pan after watching
  // Reader: the program publishes its accessibility tree, for `enter`.
  Accessibility accessibility = Accessibility::Off;
};

// The map's pane: left of the 240 px side panel, under the menubar, status and hint bars.
Rect map_pane(int w, int h) {
  return {0, 92, w - 240, h - 92};
}
Rect middle(Rect area) {
  return {area.x + area.w / 2 - 150, area.y + area.h / 2 - 75, 300, 150};
}
Rect window_middle(int w, int h) {
  return middle({0, 0, w, h});
}
Rect pane_middle(int w, int h) {
  return middle(map_pane(w, h));
}

Entered open_3d_view(Session& session) {
  if (session.width() != kWindowW || session.height() != kWindowH)
    return std::unexpected("the window is not 1120x720: the clicks would miss");
  session.click(kViewMenuX, kMenubarY);
  const auto menu_open = [](const Image& now) {
    return velmorin_e2e::share(now, kUnderViewMenu, velmorin_e2e::is_dark) > 0.6;
  };
  if (!session.wait_for(menu_open, kChange))
    return std::unexpected("the Ver menu did not open");
  const auto clicked = Clock::now();
  session.click(kVoxelItemX, kVoxelItemY);
  // The 2D map leaves the pane's corners to the dark background; the 3D scene fills it with sky.
  // (The 2D map itself shifts most of its pixels within seconds: no use comparing images.)
  const auto scene = [](const Image& now) {
    return velmorin_e2e::share(now, map_pane(now.width, now.height), velmorin_e2e::is_dark) < 0.01;
  };
  if (!session.wait_for(scene, kChange))
    return std::unexpected("\"Vista voxel 3D\" did not bring the 3D view");
  return ms_since(clicked);
}

bool is_lab_tab(const AccessibleNode& node) {
  // The selected tab's name carries a marker before it.
  return node.role == "push button" && (node.name == "Lab" || node.name.ends_with(" Lab"));
}
bool is_ensemble_switch(const AccessibleNode& node) {
  return node.role == "push button" && node.name.find("Banda \xcf\x83:") != std::string::npos;
}
bool inside(Rect area, int height) {
  return area.h > 0 && area.y >= height / 4 && area.y + area.h <= height - 8;
}

// Where `node` lies once the tree has shown it at the same place twice, 200 ms apart.
std::optional<Rect> settled_place(Session& session, bool (*node)(const AccessibleNode&)) {
  std::optional<Rect> last;
  const auto end = Clock::now() + kChange;
  while (Clock::now() < end && session.running()) {
    const auto now = session.wait_for_node(node, kChange);
    if (!now)
      return std::nullopt;
    const Rect b = now->bounds;
    if (last == b)
      return b;
    last = b;
    std::this_thread::sleep_for(200ms);
  }
  return std::nullopt;
}

// Wheels the side panel, over `node`'s column, until the node lies wholly in the window's lower
// three quarters; its place then. The first notch gives the distance a notch scrolls.
std::optional<Rect> scroll_into_view(Session& session, bool (*node)(const AccessibleNode&)) {
  auto place = settled_place(session, node);
  double per_notch = 0;
  for (int round = 0; place && !inside(*place, session.height()) && round < 6; ++round) {
    const int h = session.height();
    const int middle = place->y + place->h / 2;
    const int target = (h / 4 + h - 8) / 2;
    const int away = middle - target; // > 0: below, the content must move up
    int notches = per_notch > 0 ? static_cast<int>(std::lround(away / per_notch)) : 0;
    if (notches == 0)
      notches = away > 0 ? 1 : -1;
    session.wheel(place->x + place->w / 2, std::clamp(middle, h / 4, h - 20), -notches);
    const auto moved = settled_place(session, node);
    if (moved && per_notch == 0 && moved->y != place->y)
      per_notch = std::abs(moved->y - place->y) / static_cast<double>(std::abs(notches));
    place = moved;
  }
  if (!place || !inside(*place, session.height()))
    return std::nullopt;
  return place;
}

Entered switch_ensemble_on(Session& session) {
  const auto tab = session.wait_for_node(is_lab_tab, kChange);
  if (!tab)
    return std::unexpected("no Lab tab in the window's accessibility tree");
  session.click(tab->bounds.x + tab->bounds.w / 2, tab->bounds.y + tab->bounds.h / 2);
  if (!session.wait_for_node(is_ensemble_switch, kChange))
    return std::unexpected("the Lab tab did not show the ensemble switch");
  const auto place = scroll_into_view(session, is_ensemble_switch);
  if (!place)
    return std::unexpected("the wheel did not bring the ensemble switch into view");
  if (!settles(session, *place, 500ms))
    return std::unexpected("the ensemble switch kept changing");
  const auto clicked = Clock::now();
  session.click(place->x + place->w / 2, place->y + place->h / 2);
  // "○  Banda σ: OFF" is centred; "✓  Banda σ: ON  (ensemble ×6)" reaches the switch's left end.
  const Rect start{place->x + 6, place->y + 1, 40, place->h - 2};
  const auto on = [&](const Image& now) { return velmorin_e2e::share(now, start, is_text) > 0.02; };
  if (!session.wait_for(on, kChange))
    return std::unexpected("the ensemble switch did not turn on");
  const double switch_ms = ms_since(clicked);
  const auto says_on = [](const AccessibleNode& node) {
    return is_ensemble_switch(node) && node.name.find(": ON") != std::string::npos;
  };
  if (!session.wait_for_node(says_on, kChange))
    return std::unexpected("the ensemble switch looks on but its name does not say so");
  return switch_ms;
}

struct TickFigures {
  double shown_per_s = 0, longest_gap_ms = 0, status_to_map_ms = 0;
};

// Every change of the status line is a new tick on screen; the plan of that tick shows when
// the map changes next (at the same sample when both land in one frame).
TickFigures watch_ticks(Session& session, Rect map, double seconds) {
  const Rect status = velmorin_e2e::status_line(session.width());
  Image last = session.screenshot(status), last_map = session.screenshot(map);
  int shown = 0, lagged = 0;
  double longest_gap_ms = 0, lag_total_ms = 0;
  std::optional<Clock::time_point> waiting_plan;
  auto last_change = Clock::now();
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end && session.running()) {
    std::this_thread::sleep_for(10ms);
    Image now = session.screenshot(status), now_map = session.screenshot(map);
    const auto t = Clock::now();
    if (now.pixels != last.pixels) {
      ++shown;
      longest_gap_ms = std::max(longest_gap_ms,
                                std::chrono::duration<double, std::milli>(t - last_change).count());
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
  return {shown / seconds, longest_gap_ms, lagged > 0 ? lag_total_ms / lagged : 0};
}

// A stretch of the map away from the zoom's fixed point (the plan's centre), where one wheel
// notch moves every pixel; the world's own changes from tick to tick touch far fewer.
constexpr Rect kInputProbe{60, 150, 360, 200};
constexpr int kInputRounds = 6;

struct InputFigures {
  double zoom_mean_ms = 0, zoom_max_ms = 0, pan_mean_ms = 0, pan_max_ms = 0;
  int missed = 0; // inputs whose effect never showed
};

// From `input` to the first screenshot of the probe that differs from before it in many
// pixels (a tick moves the agents' dots, a few per cent; a zoom or pan shifts every edge of
// the terrain); screenshots are taken back to back.
std::optional<double> input_to_frame(Session& session, const std::function<void()>& input) {
  const Image before = session.screenshot(kInputProbe);
  const auto sent = Clock::now();
  input();
  while (ms_since(sent) < 5000 && session.running()) {
    const Image now = session.screenshot(kInputProbe);
    if (velmorin_e2e::difference(before, now, {0, 0, kInputProbe.w, kInputProbe.h}, 24) > 0.15)
      return ms_since(sent);
  }
  return std::nullopt;
}

// Wheel zooms (in and out in turn) and pans (a press, one move of 40 px, the time to show it,
// then the release), each after the previous one has shown and a pause.
InputFigures measure_inputs(Session& session) {
  InputFigures f;
  int zooms = 0, pans = 0;
  const int cx = kInputProbe.x + kInputProbe.w / 2, cy = kInputProbe.y + kInputProbe.h / 2;
  for (int round = 0; round < kInputRounds && session.running(); ++round) {
    std::this_thread::sleep_for(400ms);
    const int notch = round % 2 == 0 ? 1 : -1;
    if (auto ms = input_to_frame(session, [&] { session.wheel(cx, cy, notch); })) {
      f.zoom_mean_ms += *ms;
      f.zoom_max_ms = std::max(f.zoom_max_ms, *ms);
      ++zooms;
    } else {
      ++f.missed;
    }
    std::this_thread::sleep_for(400ms);
    // A press on the map selects (or places) a concept there, and a drag that starts on the
    // selected concept moves it: each pan starts far from where the last one did.
    const int step = round % 2 == 0 ? 40 : -40, x0 = cx - step * 2;
    session.move(x0, cy);
    session.button(1, true);
    session.move(x0 + step / 8, cy); // past the drag threshold, so the drag has begun
    std::this_thread::sleep_for(150ms);
    if (auto ms = input_to_frame(session, [&] { session.move(x0 + step, cy); })) {
      f.pan_mean_ms += *ms;
      f.pan_max_ms = std::max(f.pan_max_ms, *ms);
      ++pans;
    } else {
      ++f.missed;
    }
    session.button(1, false);
  }
  f.zoom_mean_ms /= std::max(zooms, 1);
  f.pan_mean_ms /= std::max(pans, 1);
  return f;
}

// How the program ended, with its last line of output; empty while it runs.
std::string ended(Session& session) {
  if (session.running())
    return {};
  std::string out = session.output();
  while (!out.empty() && out.back() == '\n')
    out.pop_back();
  const auto last = out.rfind('\n');
  return ": it exited with " + std::to_string(session.wait_exit(0ms).value_or(-1)) + " after \"" +
         out.substr(last == std::string::npos ? 0 : last + 1) + "\"";
}

// Skips the benchmark with `why`, removing the run's home.
void give_up(benchmark::State& state, const std::filesystem::path& home, const std::string& why) {
  state.SkipWithError(why.c_str());
  std::filesystem::remove_all(home);
}

// A run of the program in a home of its own, up to its first frame showing the world.
struct Started {
  std::filesystem::path home;
  std::unique_ptr<Session> session;
  double first_world_ms = 0;
  // Under TAVOK_PERF, from the program's marks: from the launch to the start of `run`, and
  // from there to the presented frame that first holds the map.
  std::optional<double> launch_to_run_ms, first_world_from_run_ms;
};

// The steady-clock microseconds of the "[tavok-perf] <label> steady_us=" mark, if written.
// A line still being written is not read: its number may be cut short.
std::optional<double> perf_mark_us(const std::string& output, const std::string& label) {
  const auto at = output.find("[tavok-perf] " + label + " steady_us=");
  if (at == std::string::npos || output.find('\n', at) == std::string::npos)
    return std::nullopt;
  return std::atof(output.c_str() + output.find('=', at) + 1);
}

double steady_us(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(t.time_since_epoch()).count();
}

// The start-up marks (the world's is written just after its frame is presented, so it may
// trail the screenshot that saw the frame by a moment).
void read_start_marks(Started& run, Clock::time_point launched) {
  const auto until = Clock::now() + 2s;
  std::optional<double> start, world;
  do {
    const auto output = run.session->output();
    start = perf_mark_us(output, "run");
    world = perf_mark_us(output, "first-world");
    if (start && world)
      break;
    std::this_thread::sleep_for(10ms);
  } while (Clock::now() < until && run.session->running());
  if (start)
    run.launch_to_run_ms = (*start - steady_us(launched)) / 1000.0;
  if (start && world)
    run.first_world_from_run_ms = (*world - *start) / 1000.0;
}

// Starts the program on display `x` with `env` added, in a new home or in `home` (where a
// run before left its caches); none (the benchmark skipped, nothing left behind) when it does
// not get as far as showing the world.
std::optional<Started> start_program(benchmark::State& state, const std::string& x,
                                     std::vector<std::pair<std::string, std::string>> env,
                                     std::optional<std::filesystem::path> home = std::nullopt,
                                     Accessibility accessibility = Accessibility::Off) {
  char pattern[] = "/tmp/velmorin-bench-XXXXXX";
  if (!home && mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return std::nullopt;
  }
  Started run{home ? *home : std::filesystem::path(pattern), nullptr, 0};
  const bool marks =
      std::ranges::any_of(env, [](const auto& v) { return v.first == "TAVOK_PERF"; });
  const auto started = Clock::now();
  run.session = Session::launch({.program = program(),
                                 .display = x,
                                 .home = run.home,
                                 .extra_env = std::move(env),
                                 .accessibility = accessibility});
  if (run.session == nullptr) {
    give_up(state, run.home, "the program did not start");
    return std::nullopt;
  }
  if (!run.session->wait_for_window(kStart) ||
      !run.session->wait_for(velmorin_e2e::shows_world, kStart)) {
    give_up(state, run.home, "the program showed no world" + ended(*run.session));
    return std::nullopt;
  }
  run.first_world_ms = ms_since(started);
  if (marks)
    read_start_marks(run, started);
  return run;
}

// One session per iteration: start, enter the scenario, watch for VELMORIN_BENCH_SECONDS.
void measure_session(benchmark::State& state, const Scenario& scenario) {
  const auto x = display();
  if (x.empty()) {
    state.SkipWithError("no X display: set VELMORIN_BENCH_X_DISPLAY (e.g. an Xvfb)");
    return;
  }
  for (auto _ : state) {
    auto env = child_env();
    env.emplace_back("TAVOK_PERF", "60");
    env.emplace_back("TAVOK_UI_SLOW_MS", "30");
    auto run = start_program(state, x, env, std::nullopt, scenario.accessibility);
    if (!run)
      return;
    // The 2D session starts the program a second time in the same home and goes on with that
    // run: the first start is a first launch (the GL driver's shader cache in the new home is
    // empty), the second an ordinary one.
    std::optional<double> cold_from_run_ms;
    if (scenario.inputs) {
      cold_from_run_ms = run->first_world_from_run_ms;
      run->session->close_window();
      run->session->wait_exit(kChange);
      auto again = start_program(state, x, env, run->home);
      if (!again)
        return;
      run = std::move(again);
    }
    const auto& home = run->home;
    auto& session = run->session;
    const auto fail = [&](const std::string& why) { give_up(state, home, why); };
    const double first_world_ms = run->first_world_ms;

    if (scenario.enter != nullptr) {
      const auto switch_ms = scenario.enter(*session);
      if (!switch_ms)
        return fail("the program did not follow the clicks: " + switch_ms.error() +
                    ended(*session));
      state.counters["switch_ms"] = *switch_ms;
    }
    // The 2D run keeps its start-up frames: they are 2D frames too, and at a few frames a
    // second a short run may hold no other window.
    const std::size_t measured_from =
        scenario.enter != nullptr ? session->output().size() : std::string::npos;
    const double run_s = seconds_to_run();
    const double ui_cpu_before = ui_thread_cpu_s(session->pid());
    const auto watched = Clock::now();
    const TickFigures ticks =
        watch_ticks(*session, scenario.map(session->width(), session->height()), run_s);
    const double ui_busy =
        (ui_thread_cpu_s(session->pid()) - ui_cpu_before) / (ms_since(watched) / 1000.0);
    if (scenario.inputs) {
      const InputFigures inputs = measure_inputs(*session);
      state.counters["zoom_to_frame_mean_ms"] = inputs.zoom_mean_ms;
      state.counters["zoom_to_frame_max_ms"] = inputs.zoom_max_ms;
      state.counters["pan_to_frame_mean_ms"] = inputs.pan_mean_ms;
      state.counters["pan_to_frame_max_ms"] = inputs.pan_max_ms;
      state.counters["inputs_not_shown"] = inputs.missed;
    }
    const double peak_mb = peak_rss_mb(session->pid());
    session->close_window();
    session->wait_exit(kChange);
    const auto output = session->output();
    const auto frames = frame_report(
        measured_from != std::string::npos ? windows_after(output, measured_from) : output);
    const auto [slow_count, slow_worst] = slow_updates(output);

    state.counters["first_world_ms"] = first_world_ms;
    if (run->launch_to_run_ms)
      state.counters["launch_to_run_ms"] = *run->launch_to_run_ms;
    if (run->first_world_from_run_ms)
      state.counters["first_world_from_run_ms"] = *run->first_world_from_run_ms;
    if (cold_from_run_ms)
      state.counters["first_launch_world_from_run_ms"] = *cold_from_run_ms;
    state.counters["ticks_shown_per_s"] = ticks.shown_per_s;
    state.counters["longest_tick_gap_ms"] = ticks.longest_gap_ms;
    state.counters["status_to_map_ms"] = ticks.status_to_map_ms;
    state.counters["frame_mean_ms"] = frames.total_mean_ms;
    state.counters["frame_p95_max_ms"] = frames.total_p95_ms;
    state.counters["fps"] = frames.fps;
    state.counters["events_mean_max_ms"] = frames.events_mean_max_ms;
    state.counters["between_frames_p95_max_ms"] = frames.between_p95_max_ms;
    state.counters["perf_windows"] = frames.lines;
    state.counters["updates_over_30ms"] = slow_count;
    state.counters["worst_update_ms"] = slow_worst;
    state.counters["peak_rss_mb"] = peak_mb;
    state.counters["ui_thread_busy_pct"] = 100.0 * ui_busy;
    std::filesystem::remove_all(home);
  }
}

void BM_Session2d(benchmark::State& state) {
  measure_session(state, {.map = window_middle, .inputs = true});
}
void BM_Session3d(benchmark::State& state) {
  measure_session(state, {.enter = open_3d_view, .map = pane_middle});
}
void BM_SessionLab(benchmark::State& state) {
  measure_session(
      state,
      {.enter = switch_ensemble_on, .map = window_middle, .accessibility = Accessibility::Reader});
}
BENCHMARK(BM_Session2d)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Session3d)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SessionLab)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// At rest: the world paused on the 2D map, nothing moving on screen and the ensemble off. The
// figure is the process's CPU over the run (at most 20 s) after the screen has settled, as a
// percentage of one core.
void BM_SessionPausedIdle(benchmark::State& state) {
  constexpr int kPauseX = 1000, kPauseY = 185; // "Pausar" under the hint bar of a first start
  const auto x = display();
  if (x.empty()) {
    state.SkipWithError("no X display: set VELMORIN_BENCH_X_DISPLAY (e.g. an Xvfb)");
    return;
  }
  for (auto _ : state) {
    auto run = start_program(state, x, child_env());
    if (!run)
      return;
    const auto& home = run->home;
    auto& session = run->session;
    const auto fail = [&](const std::string& why) { give_up(state, home, why); };
    if (session->width() != kWindowW || session->height() != kWindowH)
      return fail("the window is not 1120x720: the click would miss");
    session->click(kPauseX, kPauseY);
    if (!settles(*session, {0, 0, kWindowW, kWindowH}, 3000ms))
      return fail("the screen kept changing after Pausar" + ended(*session));
    const double seconds = std::min(seconds_to_run(), 20.0);
    const double cpu = cpu_share_over([&] { return cpu_seconds(session->pid()); }, seconds);
    session->close_window();
    session->wait_exit(kChange);
    state.counters["paused_cpu_percent"] = 100.0 * cpu;
    std::filesystem::remove_all(home);
  }
}
BENCHMARK(BM_SessionPausedIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The UI thread's busy share in the 2D map as it starts and runs, with a desktop session bus
// where no screen reader listens beside none at all: the accessibility bridge comes up on the
// bus but builds no tree, so the two shares should be equal within noise. Each is watched for
// VELMORIN_BENCH_SECONDS (at most 30 s) after the world shows, twice, in the order none, bus,
// bus, none, so that a change in the machine's load weighs on both alike.
void BM_Session2dQuietAccessibilityBus(benchmark::State& state) {
  const auto x = display();
  if (x.empty()) {
    state.SkipWithError("no X display: set VELMORIN_BENCH_X_DISPLAY (e.g. an Xvfb)");
    return;
  }
  for (auto _ : state) {
    double no_bus = 0, quiet_bus = 0;
    for (const auto mode :
         {Accessibility::Off, Accessibility::Quiet, Accessibility::Quiet, Accessibility::Off}) {
      auto run = start_program(state, x, child_env(), std::nullopt, mode);
      if (!run)
        return;
      auto& session = run->session;
      const double busy = cpu_share_over([&] { return ui_thread_cpu_s(session->pid()); },
                                         std::min(seconds_to_run(), 30.0));
      if (!session->running())
        return give_up(state, run->home, "the program ended while watched" + ended(*session));
      (mode == Accessibility::Off ? no_bus : quiet_bus) += busy / 2;
      session->close_window();
      session->wait_exit(kChange);
      std::filesystem::remove_all(run->home);
    }
    state.counters["ui_thread_busy_pct_no_bus"] = 100.0 * no_bus;
    state.counters["ui_thread_busy_pct_quiet_bus"] = 100.0 * quiet_bus;
    state.counters["quiet_bus_over_no_bus"] = no_bus > 0 ? quiet_bus / no_bus : 0;
  }
}
BENCHMARK(BM_Session2dQuietAccessibilityBus)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
#endif
