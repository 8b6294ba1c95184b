/*
 * Keeps the published accent stops and screen span in process-wide atomics. Writers store the data
 * first and set the on flag last; readers check the flag, then load each cell on its own. Stops
 * are stored as packed 8-bit words, so a reader gets back the quantised colour, not the float that
 * was published. Clearing only lowers the flag: the stored stops and span stay until the next
 * publication overwrites them.
 */
#include "tavok_theme/accent_gradient.h"

#include "channel_byte.h"

#include <atomic>
#include <cstdint>

namespace tavok_theme {
namespace {

// Process-wide by design: the bridge publishes, painters on any thread read.
std::atomic<bool> ACENTO_ENCENDIDO{false};
// One packed word per stop, so each stop is stored and loaded whole.
std::array<std::atomic<std::uint32_t>, kAccentStops> ACENTO_PARADA{};
std::atomic<bool> TRAMO_ENCENDIDO{false};
std::atomic<float> TRAMO_DESDE{0.0f};
std::atomic<float> TRAMO_ANCHO{0.0f};

// 0xRRGGBBAA.
std::uint32_t pack(const Color& c) {
  using detail::channel_byte;
  // Example: a channel of 0.5 gives 0.5·255 + 0.5 = 128, so red 0.5 lands in the top byte as 0x80.
  return channel_byte(c.r) << 24 | channel_byte(c.g) << 16 | channel_byte(c.b) << 8 |
         channel_byte(c.a);
}

Color unpack(std::uint32_t w) {
  return Color::rgba8(static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                      static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w));
}

} // namespace

void publicar_acento_gradiente(std::optional<std::span<const Color>> stops) {
  if (stops && stops->size() == kAccentStops) {
    for (std::size_t i = 0; i < kAccentStops; ++i)
      ACENTO_PARADA[i].store(pack((*stops)[i]));
    ACENTO_ENCENDIDO.store(true); // after the stops
  } else {
    ACENTO_ENCENDIDO.store(false);
  }
}

std::optional<Stops> acento_gradiente_vigente() {
  if (!ACENTO_ENCENDIDO.load())
    return std::nullopt;
  Stops out;
  for (std::size_t i = 0; i < kAccentStops; ++i)
    out[i] = unpack(ACENTO_PARADA[i].load());
  return out;
}

std::optional<Stops> relleno_activo(const Color& base) {
  auto stops = acento_gradiente_vigente();
  if (!stops)
    return std::nullopt;
  for (Color& s : *stops)
    s = {(s.r + base.r) * 0.5f, (s.g + base.g) * 0.5f, (s.b + base.b) * 0.5f, base.a};
  return stops;
}

void fijar_tramo_de_pantalla(std::optional<ScreenSpan> span) {
  // A NaN width fails this comparison, so it clears the span just as 0 does.
  if (span && span->width > 0.0f) {
    TRAMO_DESDE.store(span->start);
    TRAMO_ANCHO.store(span->width);
    TRAMO_ENCENDIDO.store(true);
  } else {
    TRAMO_ENCENDIDO.store(false);
  }
}

std::optional<std::pair<platform::geom::Point, platform::geom::Point>> puntas_en_superficie() {
  if (!TRAMO_ENCENDIDO.load())
    return std::nullopt;
  const double start = TRAMO_DESDE.load();
  const double width = TRAMO_ANCHO.load();
  // Example: start 100 and width 400 give the ends (−100, 0) and (300, 0).
  return std::pair{platform::geom::Point{-start, 0}, platform::geom::Point{width - start, 0}};
}

} // namespace tavok_theme
