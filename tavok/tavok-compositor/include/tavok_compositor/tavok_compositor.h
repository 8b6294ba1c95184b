#pragma once
// The view tree: the view node and its builders, mounting, the retained mount, layout
// builders, memoised subtrees, painting with over layers and the repaint cache, and the
// painting diagnostics; hit testing, focus order, and the enter, exit, size, hero and ripple
// animations.
#include "tavok_compositor/anim/enter_exit.h"  // IWYU pragma: export
#include "tavok_compositor/anim/size_anim.h"   // IWYU pragma: export
#include "tavok_compositor/hero.h"             // IWYU pragma: export
#include "tavok_compositor/layout_builder.h"   // IWYU pragma: export
#include "tavok_compositor/mounted.h"          // IWYU pragma: export
#include "tavok_compositor/render/cache.h"     // IWYU pragma: export
#include "tavok_compositor/render/capas.h"     // IWYU pragma: export
#include "tavok_compositor/render/hit.h"       // IWYU pragma: export
#include "tavok_compositor/render/medicion.h"  // IWYU pragma: export
#include "tavok_compositor/render/memo.h"      // IWYU pragma: export
#include "tavok_compositor/render/montaje.h"   // IWYU pragma: export
#include "tavok_compositor/render/pintado.h"   // IWYU pragma: export
#include "tavok_compositor/render/retenido.h"  // IWYU pragma: export
#include "tavok_compositor/ripple.h"           // IWYU pragma: export
#include "tavok_compositor/sugerencia.h"       // IWYU pragma: export
#include "tavok_compositor/view.h"             // IWYU pragma: export
