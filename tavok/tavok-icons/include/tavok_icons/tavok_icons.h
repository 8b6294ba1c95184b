#pragma once
// The toolkit's icon set: 120 stroked line icons on a 24-unit grid, their names, the glyph
// characters they stand for, and painting into a vector scene.

#include "tavok_icons/icon.h"
#include "tavok_icons/paint.h"
#include "tavok_icons/shapes.h"
