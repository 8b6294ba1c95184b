/*
 * Holds process-wide presence state and environment switches. The selected text sits behind a
 * mutex and is swapped in whole. The timing milestones print wall-clock milliseconds only while
 * TAVOK_TIMING is set, and the first-present milestone is written once per process through an
 * atomic flag. The switch readers cache the environment on first call.
 */
#include "tavok_ui/presencia.h"

#include <tavok_hal/aviso.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace tavok_ui {
namespace {

std::mutex SELECCION_MUTEX;
std::optional<std::string> SELECCION_TEXTO;

std::atomic<bool> PRIMER_PRESENT_ESCRITO{false};

} // namespace

std::optional<std::string> texto_seleccionado() {
  std::lock_guard lock(SELECCION_MUTEX);
  // An empty string counts as no selection.
  if (SELECCION_TEXTO && !SELECCION_TEXTO->empty())
    return SELECCION_TEXTO;
  return std::nullopt;
}

void publicar_seleccion(std::optional<std::string> texto) {
  std::lock_guard lock(SELECCION_MUTEX);
  SELECCION_TEXTO.swap(texto);
}

void timing_hito(std::string_view etiqueta) {
  // Any value, even an empty one, turns timing on.
  if (std::getenv("TAVOK_TIMING") == nullptr)
    return;
  const auto desde_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A clock before the epoch is reported as 0.
  const auto ms = desde_epoch.count() < 0
                      ? 0
                      : std::chrono::duration_cast<std::chrono::milliseconds>(desde_epoch).count();
  tavok_hal::aviso::escribir("[tavok-timing] ", etiqueta, " epoch_ms=", ms);
}

void timing_primer_present() {
  // exchange makes only the first caller of all threads write the milestone.
  if (!PRIMER_PRESENT_ESCRITO.exchange(true))
    timing_hito("primer-present");
}

void aviso_error(std::string_view texto) {
  tavok_hal::aviso::write_line(texto);
}

bool interruptor_encendido(const char* valor) {
  if (valor == nullptr)
    return true;
  const std::string_view v(valor);
  // Only the exact strings "0", "no" and "off" turn a switch off, so "OFF" or "false" leave it on.
  return v != "0" && v != "no" && v != "off";
}

bool notificar_present_activo() {
  static const bool activo = interruptor_encendido(std::getenv("TAVOK_FRAME_CALLBACK"));
  return activo;
}

bool modo_vsync_activo() {
  static const bool activo = interruptor_encendido(std::getenv("TAVOK_VSYNC_FRAMES"));
  return activo;
}

namespace plaza {
void publicar_presencia(std::string_view, std::string_view, std::vector<Artefacto> artefactos) {
  // Keeps nothing: the two strings are ignored and the artifacts are cleared before the vector is
  // destroyed.
  artefactos.clear();
}
} // namespace plaza

} // namespace tavok_ui
