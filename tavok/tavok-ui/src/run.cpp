#include "tavok_ui/run.h"

#include "eventloop/sdl.h"
#include "eventloop/window_runtime.h"

#include <tavok_ui/timing.h>
#include <tavok_ui/rueda.h>

#include <tavok_hal/aviso.h>
#include <tavok_hal/preload.h>
#include <tavok_text/fonts.h>

#include <cstdlib>
#include <thread>

namespace tavok_ui::detail {
namespace {

[[noreturn]] void report_no_event_loop(const std::string& error) {
  tavok_hal::aviso::escribir("tavok-ui · no pude crear el event loop (", error,
                             "): no hay compositor/display accesible. Salgo sin panichear.");
  std::exit(kNoLoopCode);
}

[[noreturn]] void event_loop_with_error(const std::string& error) {
  tavok_hal::aviso::escribir("tavok-ui · el event loop terminó con error: ", error);
  std::exit(kNoLoopCode);
}

} // namespace

void prepare_run() {
  rueda::sembrar_politica_rueda();
  install_fatal_hook();
  tavok_hal::aviso::ignore_sigpipe();
}

void run_loop(const std::function<std::unique_ptr<AppPort>(std::shared_ptr<Waker>)>& make) {
  timing_hito("run:entrada");
  perf_mark_run();
  prepare_run();
  // The GL driver loads and the fonts are registered on workers while this thread starts the
  // windowing layer: the three take about as long each, and none needs the others. SDL's core
  // comes first: it loads a library, which would otherwise wait for the whole driver load.
  eventloop::SdlLoop::start_core();
  std::jthread driver = tavok_hal::preload::preload_gl_driver();
  std::jthread fonts([] { tavok_text::prepare_fonts(); });
  auto loop = eventloop::SdlLoop::create();
  fonts.join();
  // Joined before the GL bring-up uses the driver: the loader's own lock would make that wait
  // anyway, but only a join tells a race checker that the driver's set-up happened first.
  if (driver.joinable())
    driver.join();
  if (!loop)
    report_no_event_loop(loop.error());
  auto app = make((*loop)->waker());
  auto runtime = std::make_unique<eventloop::WindowRuntime>(*app);
  const auto result = (*loop)->run(*runtime);
  app->close_queue();
  // Torn down in the order one object held them: secondary windows, the model, the main
  // window, then the windowing layer.
  runtime->secondaries.clear();
  app.reset();
  runtime.reset();
  loop->reset();
  if (!result)
    event_loop_with_error(result.error());
}

} // namespace tavok_ui::detail
