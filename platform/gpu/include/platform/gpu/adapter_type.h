#pragma once

#include "platform/gpu/gpu.h"

namespace platform::gpu {

// The kind of adapter the device was requested from (Other for an empty device), so that
// work can be placed where that adapter does it best: a software rasteriser does on the
// CPU what a GPU does in hardware.
[[nodiscard]] DeviceType adapter_type(const Device& device);

} // namespace platform::gpu
