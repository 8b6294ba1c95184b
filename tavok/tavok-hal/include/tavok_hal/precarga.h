// The GL driver's library, loaded ahead. Creating the first GL context loads the driver, and
// a software driver brings a whole compiler with it: tens of milliseconds of mapping and
// relocation on the event-loop thread in the middle of the bring-up. Loaded on a worker
// thread while the event loop is being made, it is already resident when the context asks
// for it. All of Mesa's drivers are one library under several names, so loading it under the
// software driver's name serves a hardware driver as well.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

namespace tavok_hal::precarga {

// The driver library to load: the first folder of `rutas_driver` (LIBGL_DRIVERS_PATH's
// form, folders separated by ':') when given, else the "dri" folder beside `carpeta_libs`;
// none when neither gives a folder.
[[nodiscard]] std::optional<std::filesystem::path>
libreria_driver(std::optional<std::string_view> rutas_driver,
                const std::filesystem::path& carpeta_libs);

// Loads the library that `libreria_driver` names for this process (LIBGL_DRIVERS_PATH, and
// the folder of the windowing library) on a new thread, and keeps it loaded for the life of
// the process. A missing library is no error: the context then loads its driver as before.
[[nodiscard]] std::jthread precargar_driver_gl();

} // namespace tavok_hal::precarga
