// The process heap as the frame pipeline wants it. Where a page fault is dear (a virtual
// machine takes one trap per 4 KiB page touched for the first time), the start-up frames pay
// more for faulting in fresh memory than for their own work: the terrain batch, the textures
// and the images are blocks of megabytes, and by default each of them is a fresh mapping that
// is faulted in page by page and handed back to the system when freed, so every frame pays
// again. `preparar` keeps blocks of up to `kUmbralMapeo` in the heap, grows the heap in one
// step of `kReserva` and asks for transparent huge pages over it, so a first touch faults in
// 2 MiB at a time and freed blocks stay mapped for the next frame.
#pragma once

#include <cstddef>

namespace tavok_ui::monticulo {

inline constexpr std::size_t kUmbralMapeo = std::size_t(32) << 20; // the allocator's maximum
inline constexpr std::size_t kReserva = std::size_t(512) << 20;    // address space only
inline constexpr std::size_t kPaginaGrande = std::size_t(2) << 20;

// Once per process, before the big allocations start; later calls do nothing. The range of
// the heap that got the huge-page advice, empty when the system refused it (the allocator
// settings still hold).
struct Rango {
  std::size_t inicio = 0;
  std::size_t fin = 0;
};
Rango preparar();

} // namespace tavok_ui::monticulo
