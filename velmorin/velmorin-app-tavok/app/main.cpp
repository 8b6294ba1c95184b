// Velmorin's entry point: the simulator application in a window.
#include "velmorin_app_tavok/heap.h"
#include "velmorin_app_tavok/velmorin.h"

int main() {
  velmorin_app_tavok::keep_large_blocks();
  return velmorin_app_tavok::main();
}
