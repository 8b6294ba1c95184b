#pragma once
#include "tavok_layout/computed_layout.h"  // IWYU pragma: export
#include "tavok_layout/layout_tree.h"      // IWYU pragma: export
