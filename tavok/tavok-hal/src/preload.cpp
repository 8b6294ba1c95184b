#include <tavok_hal/preload.h>

#include <platform/gpu/driver.h>

#include <dlfcn.h>

namespace tavok_hal::preload {

std::jthread preload_gl_driver() {
  auto path = platform::gpu::driver_library();
  if (!path)
    return {};
  return std::jthread([path = std::move(*path)] {
    // The flags the GL loader itself uses, so its own load later finds this one as it is.
    // Never closed: the GL layer keeps the driver for the life of the process in any case.
    (void)dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
}

} // namespace tavok_hal::preload
