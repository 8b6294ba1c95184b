#include <tavok_hal/precarga.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <platform/gpu/driver.h>

#include "comun.h"

namespace tavok_hal {
namespace {

// In a fresh process, where no GL context has loaded it yet: after the worker ends, the
// driver that the first context will ask for is already in the process.
TEST(PrecargaHijo, LeavesTheDriverLoaded) {
  if (!prueba::soy_hijo())
    GTEST_SKIP() << "runs inside Precarga.LeavesTheDriverLoaded";
  const auto ruta = platform::gpu::driver_library();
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
