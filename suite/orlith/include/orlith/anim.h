#pragma once
// The brand art computed on the processor into plain pixel buffers: accent arc, emblem,
// backgrounds and animated frames.

#include "orlith/anim/accent_arc.h"
#include "orlith/anim/backgrounds.h"
#include "orlith/anim/color.h"
#include "orlith/anim/emblem.h"
