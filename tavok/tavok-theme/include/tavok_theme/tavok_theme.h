#pragma once
// The toolkit theme: palette record and named themes, hue rotation, the published accent
// gradient and screen span, and easing curves (namespace `motion`).

#include "tavok_theme/accent_gradient.h"
#include "tavok_theme/contrast.h"
#include "tavok_theme/hue.h"
#include "tavok_theme/motion.h"
#include "tavok_theme/theme.h"
