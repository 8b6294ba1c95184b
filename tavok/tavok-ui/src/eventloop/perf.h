// The frame profiler (TAVOK_PERF) and the repaint-boundary hints (TAVOK_BOUNDARY_HINT). Both
// are off by default; while off, a frame pays for reading two cached settings and nothing
// else. The frame pipeline fills one FrameSample per fully built frame; every N samples one
// summary line goes out through the notice writer.
#pragma once

#include <tavok_compositor/sugerencia.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_ui::eventloop::perf {

// One fully built frame. Durations in microseconds (0 when an end point was not taken),
// allocation counts from the counting allocator.
struct FrameSample {
  double view_us = 0;
  double mount_us = 0;
  double layout_us = 0;
  double paint_us = 0;
  double raster_us = 0;
  double gpu_us = 0;
  double over_paint_us = 0;
  double over_tex_us = 0;
  double over_raster_us = 0;
  double submit_us = 0;
  double present_us = 0;
  double acquire_us = 0;
  double entre_us = 0;
  double otros_us = 0;
  double total_us = 0;
  std::uint64_t nodos = 0;
  std::uint64_t cache_hits = 0;
  std::uint64_t cache_misses = 0;
  std::uint64_t alloc_total = 0;
  std::uint64_t alloc_view = 0;
  std::uint64_t alloc_mount = 0;
  std::uint64_t alloc_layout = 0;
  std::uint64_t alloc_paint = 0;
  std::uint64_t bytes_total = 0;
  std::uint64_t bytes_view = 0;
  std::uint64_t bytes_mount = 0;
  std::uint64_t bytes_layout = 0;
  std::uint64_t bytes_paint = 0;
  bool over_cache = false;
  bool salteado = false;
  bool layout_reuso = false;
  bool mount_reciclo = false;
  bool layout_reciclo = false;
};

// Frames re-presented from the kept scene, and frames dropped for an occluded window;
// counted whether or not statistics are on.
extern std::atomic<std::uint64_t> RETENIDOS;
extern std::atomic<std::uint64_t> OCLUIDOS;
// The view census is taken once per process.
extern std::atomic<bool> CENSO_HECHO;

// A period switch's value: off when absent, not valid UTF-8, empty or "0"; a decimal number
// (one leading "+" allowed) of 2 or more; anything else gives `defecto`.
std::optional<std::uint64_t> period_of(std::optional<std::string_view> value,
                                       std::uint64_t fallback);
// TAVOK_PERF (default window 60) and TAVOK_BOUNDARY_HINT (default 120), read once.
std::optional<std::uint64_t> interval();
std::optional<std::uint64_t> boundary_hint();

// Appends to the window; reports and empties it once it holds `interval()` samples.
void submit(const FrameSample& sample);
// The summary line of a window of at least one sample. Advances the retained and occluded
// counts of the previous report.
std::string report_line(std::span<const FrameSample> samples);
void report(std::span<const FrameSample> samples);

// Mean and 95th percentile (index min(floor(n × 0.95), n − 1) of the sorted values).
struct Statistic {
  double mean = 0;
  double p95 = 0;
};
Statistic statistic_of(std::vector<double> values);

// Counts frames and, every `period`-th, gives the block of hints (none without suggestions).
std::optional<std::string>
block_boundaries(std::span<const tavok_compositor::sugerencia::SugerenciaBoundary> hints,
                 std::uint64_t period);
// While hints are on: prints the block straight to standard output every N frames.
void reportar_boundaries(std::span<const tavok_compositor::sugerencia::SugerenciaBoundary> hints);

void set_tam_view(std::uint64_t bytes);
void set_censo(std::uint64_t nodes, std::uint64_t rare_count);
// Microseconds since the end of the last presented frame; 0 before the first.
double hueco();
void sellar_fin();
// Event-handler microseconds since the last call, which resets them.
double tomar_otros();

// Times one event handler into the "otros" account while statistics are on.
class CronometroOtros {
public:
  CronometroOtros();
  ~CronometroOtros();
  CronometroOtros(const CronometroOtros&) = delete;
  CronometroOtros& operator=(const CronometroOtros&) = delete;

private:
  std::optional<std::chrono::steady_clock::time_point> m_start;
};

// Microseconds between two instants, for the pipeline's phase timings.
inline double us(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

} // namespace tavok_ui::eventloop::perf
