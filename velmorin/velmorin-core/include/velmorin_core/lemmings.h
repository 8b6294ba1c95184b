#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmorin_core {

// Action codes as stored in `Lemmings::action`. A code above 5 (a concept may force any
// byte) makes the agent idle in its turns.
enum class Action : std::uint8_t {
  Mover = 0,        // one step towards the best of the four neighbouring cells
  Extraer = 1,      // materia of the own cell into energy, adding degradacion
  Sincronizar = 2,  // pull psi towards the fields of the own cell
  Intercambiar = 3, // give energy to the nearest or the poorest other agent
  Replicar = 4,     // create a child next to the agent
  Degradar = 5,     // take energy from the nearest other agent, keeping part of it
};

using Psi = std::array<float, 4>; // order, fear, curiosity, corruptibility

// The agents as parallel lists: agent i is element i of every list. The first seven lists
// always have the same length n; `psi5` is complete when it also has length n and is read
// only then.
struct Lemmings {
  std::vector<float> x;                  // position along the row, in cells
  std::vector<float> y;                  // position across the rows, in cells
  std::vector<std::uint32_t> age;        // ticks lived, wrapping
  std::vector<float> energy;             // the agent dies when it is <= 0 at the end of a tick
  std::vector<Psi> psi;                  // unbounded; nothing clamps them
  std::vector<std::uint8_t> action;      // current action code
  std::vector<std::uint32_t> hack_timer; // ticks of forced behaviour left; 0 is free
  std::vector<float> psi5;               // fifth trait

  [[nodiscard]] std::size_t size() const { return x.size(); }
  [[nodiscard]] bool empty() const { return x.empty(); }
  [[nodiscard]] bool psi5_complete() const { return psi5.size() == x.size(); }

  // Appends an agent of age 0, action Mover and hack timer 0; returns its index.
  std::size_t spawn_big5(float x, float y, float energy, Psi psi, float psi5);
  // As spawn_big5 with psi5 = 0.5.
  std::size_t spawn(float x, float y, float energy, Psi psi);
  // Pads psi5 with 0.5 or cuts it to the population.
  void ensure_psi5_len();
  // Swap-removal: the last agent takes index i. Aborts when i is out of range.
  void remove(std::size_t i);

  // The nearest other agent by a full scan (squared distance in f32, strict improvement,
  // so ties keep the lower index); none when i is alone.
  [[nodiscard]] std::optional<std::size_t> nearest(std::size_t i) const;

  bool operator==(const Lemmings&) const = default;
};

} // namespace velmorin_core
