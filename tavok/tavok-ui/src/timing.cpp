/*
 * Writes timing and performance marks to the platform notice writer. The perf marks work only
 * while perf::interval() is on. perf_mark_run records the start time, perf_mark_at_present queues
 * one label, and perf_marks_presented writes it with the steady time and milliseconds since the
 * run mark. All of this shares one mutex-guarded record, so each label is written at most once per
 * process.
 */
#include "tavok_ui/timing.h"

#include "eventloop/perf.h"

#include <tavok_hal/aviso.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tavok_ui {

void timing_hito(std::string_view label) {
  if (std::getenv("TAVOK_TIMING") == nullptr)
    return;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = since_epoch.count() < 0
                      ? 0
                      : std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  tavok_hal::aviso::escribir("[tavok-timing] ", label, " epoch_ms=", ms);
}

void timing_primer_present() {
  // exchange lets exactly one caller across threads write the milestone.
  static std::atomic<bool> written{false};
  if (!written.exchange(true))
    timing_hito("primer-present");
}

namespace {

using Clock = std::chrono::steady_clock;

struct PerfMarks {
  std::mutex mutex;
  std::optional<Clock::time_point> run;
  std::optional<std::string> pending;
  // Labels already written. A transparent comparator lets string_view lookups skip building a
  // string.
  std::set<std::string, std::less<>> written;
};

PerfMarks& perf_marks() {
  static PerfMarks marks;
  return marks;
}

long long steady_us(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

} // namespace

void perf_mark_run() {
  if (!eventloop::perf::interval())
    return;
  const auto now = Clock::now();
  {
    std::lock_guard lock(perf_marks().mutex);
    perf_marks().run = now;
  }
  tavok_hal::aviso::escribir("[tavok-perf] run steady_us=", steady_us(now));
}

void perf_mark_at_present(std::string_view label) {
  if (!eventloop::perf::interval())
    return;
  auto& marks = perf_marks();
  std::lock_guard lock(marks.mutex);
  // A second label is dropped while one waits, and a label already written is never queued again.
  if (!marks.pending && !marks.written.contains(label))
    marks.pending.emplace(label);
}

void perf_marks_presented() {
  if (!eventloop::perf::interval())
    return;
  const auto now = Clock::now();
  auto& marks = perf_marks();
  std::string label;
  std::optional<Clock::time_point> run;
  {
    std::lock_guard lock(marks.mutex);
    if (!marks.pending)
      return;
    // Moved out under the lock and written after it is released.
    label = std::move(*marks.pending);
    marks.pending.reset();
    marks.written.insert(label);
    run = marks.run;
  }
  // Prints "?" when no run mark was recorded.
  char since_run[32] = "?";
  if (run)
    std::snprintf(since_run, sizeof since_run, "%.1f",
                  std::chrono::duration<double, std::milli>(now - *run).count());
  tavok_hal::aviso::escribir("[tavok-perf] ", label, " steady_us=", steady_us(now),
                             " from-run_ms=", since_run);
}

} // namespace tavok_ui
