#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmorin_core {

// Amounts added per tick at a concept's centre, falling off linearly to 0 at its radius.
// Negative values drain the layer. Degradacion has no mod.
struct LayerMods {
  float materia = 0;
  float psique = 0;
  float poder = 0;
  float oro = 0;

  bool operator==(const LayerMods&) const = default;
};

namespace trigger {
// Fires for every agent in reach.
struct Always {
  bool operator==(const Always&) const = default;
};
// Fires when the agent's energy is strictly below `value`.
struct EnergiaBajo {
  float value = 0;
  bool operator==(const EnergiaBajo&) const = default;
};
// Fires when the agent's age is strictly above `value`.
struct EdadSobre {
  std::uint32_t value = 0;
  bool operator==(const EdadSobre&) const = default;
};
} // namespace trigger

// When a behaviour hack fires.
using Trigger = std::variant<trigger::Always, trigger::EnergiaBajo, trigger::EdadSobre>;

// Forced behaviour.
struct BehaviorHack {
  Trigger trigger = trigger::Always{};
  std::uint8_t forced_action = 0; // any byte; codes above 5 leave the agent idle
  std::uint32_t duration = 0;     // ticks written to the agent's hack timer

  bool operator==(const BehaviorHack&) const = default;
};

// A pull of psi towards a profile.
struct Persuasion {
  std::array<float, 4> target_psi{}; // order, fear, curiosity, corruptibility
  float rate = 0;                    // pull at the centre per tick; <= 0 disables it

  bool operator==(const Persuasion&) const = default;
};

// An institution placed on the map.
struct Concepto {
  std::string id;
  std::uint32_t sprite_id = 0; // drawn by the presentation; the simulation ignores it
  float pos_x = 0;             // centre, in cell units
  float pos_y = 0;
  float radius = 0; // reach in cells
  LayerMods mods;
  std::optional<BehaviorHack> hack;
  std::optional<Persuasion> persuasion;

  bool operator==(const Concepto&) const = default;
};

// The placed concepts. Order matters: they stamp, persuade and hack in list order, and the
// first matching hack wins.
struct Conceptos {
  std::vector<Concepto> items;

  // Appends and returns the new index (the former length).
  std::size_t add(Concepto item);
  void clear();
  // Swap-removal: the last concept moves into slot i. Aborts when i is out of range.
  void remove(std::size_t i);

  bool operator==(const Conceptos&) const = default;
};

} // namespace velmorin_core
