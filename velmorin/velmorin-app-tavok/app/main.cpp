// Velmorin's entry point: the simulator application in a window.
#include <malloc.h>

#include "velmorin_app_tavok/velmorin.h"

int main() {
  // Every frame of the map hands the software rasteriser tens of megabytes of vertices that it
  // allocates and frees again. Served by fresh mappings, each frame would fault all of those
  // pages in anew (a fifth of the frame); kept in the heap, the next frame reuses them.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  return velmorin_app_tavok::main();
}
