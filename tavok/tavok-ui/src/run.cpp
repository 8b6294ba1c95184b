#include "tavok_ui/run.h"

#include <tavok_ui/rueda.h>

#include <tavok_hal/aviso.h>

#include <cstdlib>

namespace tavok_ui::detail {

void sin_event_loop(const std::string& error) {
  tavok_hal::aviso::escribir("tavok-ui · no pude crear el event loop (", error,
                             "): no hay compositor/display accesible. Salgo sin panichear.");
  std::exit(kCodigoSinBucle);
}

void event_loop_con_error(const std::string& error) {
  tavok_hal::aviso::escribir("tavok-ui · el event loop terminó con error: ", error);
  std::exit(kCodigoSinBucle);
}

void preparar_run() {
  rueda::sembrar_politica_rueda();
  instalar_hook_fatal();
  tavok_hal::aviso::ignore_sigpipe();
}

} // namespace tavok_ui::detail
