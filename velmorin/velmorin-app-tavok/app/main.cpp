// Velmorin's entry point: the simulator application in a window.
#include "velmorin_app_tavok/velmorin.h"

int main() { return velmorin_app_tavok::main(); }
