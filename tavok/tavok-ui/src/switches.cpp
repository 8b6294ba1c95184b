#include "switches.h"

#include <cstdlib>
#include <string_view>

namespace tavok_ui {

bool interruptor_encendido(const char* valor) {
  if (valor == nullptr)
    return true;
  const std::string_view v(valor);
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

} // namespace tavok_ui
