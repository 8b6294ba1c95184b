#include "tavok_ui/timing.h"

#include <tavok_hal/aviso.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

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
  static std::atomic<bool> written{false};
  if (!written.exchange(true))
    timing_hito("primer-present");
}

} // namespace tavok_ui
