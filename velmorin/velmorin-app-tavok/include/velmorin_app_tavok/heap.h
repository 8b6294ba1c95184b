// How the program's heap treats large blocks, shared with the benchmarks that measure its
// frames and plans.
#pragma once

#include <malloc.h>

namespace velmorin_app_tavok {

// Every tick builds a render plan of tens of megabytes, and every frame hands the software
// rasteriser as much vertex data that it allocates and frees again. Served by fresh mappings,
// each of them would fault all of its pages in anew (plan builds ran five times slower, and
// a fifth of a frame went on it); kept in the heap, the next one reuses them.
inline void keep_large_blocks() {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

} // namespace velmorin_app_tavok
