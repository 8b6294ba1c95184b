/*
 * Holds the process-wide wheel policy in two atomic cells, turns platform wheel steps into line
 * deltas, maps direction words to a direction, and computes moves on a cyclic strip. The
 * converters take the policy as an argument and never read the cells, so a caller reads
 * politica_rueda() and passes the result in.
 */
#include "tavok_entrada/rueda.h"

#include <algorithm>
#include <atomic>

namespace tavok_entrada {
namespace {

// The stored byte is the direction's number; on reading, 1 is Natural and anything else
// Clasico.
std::atomic<std::uint8_t> RUEDA_RATON{0};
std::atomic<std::uint8_t> RUEDA_TOUCHPAD{0};

SentidoRueda read_cell(const std::atomic<std::uint8_t>& cell) {
  return cell.load(std::memory_order_relaxed) == 1 ? SentidoRueda::Natural : SentidoRueda::Clasico;
}

std::pair<float, float> apply_direction(float dx, float dy, SentidoRueda direction) {
  if (direction == SentidoRueda::Natural)
    return {-dx, -dy};
  return {dx, dy};
}

} // namespace

std::optional<SentidoRueda> wheel_direction_from_id(std::string_view id) {
  for (std::string_view n : {"natural", "reverso", "invertido", "invertida"})
    if (id == n)
      return SentidoRueda::Natural;
  for (std::string_view c : {"clasico", "clásico", "directo", "no-reverso", "no_reverso"})
    if (id == c)
      return SentidoRueda::Clasico;
  return std::nullopt;
}

PoliticaRueda politica_rueda() {
  return {read_cell(RUEDA_RATON), read_cell(RUEDA_TOUCHPAD)};
}

void fijar_politica_rueda(PoliticaRueda policy) {
  RUEDA_RATON.store(static_cast<std::uint8_t>(policy.raton), std::memory_order_relaxed);
  RUEDA_TOUCHPAD.store(static_cast<std::uint8_t>(policy.touchpad), std::memory_order_relaxed);
}

std::pair<float, float> wheel_lines_from_lines(double x, double y, PoliticaRueda policy) {
  // Example: a line step of y = 1 gives dy = -1 under Clasico and dy = 1 under Natural.
  return apply_direction(static_cast<float>(x), -static_cast<float>(y), policy.raton);
}

std::pair<float, float> wheel_lines_from_pixels(double x, double y, PoliticaRueda policy) {
  const float px = static_cast<float>(x);
  const float py = static_cast<float>(y);
  // Example: y = 40 pixels gives 40 / 20 = 2 lines, negated to -2, and then flipped back to 2 when
  // the touchpad is Natural.
  return apply_direction(px / 20.0f, -py / 20.0f, policy.touchpad);
}

std::optional<std::size_t> destino_diente(SaltoDiente jump, std::size_t current, std::size_t n) {
  if (n == 0)
    return std::nullopt;
  switch (jump.kind) {
  case JumpKind::Siguiente:
    return (current + 1) % n;
  case JumpKind::Anterior:
    // Reducing current first keeps a stale index in range, and adding n - 1 before the last modulo
    // keeps the unsigned value from going below 0: current 12 of 5 gives (2 + 4) % 5 = 1.
    return (current % n + n - 1) % n;
  case JumpKind::Indice:
    // An index past the end clamps to the last entry: index 9 of 5 gives 4.
    return std::min(jump.index, n - 1);
  case JumpKind::Ultimo:
    return n - 1;
  }
  // Reached only for a kind value outside the four enumerators.
  return std::nullopt;
}

} // namespace tavok_entrada
