#pragma once
// The brand art computed on the processor into plain pixel buffers: accent arc, emblem,
// backgrounds and animated frames.

#include "orlith/anim/acento.h"
#include "orlith/anim/color.h"
#include "orlith/anim/emblem.h"
#include "orlith/anim/fondos.h"
