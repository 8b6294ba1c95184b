#pragma once
// CSS flexbox, grid and block layout with a per-leaf measure callback.
#include "platform/flexgrid/geometry.h" // IWYU pragma: export
#include "platform/flexgrid/style.h"    // IWYU pragma: export
#include "platform/flexgrid/tree.h"     // IWYU pragma: export
