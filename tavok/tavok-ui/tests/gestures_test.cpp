// The gesture arithmetic on its own: double-tap bounds, fling velocity over the last 100 ms,
// the spring hover, pinch and rotation steps, zoom steps and the cursor shapes.
#include "eventloop/gestures.h"

#include <tavok_compositor/codes.h>

#include <gtest/gtest.h>

#include <cmath>

namespace tavok_ui::eventloop::gestos {
namespace {

using namespace std::chrono_literals;
const Instante T0 = Instante{} + 1h;

TEST(Gestos, DoubleTapBoundsAreInclusive) {
  struct Caso {
    const char* nombre;
    std::chrono::nanoseconds despues;
    Punto donde;
    bool doble;
  };
  const Caso casos[] = {
      {"400 ms and 16 px", 400ms, {16, 0}, true},
      {"401 ms", 401ms, {0, 0}, false},
      {"16.1 px", 10ms, {0, 16.1}, false},
      {"diagonal within 16 px", 100ms, {11.3, 11.3}, true},
      {"a clock that went back counts as 0", -5s, {0, 0}, true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(double_tap_qualifies(Toque{T0, {0, 0}}, T0 + c.despues, c.donde), c.doble)
        << c.nombre;
  EXPECT_FALSE(double_tap_qualifies(std::nullopt, T0, {0, 0}));
}

TEST(Gestos, FlingVelocityOverTheLast100ms) {
  auto muestras = [](std::initializer_list<std::pair<std::chrono::milliseconds, float>> l) {
    Muestras m;
    for (auto [antes, dx] : l)
      m.agregar({T0 - antes, dx, -dx});
    return m;
  };
  struct Caso {
    const char* nombre;
    Muestras m;
    float vx;
  };
  const Caso casos[] = {
      {"none", muestras({}), 0},
      {"three steps over 90 ms", muestras({{90ms, 10}, {60ms, 10}, {30ms, 10}}), 30 / 0.09f},
      {"older steps are left out", muestras({{300ms, 500}, {50ms, 10}, {10ms, 10}}), 20 / 0.05f},
      {"a step at the cutoff counts", muestras({{100ms, 10}}), 100},
      {"released after a pause", muestras({{150ms, 10}, {120ms, 10}}), 0},
      {"under a millisecond", muestras({{0ms, 10}}), 0},
  };
  for (const auto& c : casos) {
    const auto [vx, vy] = compute_drag_velocity(c.m.vista(), T0);
    EXPECT_NEAR(vx, c.vx, 0.01f) << c.nombre;
    EXPECT_NEAR(vy, -c.vx, 0.01f) << c.nombre;
  }
  // Only the last eight steps are kept.
  Muestras m;
  for (int i = 0; i < 12; ++i)
    m.agregar({T0 + std::chrono::milliseconds(i), static_cast<float>(i), 0});
  ASSERT_EQ(m.vista().size(), kMuestras);
  EXPECT_EQ(m.vista().front().dx, 4);
  EXPECT_EQ(m.vista().back().dx, 11);
}

TEST(Gestos, SpringFiresOncePerContinuousHoverAfter550ms) {
  Resorte r;
  EXPECT_EQ(paso_del_resorte(r, 3, T0), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 549'999'999ns), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 550ms), 3u);
  EXPECT_EQ(paso_del_resorte(r, 3, T0 + 2s), std::nullopt);
  // Another target restarts the count; so does leaving and coming back.
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 2s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 2s + 551ms), 4u);
  EXPECT_EQ(paso_del_resorte(r, std::nullopt, T0 + 3s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 4s), std::nullopt);
  EXPECT_EQ(paso_del_resorte(r, 4, T0 + 4s + 551ms), 4u);
}

TEST(Gestos, PinchAndRotationSteps) {
  using F = FaseGesto;
  const double inf = INFINITY;
  EXPECT_EQ(paso_pinza(F::Inicio, 0.3), (PasoGesto{0, 1.0f}));
  EXPECT_EQ(paso_pinza(F::Cambio, 0.25), (PasoGesto{1, 1.25f}));
  EXPECT_EQ(paso_pinza(F::Cambio, NAN), (PasoGesto{1, 1.0f}));
  EXPECT_EQ(paso_pinza(F::Fin, 0.3), (PasoGesto{2, 1.0f}));
  EXPECT_EQ(paso_pinza(F::Cancelado, 0.3), (PasoGesto{2, 1.0f}));
  EXPECT_EQ(paso_rotacion(F::Inicio, 10), (PasoGesto{0, 0.0f}));
  EXPECT_NEAR(paso_rotacion(F::Cambio, 90).valor, 1.5708f, 1e-4f);
  EXPECT_EQ(paso_rotacion(F::Cambio, inf), (PasoGesto{1, 0.0f}));
  EXPECT_EQ(paso_rotacion(F::Cancelado, 10), (PasoGesto{2, 0.0f}));
}

TEST(Gestos, ZoomStepOfOneNotch) {
  EXPECT_NEAR(factor_de_zoom(1), 1 / 1.1f, 1e-6f);
  EXPECT_NEAR(factor_de_zoom(-1), 1.1f, 1e-6f);
  EXPECT_EQ(factor_de_zoom(0), 1.0f);
}

TEST(Gestos, EveryCursorCodeHasAPlatformShape) {
  namespace c = tavok_compositor::cursor;
  using C = CursorSistema;
  struct Caso {
    std::uint8_t codigo;
    C forma;
  };
  const Caso casos[] = {
      {c::kDefault, C::Flecha},
      {c::kPointer, C::Mano},
      {c::kText, C::Texto},
      {c::kCrosshair, C::Cruz},
      {c::kMove, C::TamanoTodo},
      {c::kGrab, C::Mano},
      {c::kGrabbing, C::TamanoTodo},
      {c::kNotAllowed, C::Prohibido},
      {c::kCopy, C::Flecha},
      {c::kNoDrop, C::Prohibido},
      {c::kWait, C::Espera},
      {c::kProgress, C::EsperaFlecha},
      {c::kHelp, C::Flecha},
      {c::kColResize, C::TamanoOe},
      {c::kRowResize, C::TamanoNs},
      {c::kEwResize, C::TamanoOe},
      {c::kNsResize, C::TamanoNs},
      {c::kNeswResize, C::TamanoNeSo},
      {c::kNwseResize, C::TamanoNoSe},
      {c::kZoomIn, C::Flecha},
      {c::kZoomOut, C::Flecha},
      {c::kAbsent, C::Flecha},
      {200, C::Flecha},
  };
  for (const auto& k : casos)
    EXPECT_EQ(cursor_sistema(k.codigo), k.forma) << int(k.codigo);
}

} // namespace
} // namespace tavok_ui::eventloop::gestos
