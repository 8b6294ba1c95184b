#pragma once
// Worker threads the Cairo replay draws horizontal bands of an image on.

#include <cstddef>
#include <functional>

namespace platform::vector::detail {

// How many bands an image may be drawn in at once on this machine: up to 4, leaving a core
// to the rest of the program (1 on a machine of one or two cores).
[[nodiscard]] std::size_t band_capacity();

// Calls draw(i) for every i below `count`, the calling thread drawing one band itself, and
// returns once all are drawn. The threads are made at the first call with more than one band
// and joined at exit. While another caller has the threads, the calling thread draws every
// band alone: bands never wait for each other.
void draw_bands(std::size_t count, const std::function<void(std::size_t)>& draw);
// Makes the threads now rather than at the first image drawn in bands.
void prepare_band_threads();

} // namespace platform::vector::detail
