// The layer probe's process-wide state and its once-a-second report.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "medicion_detail.h"
#include "platform/dirs/write_file.h"
#include "platform/unicode/utf8.h"
#include "tavok_compositor/render/medicion.h"

namespace tavok_compositor::render::medicion {
namespace {

using Clock = std::chrono::steady_clock;

// The probe is on while this path is a regular file owned by this user; kLog receives the report
// lines.
constexpr const char* kMarker = "/tmp/tavok-capas";
constexpr const char* kLog = "/tmp/tavok-capas.txt";

using detail::Forma;

struct MarkerCheck {
  bool present = false;
  Clock::time_point at;
};

// The cached marker check, which is re-read at most once a second.
std::mutex g_cent_mutex; // CENT
std::optional<MarkerCheck> g_cent;
// g_shapes and g_last_ms are read and written only under g_shapes_mutex. g_peak is atomic.
std::mutex g_shapes_mutex; // FORMAS, and ULTIMO_MS with it
std::vector<Forma> g_shapes;
std::atomic<std::size_t> g_peak{0}; // PICO
std::uint64_t g_last_ms = 0;
std::atomic_flag g_log_refusal_said;

// Unset, not valid text, or exactly "0": off.
bool env_switch() {
  // The environment is read once per process, so a later change is not seen.
  static const bool on = [] {
    const char* v = std::getenv("TAVOK_DEBUG_CAPAS");
    return v != nullptr && detail::is_valid_utf8(v) && std::string_view(v) != "0";
  }();
  return on;
}

// The clock starts at the first call, so with g_last_ms at 0 the first line comes at least 1000 ms
// after it.
Clock::time_point t0() {
  static const Clock::time_point start = Clock::now();
  return start;
}

} // namespace

namespace detail {

// The records are searched linearly by node count. A new record starts at one occurrence. A repeat
// adds its image counts and keeps the greater depth.
void accumulate(std::vector<Forma>& shapes, const Forma& r) {
  auto it = std::find_if(shapes.begin(), shapes.end(),
                         [&](const Forma& f) { return f.nodos == r.nodos; });
  if (it == shapes.end()) {
    shapes.push_back({r.nodos, 1, r.img_pintadas, r.img_total, r.prof});
    return;
  }
  ++it->veces;
  it->img_pintadas += r.img_pintadas;
  it->img_total += r.img_total;
  it->prof = std::max(it->prof, r.prof);
}

std::string report_line(std::vector<Forma> shapes, std::size_t peak) {
  // The records are taken by value, so the caller can move them in. A stable sort keeps the
  // first-seen order among equal counts.
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const Forma& a, const Forma& b) { return a.veces > b.veces; });
  std::string joined;
  for (const Forma& f : shapes) {
    if (!joined.empty())
      joined += " | ";
    joined += std::to_string(f.nodos) + "n×" + std::to_string(f.veces) + " img " +
              std::to_string(f.img_pintadas) + "/" + std::to_string(f.img_total) + " prof " +
              std::to_string(f.prof);
  }
  return "tavok-capas · en 1s por árbol: " + joined + " · pico histórico " + std::to_string(peak);
}

// In the shared temp folder anyone could plant a marker or a link in place of the log.
bool own_marker(const char* path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link is not a regular file and reads false.
  if (::lstat(path, &st) != 0)
    return false;
  return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool is_valid_utf8(std::string_view s) {
  return platform::unicode::valid_utf8(s);
}

} // namespace detail

bool sonda_capas_activa() {
  // The environment switch skips the lock and the marker check entirely.
  if (env_switch())
    return true;
  const std::lock_guard lock(g_cent_mutex);
  const Clock::time_point now = Clock::now();
  if (g_cent && now - g_cent->at < std::chrono::seconds(1))
    return g_cent->present;
  g_cent = MarkerCheck{detail::own_marker(kMarker), now};
  return g_cent->present;
}

void reportar_capas(std::size_t prof, std::size_t img_pintadas, std::size_t img_total,
                    std::size_t nodos) {
  const std::lock_guard lock(g_shapes_mutex);
  // 1.
  detail::accumulate(g_shapes, {nodos, 1, img_pintadas, img_total, prof});
  // 2.
  std::size_t seen = g_peak.load();
  // A failed exchange reloads seen. The loop ends once the peak is at least prof, so the peak
  // never decreases.
  while (seen < prof && !g_peak.compare_exchange_weak(seen, prof)) {
  }
  // 3-4.
  const auto since = Clock::now() - t0();
  const std::uint64_t now_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  const std::uint64_t elapsed = now_ms > g_last_ms ? now_ms - g_last_ms : 0;
  // The line is written once the elapsed time reaches 1000 ms: last 1000 and now 1999 give 999, so
  // no line is written, while 2000 gives one.
  if (elapsed <= 999)
    return;
  g_last_ms = now_ms;
  const std::string line = detail::report_line(std::move(g_shapes), g_peak.load());
  std::fprintf(stderr, "%s\n", line.c_str());
  // The log lies in the shared temporary folder: a planted link or file is not written.
  platform::dirs::append_to_debug_log(kLog, line + "\n", g_log_refusal_said);
  // clear() puts the moved-from vector back into a known empty state.
  g_shapes.clear();
}

} // namespace tavok_compositor::render::medicion
