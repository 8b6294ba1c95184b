// The entry point an application's main calls with its App type.
#pragma once

#include <tavok_ui/app.h>
#include <tavok_ui/eventloop/sdl.h>
#include <tavok_ui/runtime.h>

#include <tavok_hal/preload.h>
#include <tavok_text/fonts.h>

#include <memory>
#include <string>
#include <thread>

namespace tavok_ui {

inline constexpr int kCodigoSinBucle = 3;

namespace detail {
// The notices and exits of run's failures, kept out of the template.
[[noreturn]] void sin_event_loop(const std::string& error);
[[noreturn]] void event_loop_con_error(const std::string& error);
// Prepares the heap, seeds the wheel policy and installs the fatal-error hook.
void preparar_run();
// After the loop: closes the queue and waits briefly for the periodic threads it wakes.
template <typename Cola> void cerrar_cola(Cola& cola) {
  cola.cerrar();
  (void)cola.esperar_hilos(std::chrono::seconds(1));
}
} // namespace detail

// Returns after the event loop has ended normally; every failure ends the process instead:
// code 3 when the loop cannot start or ends with an error, 101 on a fatal error on any thread.
template <App A> void run() {
  timing_hito("run:entrada");
  detail::preparar_run();
  // The GL driver loads and the fonts are registered on workers while this thread starts the
  // windowing layer: the three take about as long each, and none needs the others.
  std::jthread driver = tavok_hal::preload::preload_gl_driver();
  std::jthread fuentes([] { tavok_text::preparar_fuentes(); });
  auto bucle = eventloop::BucleSdl::crear();
  fuentes.join();
  // Joined before the GL bring-up uses the driver: the loader's own lock would make that wait
  // anyway, but only a join tells a race checker that the driver's set-up happened first.
  if (driver.joinable())
    driver.join();
  if (!bucle)
    detail::sin_event_loop(bucle.error());
  auto cola = std::make_shared<typename Handle<typename A::Msg>::Cola>((*bucle)->despertador());
  auto runtime = std::make_unique<Runtime<A>>(cola);
  const auto resultado = (*bucle)->correr(*runtime);
  // The queue closes before the windowing layer goes: a late send then fails instead of
  // reaching a layer that is gone, and every periodic thread ends.
  detail::cerrar_cola(*cola);
  runtime.reset();
  bucle->reset();
  if (!resultado)
    detail::event_loop_con_error(resultado.error());
}

} // namespace tavok_ui
