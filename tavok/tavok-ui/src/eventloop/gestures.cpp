#include "eventloop/gestures.h"

#include <tavok_compositor/codes.h>
#include <tavok_entrada/rueda.h>

#include <cmath>
#include <limits>

namespace tavok_ui::eventloop::gestos {

double distancia(Punto a, Punto b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool double_tap_qualifies(const std::optional<Toque>& ultimo, Instante ahora, Punto p) {
  if (!ultimo)
    return false;
  const auto pasado = ahora > ultimo->cuando ? ahora - ultimo->cuando : Instante::duration::zero();
  return pasado <= kDobleToque && distancia(ultimo->donde, p) <= kDobleToqueDist;
}

void Muestras::agregar(Muestra m) {
  if (m_n == kMuestras) {
    for (std::size_t i = 1; i < kMuestras; ++i)
      m_datos[i - 1] = m_datos[i];
    --m_n;
  }
  m_datos[m_n++] = m;
}

std::pair<float, float> compute_drag_velocity(std::span<const Muestra> muestras, Instante ahora) {
  if (muestras.empty())
    return {0, 0};
  const auto minimo = Instante::min() + kVentanaVelocidad;
  const Instante corte = ahora >= minimo ? ahora - kVentanaVelocidad : ahora;
  std::optional<Instante> primera;
  double sx = 0, sy = 0;
  for (const auto& m : muestras) {
    if (m.cuando < corte)
      continue;
    if (!primera)
      primera = m.cuando;
    sx += m.dx;
    sy += m.dy;
  }
  if (!primera)
    return {0, 0};
  const float lapso = std::chrono::duration<float>(ahora - *primera).count();
  if (lapso < 0.001f)
    return {0, 0};
  return {static_cast<float>(sx) / lapso, static_cast<float>(sy) / lapso};
}

std::optional<std::size_t> paso_del_resorte(Resorte& r, std::optional<std::size_t> destino,
                                            Instante ahora) {
  if (!destino) {
    r.desde.reset();
    return std::nullopt;
  }
  if (!r.desde || r.destino != *destino) {
    r.desde = ahora;
    r.destino = *destino;
    r.disparado = false;
    return std::nullopt;
  }
  if (!r.disparado && ahora - *r.desde > kResorte) {
    r.disparado = true;
    return r.destino;
  }
  return std::nullopt;
}

namespace {
std::uint8_t fase_de(FaseGesto f) {
  switch (f) {
  case FaseGesto::Inicio:
    return 0;
  case FaseGesto::Cambio:
    return 1;
  case FaseGesto::Fin:
  case FaseGesto::Cancelado:
    return 2;
  }
  return 2;
}
} // namespace

PasoGesto paso_pinza(FaseGesto fase, double delta) {
  const std::uint8_t f = fase_de(fase);
  if (f != 1)
    return {f, 1.0f};
  return {f, std::isfinite(delta) ? 1.0f + static_cast<float>(delta) : 1.0f};
}

PasoGesto paso_rotacion(FaseGesto fase, double grados) {
  const std::uint8_t f = fase_de(fase);
  if (f != 1 || !std::isfinite(grados))
    return {f, 0.0f};
  return {f, static_cast<float>(grados) * 0.017453292f};
}

std::pair<float, float> lineas_de_rueda(const ev::Rueda& r) {
  const auto politica = tavok_entrada::politica_rueda();
  return r.en_pixeles ? tavok_entrada::wheel_lines_from_pixels(r.x, r.y, politica)
                      : tavok_entrada::wheel_lines_from_lines(r.x, r.y, politica);
}

float factor_de_zoom(float dy) {
  return std::pow(1.1f, -dy);
}

CursorSistema cursor_sistema(std::uint8_t codigo) {
  namespace c = tavok_compositor::cursor;
  using C = CursorSistema;
  switch (codigo) {
  case c::kDefault:
    return C::Flecha;
  case c::kPointer:
  case c::kGrab:
    return C::Mano;
  case c::kText:
    return C::Texto;
  case c::kCrosshair:
    return C::Cruz;
  case c::kMove:
  case c::kGrabbing: // no closed hand: the four arrows of moving
    return C::TamanoTodo;
  case c::kNotAllowed:
  case c::kNoDrop:
    return C::Prohibido;
  case c::kWait:
    return C::Espera;
  case c::kProgress:
    return C::EsperaFlecha;
  case c::kColResize:
  case c::kEwResize:
    return C::TamanoOe;
  case c::kRowResize:
  case c::kNsResize:
    return C::TamanoNs;
  case c::kNeswResize:
    return C::TamanoNeSo;
  case c::kNwseResize:
    return C::TamanoNoSe;
  case c::kCopy: // no copy, help or zoom shapes: the plain arrow
  case c::kHelp:
  case c::kZoomIn:
  case c::kZoomOut:
  default:
    return C::Flecha;
  }
}

} // namespace tavok_ui::eventloop::gestos
