#pragma once

// The whole render-plan library.

#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/colors.h"
#include "velmorin_render_plan/cull.h"
#include "velmorin_render_plan/depth_sort.h"
#include "velmorin_render_plan/plan.h"
#include "velmorin_render_plan/recycle.h"
#include "velmorin_render_plan/sprites.h"
#include "velmorin_render_plan/trails.h"
