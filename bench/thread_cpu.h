#pragma once
// CPU time of the calling thread, which a loaded machine does not inflate as it does wall time.

#include <time.h>

namespace bench_clock {

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

} // namespace bench_clock
