// The slow-update watchdog: every update, view and view_overlay that the runtime calls on the
// event-loop thread is timed, and a call that takes at least its threshold prints a warning
// for the application developer. Each site warns on its first slow call and afterwards only
// when a call beats that site's worst time. The wrapped call's result is always returned as is.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace tavok_ui::eventloop::vigia {

// Thresholds in milliseconds, read once per process: TAVOK_UI_SLOW_MS (default 100, for
// update and init) and TAVOK_UI_SLOW_VIEW_MS (default 1000/60, for the views). A value <= 0
// switches that watch off.
double umbral_ms();
double umbral_view_ms();
// A variable's value as a threshold: a decimal number in the standard syntax without
// surrounding blanks; unset, empty or unparsable gives the default.
double read_threshold(const char* value, double by_default);

struct Peor {
  double worst_ms = 0.0;
  std::uint32_t slow_calls = 0; // every slow call at the site, also those that did not warn
};

// Worst times by site. Update sites and view sites share the map; their names never coincide.
struct Vigia {
  std::map<std::string, Peor, std::less<>> peor;

  std::optional<std::string> registrar(std::string_view site, double ms, double threshold);
  std::optional<std::string> registrar_vista(std::string_view site, double ms, double threshold);
};

// The path below the runtime library's folder ("tavok-ui/"), or the whole path.
std::string_view nombre_corto(std::string_view file_path);

// Register in this thread's watchdog and print the warning, if any.
void avisar(std::string_view site, double ms, double threshold);
void avisar_vista(std::string_view site, double ms, double threshold);
void avisar_vista_primera(std::string_view site, double ms);
// The one-off start-up check of init against the update threshold.
void warn_init(double ms);

// Registers a slow update at the caller's source location.
void warn_update(const std::source_location& where, double ms, double threshold);
// The first slow view of this thread only prints the cold-cache notice.
void warn_view(double ms, double threshold);

double milliseconds_of(std::chrono::steady_clock::duration d);

// Times `call` against `threshold`; `on_slow(ms)` runs when it took at least that long.
template <typename F, typename Warn> auto time_call(double threshold, F&& call, Warn&& on_slow) {
  if (!(threshold > 0.0))
    return std::forward<F>(call)();
  const auto start = std::chrono::steady_clock::now();
  auto result = std::forward<F>(call)();
  const double ms = milliseconds_of(std::chrono::steady_clock::now() - start);
  if (ms >= threshold)
    on_slow(ms);
  return result;
}

} // namespace tavok_ui::eventloop::vigia
