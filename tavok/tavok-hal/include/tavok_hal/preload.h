// The GL driver's library, loaded ahead. Creating the first GL context loads the driver, and
// a software driver brings a whole compiler with it: tens of milliseconds of mapping and
// relocation on the event-loop thread in the middle of the bring-up. Loaded on a worker
// thread while the event loop is being made, it is already resident when the context asks
// for it.
#pragma once

#include <thread>

namespace tavok_hal::preload {

// Loads the library that platform::gpu::driver_library names for this process on a new
// thread, and keeps it loaded for the life of the process. A missing library is no error:
// the context then loads its driver as before.
[[nodiscard]] std::jthread preload_gl_driver();

} // namespace tavok_hal::preload
