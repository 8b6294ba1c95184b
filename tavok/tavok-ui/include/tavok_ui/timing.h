// Start-up timing marks, for measuring how long the program takes to show its first frame.
#pragma once

#include <string_view>

namespace tavok_ui {

// "[tavok-timing] <label> epoch_ms=<ms>" when TAVOK_TIMING is set (to anything); read on every
// call.
void timing_hito(std::string_view label);
// The mark "primer-present", the first time only.
void timing_primer_present();

// Under TAVOK_PERF only, for the start-up figures of a benchmark: "[tavok-perf] run
// steady_us=<µs>" at the start of `run`, and "[tavok-perf] <label> steady_us=<µs>
// from-run_ms=<ms>" right after the main window presents its next frame, once per label in a
// process. The steady clock is the system's monotonic clock, comparable across processes.
void perf_mark_run();
void perf_mark_at_present(std::string_view label);
// Writes the mark asked for since the last present, if any; the frame pipeline calls it
// after each present of the main window.
void perf_marks_presented();

} // namespace tavok_ui
