#include <tavok_hal/precarga.h>

#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include "comun.h"

namespace tavok_hal {
namespace {

using precarga::libreria_driver;

TEST(Precarga, DriverLibraryFromTheOverrideElseBesideTheLibraries) {
  struct Caso {
    std::optional<std::string_view> rutas;
    std::filesystem::path libs;
    std::optional<std::filesystem::path> esperado;
  };
  const Caso casos[] = {
      {std::nullopt, "/usr/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"},
      {"", "/usr/lib64", "/usr/lib64/dri/swrast_dri.so"},
      {"/opt/mesa/dri", "/usr/lib", "/opt/mesa/dri/swrast_dri.so"},
      {"/a/dri:/b/dri", "/usr/lib", "/a/dri/swrast_dri.so"},
      {":/b/dri", "/usr/lib", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(libreria_driver(c.rutas, c.libs), c.esperado)
        << (c.rutas ? std::string(*c.rutas) : "<none>") << " | " << c.libs;
}

// In a fresh process, where no GL context has loaded it yet: after the worker ends, the
// driver that the first context will ask for is already in the process.
TEST(PrecargaHijo, LeavesTheDriverLoaded) {
  if (!prueba::soy_hijo())
    GTEST_SKIP() << "runs inside Precarga.LeavesTheDriverLoaded";
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || info.dli_fname == nullptr)
    std::_Exit(2);
  const auto ruta =
      libreria_driver(std::nullopt, std::filesystem::path(info.dli_fname).parent_path());
  if (!ruta || !std::filesystem::exists(*ruta))
    std::_Exit(77);
  if (dlopen(ruta->c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr)
    std::_Exit(3); // loaded before: the check would prove nothing
  std::jthread hilo = precarga::precargar_driver_gl();
  if (!hilo.joinable())
    std::_Exit(4);
  hilo.join();
  std::_Exit(dlopen(ruta->c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr ? 0 : 5);
}

TEST(Precarga, LeavesTheDriverLoaded) {
  const int codigo = prueba::ejecutar_aparte("PrecargaHijo.LeavesTheDriverLoaded", {});
  if (codigo == 77)
    GTEST_SKIP() << "no software GL driver on this system";
  EXPECT_EQ(codigo, 0);
}

} // namespace
} // namespace tavok_hal
