/*
 * Gathers one FrameSample per frame into a per-thread window. When the window reaches the
 * TAVOK_PERF interval, it formats a summary line from eight sections and writes it through the
 * notice writer. Both settings are read once, through function-local statics; while TAVOK_PERF is
 * unset, `submit` returns at once. Process-wide atomics carry counters and census figures stored
 * from elsewhere, while thread-local state holds the window, the end time of the last frame, the
 * event-handler time and the count of hint frames. Separately, the repaint-boundary hints are
 * counted per frame and printed to standard output every N frames.
 */
#include "eventloop/perf.h"

#include "alloc.h"
#include "eventloop/helpers.h"

#include <tavok_hal/aviso.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavok_ui::eventloop::perf {

std::atomic<std::uint64_t> RETENIDOS{0};
std::atomic<std::uint64_t> OCLUIDOS{0};
std::atomic<bool> CENSO_HECHO{false};

namespace {

using Clock = std::chrono::steady_clock;

// Both stay 0 until `set_censo`; a total of 0 leaves the rare part out of the header.
std::atomic<std::uint64_t> g_census_total{0};
std::atomic<std::uint64_t> g_census_rare{0};
std::atomic<std::uint64_t> g_view_bytes{0};
// The counts as of the last report, kept so that `section_skipped` can print only what happened
// since then.
std::atomic<std::uint64_t> g_previous_retained{0};
std::atomic<std::uint64_t> g_previous_occluded{0};

// The current window of samples; `submit` reports it and empties it.
thread_local std::vector<FrameSample> t_buf;
// Set by `sellar_fin`; while it is empty, `hueco` returns 0.
thread_local std::optional<Clock::time_point> t_previous_end;
// Added to by `CronometroOtros` destructors and drained by `tomar_otros`.
thread_local double t_other = 0;
// The number of frames since the last hint block, used by `block_boundaries`.
thread_local std::uint64_t t_hint_frames = 0;

// An unset variable gives no value; the view points into the environment's own storage.
std::optional<std::string_view> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v)
    return std::nullopt;
  return std::string_view(v);
}

// "%.0f" rounds to the nearest whole number, so 2.5 may print as "2" under round-half-to-even.
std::string integer(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.0f", v);
  return b;
}
std::string decimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// Projects each sample through `f` to a double and summarises the results.
template <typename F> Statistic field_statistic(std::span<const FrameSample> m, F f) {
  std::vector<double> v;
  v.reserve(m.size());
  for (const auto& s : m)
    v.push_back(static_cast<double>(f(s)));
  return statistic_of(std::move(v));
}

// Counts the samples for which `f` returns true.
template <typename F> std::size_t node_count(std::span<const FrameSample> m, F f) {
  return static_cast<std::size_t>(std::count_if(m.begin(), m.end(), f));
}

// Formats the mean and p95 as "mean/p95", for example "1234/2100".
std::string mean_and_spread(const Statistic& e) {
  return integer(e.mean) + "/" + integer(e.p95);
}

} // namespace

std::optional<std::uint64_t> period_of(std::optional<std::string_view> value,
                                       std::uint64_t fallback) {
  // Unset, empty, "0" or invalid text turns the switch off.
  if (!value || value->empty() || *value == "0" || !helpers::valid_text(*value))
    return std::nullopt;
  std::string_view s = *value;
  // Traced cases: "+120" parses as 120; "1" and "00" parse below 2 and give `fallback`; a lone "+"
  // is empty after the strip and gives `fallback`; "12x" stops short of the end and gives
  // `fallback`.
  if (s.front() == '+')
    s.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (!s.empty() && ec == std::errc{} && end == s.data() + s.size() && n >= 2)
    return n;
  return fallback;
}

std::optional<std::uint64_t> interval() {
  // A function-local static is initialised once, on first call, so the environment is read a
  // single time per process.
  static const std::optional<std::uint64_t> v = period_of(env("TAVOK_PERF"), 60);
  return v;
}

std::optional<std::uint64_t> boundary_hint() {
  static const std::optional<std::uint64_t> v = period_of(env("TAVOK_BOUNDARY_HINT"), 120);
  return v;
}

Statistic statistic_of(std::vector<double> values) {
  // An empty input gives a mean and p95 of 0.
  if (values.empty())
    return {};
  double sum = 0;
  for (double v : values)
    sum += v;
  const std::size_t n = values.size();
  // NaN sorts as equal to everything: a strict weak order that never says "less" for it.
  std::stable_sort(values.begin(), values.end(), [](double a, double b) { return a < b; });
  // For n = 60, floor(57.0) selects index 57, the 58th smallest value. For n = 1 it selects index
  // 0, and for n = 10 it selects index 9, the largest.
  const double raw = std::floor(static_cast<double>(n) * 0.95);
  const std::size_t idx = raw >= static_cast<double>(std::numeric_limits<std::size_t>::max())
                              ? n - 1
                              : std::min(static_cast<std::size_t>(raw), n - 1);
  // The sum was taken before sorting, and order does not change it.
  return {sum / static_cast<double>(n), values[idx]};
}

void submit(const FrameSample& sample) {
  // With statistics off, nothing is stored.
  const auto n = interval();
  if (!n)
    return;
  // The reserve is capped at 65536 samples, so a very large N grows the vector as it goes instead
  // of reserving it all at once.
  if (t_buf.capacity() < *n)
    t_buf.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*n, 1u << 16)));
  t_buf.push_back(sample);
  // `clear` keeps the capacity, so later windows append without reallocating.
  if (t_buf.size() >= *n) {
    report(t_buf);
    t_buf.clear();
  }
}

namespace {

// The sections of the report line, in their order.

// "[tavok-perf] n=… nodes=… View=…B rare=…/…(…%)": the window, its largest tree, the size of a
// view node and the one-time census of nodes with rare fields.
std::string section_header(std::span<const FrameSample> m) {
  // The header shows the largest `nodos` in the window, not the mean.
  std::uint64_t most_nodes = 0;
  for (const auto& s : m)
    most_nodes = std::max(most_nodes, s.nodos);
  std::string rare_text;
  const std::uint64_t census = g_census_total.load();
  // A census of 0 means none was taken, which also avoids dividing by zero.
  if (census != 0) {
    const std::uint64_t rare_count = g_census_rare.load();
    rare_text = " rare=" + std::to_string(rare_count) + "/" + std::to_string(census) + "(" +
                integer(static_cast<double>(rare_count) * 100.0 / static_cast<double>(census)) +
                "%)";
  }
  return "[tavok-perf] n=" + std::to_string(m.size()) + " nodes=" + std::to_string(most_nodes) +
         " View=" + std::to_string(g_view_bytes.load()) + "B" + rare_text;
}

// The frame and each of its phases, mean and 95th percentile.
std::string section_phases(std::span<const FrameSample> m) {
  // Takes a pointer to a double member, so the same lambda summarises any phase field.
  const auto phase = [&](double FrameSample::*f) {
    return mean_and_spread(field_statistic(m, [f](auto& s) { return s.*f; }));
  };
  return " | total " + phase(&FrameSample::total_us) + " | view " + phase(&FrameSample::view_us) +
         " mount " + phase(&FrameSample::mount_us) + " layout " + phase(&FrameSample::layout_us) +
         " paint " + phase(&FrameSample::paint_us) + " raster " + phase(&FrameSample::raster_us) +
         " gpu " + phase(&FrameSample::gpu_us) + " present " + phase(&FrameSample::present_us) +
         " µs (media/p95)";
}

// The wall time of a frame (the gap before it, split into event work and idle time, the
// acquisition and the frame) and the frame rate it allows.
std::string section_wall(std::span<const FrameSample> m) {
  const auto total = field_statistic(m, [](auto& s) { return s.total_us; });
  const auto acquire = field_statistic(m, [](auto& s) { return s.acquire_us; });
  const auto gap = field_statistic(m, [](auto& s) { return s.entre_us; });
  const auto other = field_statistic(m, [](auto& s) { return s.otros_us; });
  // The idle share is the gap minus the event work, clamped at 0 when the work exceeds the gap.
  const double idle = std::max(gap.mean - other.mean, 0.0);
  const double wall = gap.mean + acquire.mean + total.mean;
  // For example, a gap of 12000, an acquire of 500 and a total of 4166 give a wall time of 16666
  // µs, which prints as "60.0" fps. A wall time of 0 prints 0 fps.
  const double fps = wall > 0 ? 1'000'000.0 / wall : 0.0;
  return " | pared " + integer(wall) + " = entre " + mean_and_spread(gap) + " (eventos " +
         integer(other.mean) + " + ocio " + integer(idle) + ") + acquire " +
         mean_and_spread(acquire) + " + total " + integer(total.mean) + " ⇒ " + decimal(fps) +
         " fps";
}

// How many frames re-used the layout, recycled the mount, recycled the layout.
std::string section_reuse(std::span<const FrameSample> m) {
  const std::string ns = std::to_string(m.size());
  return " | layout-reuso " +
         std::to_string(node_count(m, [](auto& x) { return x.layout_reuso; })) + "/" + ns +
         " mount-reciclo " +
         std::to_string(node_count(m, [](auto& x) { return x.mount_reciclo; })) + "/" + ns +
         " layout-reciclo " +
         std::to_string(node_count(m, [](auto& x) { return x.layout_reciclo; })) + "/" + ns;
}

// Skipped frames, and the retained and occluded ones since the previous report (advanced
// here); empty when there were none.
std::string section_skipped(std::span<const FrameSample> m) {
  const std::size_t s = node_count(m, [](auto& x) { return x.salteado; });
  const std::uint64_t ret = RETENIDOS.load(), ocl = OCLUIDOS.load();
  // `exchange` stores the current count and returns the one from the last report, so only the
  // delta is printed.
  const std::uint64_t ret0 = g_previous_retained.exchange(ret);
  const std::uint64_t ocl0 = g_previous_occluded.exchange(ocl);
  // A count below the stored one gives 0 rather than wrapping around.
  const std::uint64_t r = ret > ret0 ? ret - ret0 : 0;
  const std::uint64_t t = ocl > ocl0 ? ocl - ocl0 : 0;
  // The section is omitted when nothing was skipped, retained or occluded.
  if (r == 0 && t == 0 && s == 0)
    return {};
  return " | salteados " + std::to_string(s) + "/" + std::to_string(m.size()) + " retenidos " +
         std::to_string(r) + " tapados " + std::to_string(t);
}

// The repaint cache's hits and misses over the window; empty without any.
std::string section_boundary(std::span<const FrameSample> m) {
  // The cache counters in the samples are cumulative, so the window's figure is the change from
  // the first sample to the last.
  const std::uint64_t hits = m.back().cache_hits - m.front().cache_hits;
  const std::uint64_t misses = m.back().cache_misses - m.front().cache_misses;
  if (hits + misses == 0)
    return {};
  return " | boundary " + std::to_string(hits) + " hits / " + std::to_string(misses) + " miss";
}

// The over-layer stage and the submit; empty when none of them took any time.
std::string section_over(std::span<const FrameSample> m) {
  const auto op = field_statistic(m, [](auto& x) { return x.over_paint_us; });
  const auto ot = field_statistic(m, [](auto& x) { return x.over_tex_us; });
  const auto orr = field_statistic(m, [](auto& x) { return x.over_raster_us; });
  const auto sub = field_statistic(m, [](auto& x) { return x.submit_us; });
  // Written as `!(… > 0)` so that a NaN total also omits the section.
  if (!(op.mean + ot.mean + orr.mean + sub.mean > 0))
    return {};
  return " | over-paint " + integer(op.mean) + " over-tex " + integer(ot.mean) + " over-raster " +
         integer(orr.mean) + " over-cache " +
         std::to_string(node_count(m, [](auto& x) { return x.over_cache; })) + "/" +
         std::to_string(m.size()) + " submit " + integer(sub.mean);
}

// Allocations per frame and per phase, counts and kilobytes; "n/a" without the counting
// allocator.
std::string section_alloc(std::span<const FrameSample> m) {
  // An allocation count of 0 is taken to mean the counting allocator is not built in.
  if (alloc::ASIGNACIONES.load() == 0)
    return " | alloc n/a (--features tavok-ui/perf-alloc)";
  const auto at = field_statistic(m, [](auto& x) { return x.alloc_total; });
  const double bt = field_statistic(m, [](auto& x) { return x.bytes_total; }).mean / 1024.0;
  const double av = field_statistic(m, [](auto& x) { return x.alloc_view; }).mean;
  const double am = field_statistic(m, [](auto& x) { return x.alloc_mount; }).mean;
  const double al = field_statistic(m, [](auto& x) { return x.alloc_layout; }).mean;
  const double ap = field_statistic(m, [](auto& x) { return x.alloc_paint; }).mean;
  const double bv = field_statistic(m, [](auto& x) { return x.bytes_view; }).mean / 1024.0;
  const double bm = field_statistic(m, [](auto& x) { return x.bytes_mount; }).mean / 1024.0;
  const double bl = field_statistic(m, [](auto& x) { return x.bytes_layout; }).mean / 1024.0;
  const double bp = field_statistic(m, [](auto& x) { return x.bytes_paint; }).mean / 1024.0;
  // The rest is whatever the four phases do not account for. For example, a total of 100 with
  // phases of 20, 10, 30 and 25 leaves 15; a negative rest is clamped to 0.
  const double rest = std::max(at.mean - av - am - al - ap, 0.0);
  const double rest_k = std::max(bt - bv - bm - bl - bp, 0.0);
  // Formats a phase as "name count·kilobytesK".
  auto phase = [](const char* name, double c, double k) {
    return std::string(name) + " " + integer(c) + "·" + integer(k) + "K";
  };
  return " | alloc " + integer(at.mean) + "/" + integer(at.p95) + " (" + integer(bt) + " KB) [" +
         phase("view", av, bv) + " " + phase("mount", am, bm) + " " + phase("layout", al, bl) +
         " " + phase("paint", ap, bp) + " " + phase("resto", rest, rest_k) + "]";
}

} // namespace

// Each call advances the retained and occluded baselines inside `section_skipped`, so one report
// must build exactly one line.
std::string report_line(std::span<const FrameSample> m) {
  std::string line = section_header(m);
  line += section_phases(m);
  line += section_wall(m);
  line += section_reuse(m);
  line += section_skipped(m);
  line += section_boundary(m);
  line += section_over(m);
  line += section_alloc(m);
  return line;
}

void report(std::span<const FrameSample> samples) {
  // An empty window writes nothing; `report_line` needs at least one sample, because
  // `section_boundary` reads the first and last.
  if (samples.empty())
    return;
  tavok_hal::aviso::write_line(report_line(samples));
}

std::optional<std::string>
block_boundaries(std::span<const tavok_compositor::sugerencia::SugerenciaBoundary> hints,
                 std::uint64_t period) {
  const std::uint64_t c = t_hint_frames;
  // With a period of 120, the first 119 calls only count. The 120th call resets the counter to 0
  // and returns the block, if there are any hints.
  if (c + 1 < period) {
    t_hint_frames = c + 1;
    return std::nullopt;
  }
  t_hint_frames = 0;
  // The counter has already been reset, so a period with no hints still starts a new count.
  if (hints.empty())
    return std::nullopt;
  std::uint64_t total_nodes = 0;
  for (const auto& s : hints)
    total_nodes += s.nodes;
  std::string block = "\n[tavok] " + std::to_string(hints.size()) + " subárbol(es) quieto(s), " +
                      std::to_string(total_nodes) +
                      " nodos que se repintan de gusto — poneles .repaint_boundary(clave):\n";
  for (const auto& s : hints)
    block += tavok_compositor::sugerencia::describir(s) + "\n";
  return block;
}

void reportar_boundaries(std::span<const tavok_compositor::sugerencia::SugerenciaBoundary> hints) {
  const auto n = boundary_hint();
  if (!n)
    return;
  if (auto block = block_boundaries(hints, *n)) {
    // Straight to standard output: a write that fails loses the hints, nothing else.
    std::fwrite(block->data(), 1, block->size(), stdout);
    // Flushed at once so that the block is not held in the stream's buffer.
    std::fflush(stdout);
  }
}

void set_tam_view(std::uint64_t bytes) {
  g_view_bytes.store(bytes);
}

void set_censo(std::uint64_t nodes, std::uint64_t rare_count) {
  g_census_total.store(nodes);
  g_census_rare.store(rare_count);
}

// The elapsed time is measured on the steady clock, so changes to wall time do not affect it.
double hueco() {
  return t_previous_end ? us(*t_previous_end, Clock::now()) : 0.0;
}

void sellar_fin() {
  t_previous_end = Clock::now();
}

double tomar_otros() {
  // Returns the accumulated time and resets it to 0 in one step.
  return std::exchange(t_other, 0.0);
}

CronometroOtros::CronometroOtros() {
  // The start time is taken only while statistics are on; otherwise the destructor adds nothing.
  if (interval())
    m_start = Clock::now();
}

CronometroOtros::~CronometroOtros() {
  // The handler's duration is added to this thread's account for the next `tomar_otros` call.
  if (m_start)
    t_other += us(*m_start, Clock::now());
}

} // namespace tavok_ui::eventloop::perf
