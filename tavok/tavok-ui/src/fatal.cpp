#include "tavok_ui/fatal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

namespace tavok_ui {
namespace {

// Set before any thread but the caller's exists; read-only afterwards apart from the
// swap in tomar_reportero.
std::mutex REPORTERO_MUTEX;
Reportero& reportero() {
  static Reportero r = reportero_por_defecto;
  return r;
}
std::once_flag HOOK_UNA_VEZ;

void escribir_stderr(std::string_view texto) {
  while (!texto.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, texto.data(), texto.size());
    if (n <= 0)
      return;
    texto.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string descripcion_excepcion() {
  const std::exception_ptr actual = std::current_exception();
  if (!actual)
    return "terminate called without an active exception";
  try {
    std::rethrow_exception(actual);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "excepción desconocida";
  }
}

} // namespace

void reportero_por_defecto(const InfoFatal& info) {
  char nombre[32] = "<unnamed>";
  if (pthread_getname_np(pthread_self(), nombre, sizeof nombre) != 0 || nombre[0] == '\0')
    std::snprintf(nombre, sizeof nombre, "<unnamed>");
  std::string texto = "thread '" + std::string(nombre) + "' panicked at " + info.donde.file_name() +
                      ":" + std::to_string(info.donde.line()) + ":\n" + info.mensaje + "\n";
  escribir_stderr(texto);
}

Reportero tomar_reportero(Reportero nuevo) {
  std::lock_guard lock(REPORTERO_MUTEX);
  Reportero viejo = std::move(reportero());
  reportero() = std::move(nuevo);
  return viejo ? viejo : Reportero(reportero_por_defecto);
}

void instalar_hook_fatal() {
  std::call_once(HOOK_UNA_VEZ, [] {
    Reportero anterior = tomar_reportero({});
    tomar_reportero([anterior](const InfoFatal& info) {
      anterior(info);
      std::_Exit(kCodigoFatal);
    });
    std::set_terminate([] { fatal(descripcion_excepcion(), std::source_location::current()); });
    // The libraries below the runtime stop on a broken invariant by aborting, after writing
    // their own report; that is a fatal error like any other.
    struct sigaction accion {};
    accion.sa_handler = [](int) { _exit(kCodigoFatal); };
    sigemptyset(&accion.sa_mask);
    sigaction(SIGABRT, &accion, nullptr);
  });
}

void fatal(std::string_view mensaje, std::source_location donde) {
  Reportero r;
  {
    std::lock_guard lock(REPORTERO_MUTEX);
    r = reportero();
  }
  r(InfoFatal{std::string(mensaje), donde});
  std::abort();
}

} // namespace tavok_ui
