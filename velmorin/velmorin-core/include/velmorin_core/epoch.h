#pragma once

#include <cstdint>
#include <string_view>

#include "velmorin_core/metrics.h"

namespace velmorin_core {

// The named state of a world, as shown to the user.
enum class Epoch : std::uint8_t {
  Colapso,
  Hambruna,
  Imperio,
  EdadDeOro,
  Auge,
  Equilibrio,
};

namespace epoch {

// The first rule that holds, in this order: fewer than 5 agents; hunger (low energy and
// matter per agent); inequality; a golden age; a boom; otherwise balance.
[[nodiscard]] Epoch classify(const WorldStats& stats);

// "colapso", "hambruna", "imperio", "edad-de-oro", "auge", "equilibrio".
[[nodiscard]] std::string_view label(Epoch epoch);

} // namespace epoch
} // namespace velmorin_core
