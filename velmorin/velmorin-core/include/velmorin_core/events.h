#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "velmorin_core/world.h"

// Scripted interventions on a world, applied at once.
namespace velmorin_core::events {

// One grid layer, in layer order.
enum class LayerId : std::uint8_t { Materia, Psique, Poder, Oro, Degradacion };

// Adds `amount` to one layer in a disc, falling off linearly to 0 at `radius`; unclamped.
struct Shock {
  LayerId layer = LayerId::Materia;
  float x = 0; // centre, in cells
  float y = 0;
  float radius = 0;
  float amount = 0;
  bool operator==(const Shock&) const = default;
};

// Shifts the psi traits of the agents in a disc by `delta`, falling off linearly.
struct PsiNudge {
  float x = 0;
  float y = 0;
  float radius = 0;
  std::array<float, 4> delta{};
  bool operator==(const PsiNudge&) const = default;
};

// Appends `count` agents on a golden-angle spiral of radius `spread` around the centre.
struct Spawn {
  float x = 0;
  float y = 0;
  std::uint32_t count = 0;
  float spread = 0;
  float energy = 0;
  std::array<float, 4> psi{};
  std::uint8_t action = 0; // codes above 5 count as Degradar
  bool operator==(const Spawn&) const = default;
};

// Removes the agents in a disc (distance <= radius).
struct Kill {
  float x = 0;
  float y = 0;
  float radius = 0;
  bool operator==(const Kill&) const = default;
};

using EventKind = std::variant<Shock, PsiNudge, Spawn, Kill>;

// The record through which an event is read.
struct Event {
  EventKind kind;
  bool operator==(const Event&) const = default;
};

void apply_event(World& world, const EventKind& kind);

} // namespace velmorin_core::events
