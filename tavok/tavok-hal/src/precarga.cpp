#include <tavok_hal/precarga.h>

#include <platform/gpu/driver.h>

#include <dlfcn.h>

namespace tavok_hal::precarga {

std::jthread precargar_driver_gl() {
  auto ruta = platform::gpu::driver_library();
  if (!ruta)
    return {};
  return std::jthread([ruta = std::move(*ruta)] {
    // The flags the GL loader itself uses, so its own load later finds this one as it is.
    // Never closed: the GL layer keeps the driver for the life of the process in any case.
    (void)dlopen(ruta.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
}

} // namespace tavok_hal::precarga
