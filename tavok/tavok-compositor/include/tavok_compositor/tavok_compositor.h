#pragma once
// The view tree: the view node and its builders, mounting, layout builders and memoised
// subtrees.
#include "tavok_compositor/view.h"  // IWYU pragma: export
