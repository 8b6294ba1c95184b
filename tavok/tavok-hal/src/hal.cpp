// Bring-up, overrides, limits, error handlers and device loss of the GPU context.
#include <tavok_hal/aviso.h>
#include <tavok_hal/hal.h>
#include <tavok_hal/surface.h>

#include "entorno.h"
#include "pasos.h"

#include <atomic>
#include <bit>
#include <mutex>

namespace tavok_hal {
namespace {

std::atomic<bool> g_device_perdido{false};
std::atomic<std::uint64_t> g_loss_counter{0};

struct Opciones {
  gpu::PowerPreference power;
  std::optional<gpu::Backends> backends;
};

// Bring-up steps 5 to 8, shared with the rebuild.
std::expected<Hal, HalError> terminar(gpu::Instance instance, gpu::Adapter adapter) {
  const auto limites = limites_para(adapter);
  const auto memoria = resolver_memory_hint(adapter);
  auto hecho = adapter.request_device({"tavok-hal-device", limites, memoria});
  if (!hecho)
    return std::unexpected(HalError{HalError::Kind::RequestDevice, hecho.error()});
  instalar_handler_errores(hecho->first);
  return Hal{std::move(instance), std::move(adapter), hecho->first, hecho->second};
}

} // namespace

std::string HalError::display() const {
  switch (kind) {
  case Kind::NoAdapter:
    return "no GPU adapter available";
  case Kind::RequestDevice:
    return "request_device failed: " + text;
  case Kind::CreateSurface:
    return "create_surface failed: " + text;
  }
  return {};
}

std::string HalError::debug() const {
  switch (kind) {
  case Kind::NoAdapter:
    return "NoAdapter";
  case Kind::RequestDevice:
    return "RequestDevice(\"" + text + "\")";
  case Kind::CreateSurface:
    return "CreateSurface(\"" + text + "\")";
  }
  return {};
}

gpu::Instance instancia_con(gpu::Backends backends, const Window& display) {
  return gpu::Instance({backends, gpu::SdlWindowHandle{display.get()}});
}

gpu::Instance instancia(gpu::Backends backends) {
  return gpu::Instance({backends, {}});
}

std::optional<gpu::Backends> backend_override() {
  constexpr const char* kNombre = "TAVOK_GPU_BACKEND";
  auto crudo = entorno::leer_crudo(kNombre);
  if (!crudo)
    return std::nullopt;
  const auto valor = entorno::minusculas_ascii(entorno::recortar(*crudo));
  std::optional<gpu::Backends> elegido;
  if (valor == "gl" || valor == "gles" || valor == "egl" || valor == "opengl") {
    elegido = gpu::Backends::gl();
  } else if (valor == "vulkan" || valor == "vk") {
    elegido = gpu::Backends::vulkan();
  } else if (valor == "primary") {
    elegido = gpu::Backends::primary();
  } else if (valor == "all") {
    elegido = gpu::Backends::all();
  }
  if (!elegido) {
    aviso::escribir("tavok-hal: backend «", *crudo, "» (", kNombre,
                    ") no reconocido; uso el default (PRIMARY)");
    return std::nullopt;
  }
  aviso::escribir("tavok-hal: backend ", gpu::to_string(*elegido), " pedido por ", kNombre);
  return elegido;
}

gpu::PowerPreference power_preference_override() {
  const auto valor = entorno::leer("TAVOK_GPU_POWER");
  if (!valor || valor->empty())
    return gpu::PowerPreference::HighPerformance;
  if (*valor == "low" || *valor == "ahorro" || *valor == "integrada") {
    return gpu::PowerPreference::LowPower;
  }
  if (*valor == "high" || *valor == "alto" || *valor == "discreta") {
    return gpu::PowerPreference::HighPerformance;
  }
  aviso::escribir("tavok-hal: TAVOK_GPU_POWER=«", *valor, "» no reconocido; uso HighPerformance");
  return gpu::PowerPreference::HighPerformance;
}

gpu::MemoryHints resolver_memory_hint(gpu::DeviceType tipo) {
  const auto valor = entorno::leer("TAVOK_GPU_MEM");
  if (valor && !valor->empty()) {
    if (*valor == "low" || *valor == "min" || *valor == "ram" || *valor == "memoria") {
      return gpu::MemoryHints::MemoryUsage;
    }
    if (*valor == "perf" || *valor == "performance" || *valor == "velocidad") {
      return gpu::MemoryHints::Performance;
    }
    aviso::escribir("tavok-hal: TAVOK_GPU_MEM=«", *valor, "» no reconocido; autodetecto");
  }
  return tipo == gpu::DeviceType::Cpu ? gpu::MemoryHints::MemoryUsage
                                      : gpu::MemoryHints::Performance;
}

gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter) {
  return resolver_memory_hint(adapter.get_info().device_type);
}

gpu::Limits limites_desde(const gpu::Limits& del_adapter) {
  gpu::Limits limites;
  limites.max_texture_dimension_1d = del_adapter.max_texture_dimension_1d;
  limites.max_texture_dimension_2d = std::bit_floor(del_adapter.max_texture_dimension_2d);
  limites.max_texture_dimension_3d = del_adapter.max_texture_dimension_3d;
  return limites;
}

gpu::Limits limites_para(const gpu::Adapter& adapter) {
  return limites_desde(adapter.limits());
}

void instalar_handler_errores(const gpu::Device& device) {
  device.set_device_lost_callback([](gpu::DeviceLostReason razon, const std::string& mensaje) {
    g_device_perdido.store(true);
    aviso::escribir("tavok-hal: DEVICE PERDIDO (", gpu::to_string(razon), "): ", mensaje);
  });
  device.set_uncaptured_error_callback([](const gpu::Error& error) {
    aviso::escribir("tavok-hal: error GPU no capturado (no fatal, ignorado): ", error.message);
  });
}

bool device_lost() {
  return g_device_perdido.load();
}
bool take_device_lost() {
  return g_device_perdido.exchange(false);
}

std::optional<std::uint64_t> device_loss_period(const std::optional<std::string>& valor) {
  if (!valor)
    return std::nullopt;
  const std::string recortado = entorno::recortar(*valor);
  std::string_view texto = recortado;
  if (!texto.empty() && texto.front() == '+')
    texto.remove_prefix(1);
  if (texto.empty())
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : texto) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const auto digito = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digito) / 10)
      return std::nullopt;
    n = n * 10 + digito;
  }
  if (n == 0)
    return std::nullopt;
  return n;
}

bool simulate_device_loss_trip() {
  static const std::optional<std::uint64_t> periodo =
      device_loss_period(entorno::leer_crudo("TAVOK_SIMULATE_DEVICE_LOSS"));
  if (!periodo)
    return false;
  const auto c = g_loss_counter.fetch_add(1) + 1;
  return c % *periodo == 0;
}

// ---------------------------------------------------------------------------------------------

std::expected<Hal, HalError> Hal::new_generico(const InstanceMaker& hacer_instancia,
                                               const gpu::Surface* compatible) {
  // 1–4: preference, override, instance, adapter; without an override a second try with
  // every backend. GL is not in the primary set, so here that retry is what finds it.
  const auto power = power_preference_override();
  const auto override_backends = backend_override();
  auto instance = hacer_instancia(override_backends.value_or(gpu::Backends::primary()));
  const gpu::RequestAdapterOptions opciones{power, false, compatible};
  auto adapter = instance.request_adapter(opciones);
  if (!adapter) {
    if (override_backends)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    instance = hacer_instancia(gpu::Backends::all());
    adapter = instance.request_adapter(opciones);
    if (!adapter)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
  }
  return terminar(std::move(instance), std::move(*adapter));
}

std::expected<Hal, HalError> Hal::new_con_display(const Window& display,
                                                  const gpu::Surface* compatible) {
  return new_generico([&](gpu::Backends b) { return instancia_con(b, display); }, compatible);
}

std::expected<std::pair<Hal, WindowSurface>, HalError>
Hal::recreate_for_window(const Window& window) {
  const gpu::WindowHandle handle = gpu::SdlWindowHandle{window.get()};
  // 1–2: instance with the override's set and a surface for the window.
  const auto override_backends = backend_override();
  auto instance = instancia_con(override_backends.value_or(gpu::Backends::primary()), window);
  auto surface = instance.create_surface(handle);
  if (!surface)
    return std::unexpected(HalError{HalError::Kind::CreateSurface, surface.error()});
  // 3–4: an adapter for that surface; without an override, once more with every backend.
  auto adapter = instance.request_adapter({power_preference_override(), false, &*surface});
  if (!adapter) {
    if (override_backends)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    auto segunda = instancia_con(gpu::Backends::all(), window);
    auto segunda_surface = segunda.create_surface(handle);
    if (!segunda_surface) {
      return std::unexpected(HalError{HalError::Kind::CreateSurface, segunda_surface.error()});
    }
    adapter = segunda.request_adapter({power_preference_override(), false, &*segunda_surface});
    if (!adapter)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    instance = std::move(segunda);
    surface = std::move(segunda_surface);
  }
  // 5: device and handlers.
  auto hal = terminar(instance, std::move(*adapter));
  if (!hal)
    return std::unexpected(hal.error());
  // 6–7: the window surface on the surface made above.
  auto window_surface = WindowSurface::from_surface(*hal, window, std::move(*surface));
  if (!window_surface)
    return std::unexpected(window_surface.error());
  return std::pair{std::move(*hal), std::move(*window_surface)};
}

} // namespace tavok_hal
