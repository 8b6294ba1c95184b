#include "tavok_entrada/rueda.h"

#include <algorithm>
#include <atomic>

namespace tavok_entrada {
namespace {

// The stored byte is the direction's number; on reading, 1 is Natural and anything else
// Clasico.
std::atomic<std::uint8_t> RUEDA_RATON{0};
std::atomic<std::uint8_t> RUEDA_TOUCHPAD{0};

SentidoRueda leer(const std::atomic<std::uint8_t>& celda) {
  return celda.load(std::memory_order_relaxed) == 1 ? SentidoRueda::Natural : SentidoRueda::Clasico;
}

std::pair<float, float> aplicar(float dx, float dy, SentidoRueda sentido) {
  if (sentido == SentidoRueda::Natural)
    return {-dx, -dy};
  return {dx, dy};
}

} // namespace

std::optional<SentidoRueda> sentido_desde_id(std::string_view id) {
  for (std::string_view n : {"natural", "reverso", "invertido", "invertida"})
    if (id == n)
      return SentidoRueda::Natural;
  for (std::string_view c : {"clasico", "clásico", "directo", "no-reverso", "no_reverso"})
    if (id == c)
      return SentidoRueda::Clasico;
  return std::nullopt;
}

PoliticaRueda politica_rueda() {
  return {leer(RUEDA_RATON), leer(RUEDA_TOUCHPAD)};
}

void fijar_politica_rueda(PoliticaRueda politica) {
  RUEDA_RATON.store(static_cast<std::uint8_t>(politica.raton), std::memory_order_relaxed);
  RUEDA_TOUCHPAD.store(static_cast<std::uint8_t>(politica.touchpad), std::memory_order_relaxed);
}

std::pair<float, float> lineas_de_rueda_lineas(double x, double y, PoliticaRueda politica) {
  return aplicar(static_cast<float>(x), -static_cast<float>(y), politica.raton);
}

std::pair<float, float> lineas_de_rueda_pixeles(double x, double y, PoliticaRueda politica) {
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  return aplicar(px / 20.0f, -py / 20.0f, politica.touchpad);
}

std::optional<std::size_t> destino_diente(SaltoDiente salto, std::size_t actual, std::size_t n) {
  if (n == 0)
    return std::nullopt;
  switch (salto.tipo) {
  case SaltoTipo::Siguiente:
    return (actual + 1) % n;
  case SaltoTipo::Anterior:
    return (actual % n + n - 1) % n;
  case SaltoTipo::Indice:
    return std::min(salto.indice, n - 1);
  case SaltoTipo::Ultimo:
    return n - 1;
  }
  return std::nullopt;
}

} // namespace tavok_entrada
