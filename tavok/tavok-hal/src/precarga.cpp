#include <tavok_hal/precarga.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

namespace tavok_hal::precarga {

namespace {

constexpr std::string_view kDriver = "swrast_dri.so";

// The folder of the loaded windowing library, beside which the system's GL lives.
std::filesystem::path carpeta_de_sdl() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

std::optional<std::filesystem::path> libreria_driver(std::optional<std::string_view> rutas_driver,
                                                     const std::filesystem::path& carpeta_libs) {
  if (rutas_driver && !rutas_driver->empty()) {
    const auto primera = rutas_driver->substr(0, rutas_driver->find(':'));
    if (primera.empty())
      return std::nullopt;
    return std::filesystem::path(primera) / kDriver;
  }
  if (carpeta_libs.empty())
    return std::nullopt;
  return carpeta_libs / "dri" / kDriver;
}

std::jthread precargar_driver_gl() {
  const char* rutas = std::getenv("LIBGL_DRIVERS_PATH");
  auto ruta = libreria_driver(rutas ? std::optional<std::string_view>(rutas) : std::nullopt,
                              carpeta_de_sdl());
  if (!ruta)
    return {};
  return std::jthread([ruta = std::move(*ruta)] {
    // The flags the GL loader itself uses, so its own load later finds this one as it is.
    // Never closed: the driver stays for the life of the process in any case.
    (void)dlopen(ruta.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
}

} // namespace tavok_hal::precarga
