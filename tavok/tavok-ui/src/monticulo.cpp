#include "tavok_ui/monticulo.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tavok_ui::monticulo {
namespace {

Rango hacer() {
  // The thresholds first: blocks of a megabyte then come from the heap, and the heap grows by
  // the reserve at once as soon as its free top is used up.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kUmbralMapeo));
  mallopt(M_TOP_PAD, static_cast<int>(kReserva));
  constexpr std::size_t kBloque = std::size_t(1) << 20;
  constexpr int kMaxBloques = 64;
  void* bloques[kMaxBloques] = {};
  const void* antes = ::sbrk(0);
  int n = 0;
  while (n < kMaxBloques && ::sbrk(0) == antes) {
    bloques[n] = std::malloc(kBloque);
    if (bloques[n] == nullptr)
      break;
    ++n;
  }
  const auto hasta = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::uintptr_t desde = hasta;
  for (int i = 0; i < n; ++i)
    desde = std::min(desde, reinterpret_cast<std::uintptr_t>(bloques[i]));
  // Advised while the blocks still hold the heap at its full size: freeing them trims its top.
  const std::uintptr_t inicio = (desde + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
  const std::uintptr_t fin = hasta & ~(kPaginaGrande - 1);
  // A heap that could not grow by brk lives in mappings of its own: nothing to advise.
  const bool aconsejado =
      n > 0 && hasta != static_cast<std::uintptr_t>(-1) && fin > inicio &&
      ::madvise(reinterpret_cast<void*>(inicio), fin - inicio, MADV_HUGEPAGE) == 0;
  for (int i = 0; i < n; ++i)
    std::free(bloques[i]);
  if (!aconsejado)
    return {};
  return {inicio, fin};
}

} // namespace

Rango preparar() {
  static const Rango rango = hacer();
  return rango;
}

} // namespace tavok_ui::monticulo
