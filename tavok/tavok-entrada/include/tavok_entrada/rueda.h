// The wheel-direction policy (whether mouse-wheel and touchpad scrolling are inverted), the
// rule that turns a platform wheel step into the line deltas the runtime scrolls by, and the
// movement rule of a cyclic strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace tavok_entrada {

enum class FuenteRueda : std::uint8_t {
  Raton,    // a mouse wheel, in line steps
  Touchpad, // precise scrolling, in pixels
};

enum class SentidoRueda : std::uint8_t {
  Clasico = 0, // the platform's direction
  Natural = 1, // both axes inverted
};

// "natural", "reverso", "invertido", "invertida" -> Natural; "clasico", "clásico", "directo",
// "no-reverso", "no_reverso" -> Clasico; exact and case-sensitive, anything else is none.
std::optional<SentidoRueda> wheel_direction_from_id(std::string_view id);

struct PoliticaRueda {
  SentidoRueda raton = SentidoRueda::Clasico;
  SentidoRueda touchpad = SentidoRueda::Clasico;
  friend bool operator==(const PoliticaRueda&, const PoliticaRueda&) = default;
};

// The process-wide policy: two single-byte cells (mouse, touchpad), both Clasico at start,
// read and written whole without a lock. The two are not updated as a unit.
PoliticaRueda politica_rueda();
void fijar_politica_rueda(PoliticaRueda policy);

// One wheel step in lines, positive dy towards the user's content below.
struct WheelDelta {
  float dx = 0;
  float dy = 0;
  FuenteRueda wheel_source = FuenteRueda::Raton;
  friend bool operator==(const WheelDelta&, const WheelDelta&) = default;
};

// The platform reports a wheel turned towards the user as a negative y; the result has it
// positive. Pixel steps are narrowed to float first and 20 pixels make one line. A Natural
// policy for the step's source negates both components.
std::pair<float, float> wheel_lines_from_lines(double x, double y, PoliticaRueda policy);
std::pair<float, float> wheel_lines_from_pixels(double x, double y, PoliticaRueda policy);

enum class JumpKind : std::uint8_t { Siguiente, Anterior, Indice, Ultimo };
struct SaltoDiente {
  JumpKind kind = JumpKind::Siguiente;
  std::size_t index = 0; // for Indice
};

// The index to move to on a cyclic strip of `n` entries from `current`; none when n is 0.
// The current index is not clamped first: a stale one still wraps.
std::optional<std::size_t> destino_diente(SaltoDiente jump, std::size_t current, std::size_t n);

} // namespace tavok_entrada
