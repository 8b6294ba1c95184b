#pragma once
// The view tree: the view node and its builders, mounting, the retained mount, layout
// builders and memoised subtrees.
#include "tavok_compositor/layout_builder.h"   // IWYU pragma: export
#include "tavok_compositor/mounted.h"          // IWYU pragma: export
#include "tavok_compositor/render/memo.h"      // IWYU pragma: export
#include "tavok_compositor/render/montaje.h"   // IWYU pragma: export
#include "tavok_compositor/render/retenido.h"  // IWYU pragma: export
#include "tavok_compositor/view.h"             // IWYU pragma: export
