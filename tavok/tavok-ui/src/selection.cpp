/*
 * Stores the process-wide selected text behind a mutex. The publisher replaces it whole, and a
 * reader gets a copy or nothing when it is absent or empty.
 */
#include "tavok_ui/selection.h"

#include <mutex>

namespace tavok_ui {
namespace {

std::mutex SELECTION_MUTEX;
std::optional<std::string> SELECCION_TEXTO;

} // namespace

std::optional<std::string> texto_seleccionado() {
  std::lock_guard lock(SELECTION_MUTEX);
  if (SELECCION_TEXTO && !SELECCION_TEXTO->empty())
    return SELECCION_TEXTO;
  return std::nullopt;
}

void publicar_seleccion(std::optional<std::string> text) {
  std::lock_guard lock(SELECTION_MUTEX);
  SELECCION_TEXTO.swap(text);
}

} // namespace tavok_ui
