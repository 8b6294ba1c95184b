#pragma once
// 2D curve geometry: points, affine transforms, shapes, Bézier paths and colours, and boxes
// of whole pixels.

#include "platform/geom/affine.h"
#include "platform/geom/color.h"
#include "platform/geom/path.h"
#include "platform/geom/pixel_box.h"
#include "platform/geom/point.h"
#include "platform/geom/shapes.h"
