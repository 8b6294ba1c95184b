// Bring-up, overrides, limits, error handlers and device loss of the GPU context.
#include <tavok_hal/aviso.h>
#include <tavok_hal/hal.h>
#include <tavok_hal/surface.h>

#include "environment.h"
#include "steps.h"

#include <atomic>
#include <bit>
#include <mutex>

namespace tavok_hal {
namespace {

// Set by the device-lost callback, read by device_lost and cleared by take_device_lost. It is a
// single flag for the whole process.
std::atomic<bool> g_device_lost{false};
// Counts calls to simulate_device_loss_trip.
std::atomic<std::uint64_t> g_loss_counter{0};

struct Options {
  gpu::PowerPreference power;
  std::optional<gpu::Backends> backends;
};

// Bring-up steps 5 to 8, shared with the rebuild.
std::expected<Hal, HalError> finish_bring_up(gpu::Instance instance, gpu::Adapter adapter) {
  // The steps run in this order: limits from the adapter, the memory hint, then the device. The
  // handlers go on the device before the Hal is built, so a loss during later setup already raises
  // the flag.
  const auto device_limits = limites_para(adapter);
  const auto memory = resolver_memory_hint(adapter);
  auto done = adapter.request_device({"tavok-hal-device", device_limits, memory});
  if (!done)
    return std::unexpected(HalError{HalError::Kind::RequestDevice, done.error()});
  instalar_handler_errores(done->first);
  return Hal{std::move(instance), std::move(adapter), done->first, done->second};
}

} // namespace

// Every Kind returns inside the switch. The trailing empty string is reached only by a value
// outside the enum.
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
    // The text goes inside the quotes as it is, without escaping.
    return "RequestDevice(\"" + text + "\")";
  case Kind::CreateSurface:
    return "CreateSurface(\"" + text + "\")";
  }
  return {};
}

gpu::Instance instancia_con(gpu::Backends backends, const Window& display) {
  // This instance is also given the SDL window as its display. instancia below makes one without a
  // display.
  return gpu::Instance({backends, gpu::SdlWindowHandle{display.get()}});
}

gpu::Instance instancia(gpu::Backends backends) {
  return gpu::Instance({backends, {}});
}

std::optional<gpu::Backends> backend_override() {
  constexpr const char* kName = "TAVOK_GPU_BACKEND";
  // The value is read raw rather than through read_switch so that the warning can quote it exactly
  // as written. A set but empty value is reported as unrecognised.
  auto raw = environment::read_raw(kName);
  if (!raw)
    return std::nullopt;
  const auto value = environment::ascii_lowercase(environment::trim(*raw));
  std::optional<gpu::Backends> chosen;
  // Accepted spellings after trimming and lower-casing: gl, gles, egl and opengl for GL; vulkan
  // and vk; primary; all. For example, " VK " selects Vulkan.
  if (value == "gl" || value == "gles" || value == "egl" || value == "opengl") {
    chosen = gpu::Backends::gl();
  } else if (value == "vulkan" || value == "vk") {
    chosen = gpu::Backends::vulkan();
  } else if (value == "primary") {
    chosen = gpu::Backends::primary();
  } else if (value == "all") {
    chosen = gpu::Backends::all();
  }
  if (!chosen) {
    aviso::escribir("tavok-hal: backend «", *raw, "» (", kName,
                    ") no reconocido; uso el default (PRIMARY)");
    // An unknown value behaves exactly like an unset one, apart from the warning.
    return std::nullopt;
  }
  aviso::escribir("tavok-hal: backend ", gpu::to_string(*chosen), " pedido por ", kName);
  return chosen;
}

gpu::PowerPreference power_preference_override() {
  const auto value = environment::read_switch("TAVOK_GPU_POWER");
  // Unset or empty both mean HighPerformance. An unknown value also falls back to it, but with a
  // warning.
  if (!value || value->empty())
    return gpu::PowerPreference::HighPerformance;
  if (*value == "low" || *value == "ahorro" || *value == "integrada") {
    return gpu::PowerPreference::LowPower;
  }
  if (*value == "high" || *value == "alto" || *value == "discreta") {
    return gpu::PowerPreference::HighPerformance;
  }
  aviso::escribir("tavok-hal: TAVOK_GPU_POWER=«", *value, "» no reconocido; uso HighPerformance");
  return gpu::PowerPreference::HighPerformance;
}

gpu::MemoryHints resolver_memory_hint(gpu::DeviceType kind_of_device) {
  const auto value = environment::read_switch("TAVOK_GPU_MEM");
  // An explicit value wins when recognised. An unknown value is reported and then falls through to
  // detection by device type.
  if (value && !value->empty()) {
    if (*value == "low" || *value == "min" || *value == "ram" || *value == "memoria") {
      return gpu::MemoryHints::MemoryUsage;
    }
    if (*value == "perf" || *value == "performance" || *value == "velocidad") {
      return gpu::MemoryHints::Performance;
    }
    aviso::escribir("tavok-hal: TAVOK_GPU_MEM=«", *value, "» no reconocido; autodetecto");
  }
  // A CPU device, meaning a software driver, favours memory use; every other type favours
  // performance.
  return kind_of_device == gpu::DeviceType::Cpu ? gpu::MemoryHints::MemoryUsage
                                      : gpu::MemoryHints::Performance;
}

gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter) {
  return resolver_memory_hint(adapter.get_info().device_type);
}

// Only the three texture-dimension limits come from the adapter; every other field keeps
// gpu::Limits' default.
gpu::Limits limits_from(const gpu::Limits& of_adapter) {
  gpu::Limits device_limits;
  device_limits.max_texture_dimension_1d = of_adapter.max_texture_dimension_1d;
  // The 2D limit is rounded down to a power of two: 16384 stays 16384, and 15000 becomes 8192.
  device_limits.max_texture_dimension_2d = std::bit_floor(of_adapter.max_texture_dimension_2d);
  device_limits.max_texture_dimension_3d = of_adapter.max_texture_dimension_3d;
  return device_limits;
}

gpu::Limits limites_para(const gpu::Adapter& adapter) {
  return limits_from(adapter.limits());
}

void instalar_handler_errores(const gpu::Device& device) {
  // The callbacks capture nothing and write the global flag, so every device that gets them
  // reports to the same place.
  device.set_device_lost_callback([](gpu::DeviceLostReason reason, const std::string& message) {
    g_device_lost.store(true);
    aviso::escribir("tavok-hal: DEVICE PERDIDO (", gpu::to_string(reason), "): ", message);
  });
  // Uncaptured errors are only written out; they neither set the loss flag nor stop anything.
  device.set_uncaptured_error_callback([](const gpu::Error& error) {
    aviso::escribir("tavok-hal: error GPU no capturado (no fatal, ignorado): ", error.message);
  });
}

bool device_lost() {
  return g_device_lost.load();
}
bool take_device_lost() {
  // exchange reads and clears in one step, so one loss is handed to only one caller.
  return g_device_lost.exchange(false);
}

// Accepts trimmed decimal digits with an optional leading '+'. " +30 " gives 30, while "0", "-5",
// "3x" and "+" give nothing.
std::optional<std::uint64_t> device_loss_period(const std::optional<std::string>& value) {
  if (!value)
    return std::nullopt;
  const std::string clipped = environment::trim(*value);
  std::string_view digits = clipped;
  if (!digits.empty() && digits.front() == '+')
    digits.remove_prefix(1);
  if (digits.empty())
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // This checks that n * 10 + digit fits before computing it. "18446744073709551615" passes; one
    // more gives nothing.
    if (n > (UINT64_MAX - digit) / 10)
      return std::nullopt;
    n = n * 10 + digit;
  }
  if (n == 0)
    return std::nullopt;
  return n;
}

bool simulate_device_loss_trip() {
  // A function-local static is initialised once, so the variable is read on the first call only.
  static const std::optional<std::uint64_t> period =
      device_loss_period(environment::read_raw("TAVOK_SIMULATE_DEVICE_LOSS"));
  if (!period)
    return false;
  const auto c = g_loss_counter.fetch_add(1) + 1;
  // The counter is 1 on the first call. With a period of 30, calls 30, 60 and so on report a loss.
  return c % *period == 0;
}

// ---------------------------------------------------------------------------------------------

std::expected<Hal, HalError> Hal::new_generico(const InstanceMaker& make_instance,
                                               const gpu::Surface* compatible) {
  // 1–4: preference, override, instance, adapter; without an override a second try with
  // every backend. GL is not in the primary set, so here that retry is what finds it.
  const auto power = power_preference_override();
  const auto override_backends = backend_override();
  // Without an override the first try uses the primary set, and the retry below uses every
  // backend.
  auto instance = make_instance(override_backends.value_or(gpu::Backends::primary()));
  const gpu::RequestAdapterOptions options{power, false, compatible};
  auto adapter = instance.request_adapter(options);
  if (!adapter) {
    // An explicit override gets no retry, so the requested set is the only one tried.
    if (override_backends)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    // The second instance replaces the first, and the adapter is requested from it.
    instance = make_instance(gpu::Backends::all());
    adapter = instance.request_adapter(options);
    if (!adapter)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
  }
  return finish_bring_up(std::move(instance), std::move(*adapter));
}

std::expected<Hal, HalError> Hal::new_con_display(const Window& display,
                                                  const gpu::Surface* compatible) {
  return new_generico([&](gpu::Backends b) { return instancia_con(b, display); }, compatible);
}

std::expected<std::pair<Hal, WindowSurface>, HalError>
Hal::recreate_for_window(const Window& window) {
  // The same handle feeds both surface creations below.
  const gpu::WindowHandle handle = gpu::SdlWindowHandle{window.get()};
  // 1–2: instance with the override's set and a surface for the window.
  const auto override_backends = backend_override();
  auto instance = instancia_con(override_backends.value_or(gpu::Backends::primary()), window);
  auto surface = instance.create_surface(handle);
  if (!surface)
    return std::unexpected(HalError{HalError::Kind::CreateSurface, surface.error()});
  // 3–4: an adapter for that surface; without an override, once more with every backend.
  auto adapter = instance.request_adapter({power_preference_override(), false, &*surface});
  // A surface is made on one instance, so the retry builds a new surface on its new instance
  // rather than reusing the first one.
  if (!adapter) {
    if (override_backends)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    auto second_instance = instancia_con(gpu::Backends::all(), window);
    auto second_surface = second_instance.create_surface(handle);
    if (!second_surface) {
      return std::unexpected(HalError{HalError::Kind::CreateSurface, second_surface.error()});
    }
    adapter = second_instance.request_adapter({power_preference_override(), false, &*second_surface});
    if (!adapter)
      return std::unexpected(HalError{HalError::Kind::NoAdapter, {}});
    // The instance and surface are replaced only after the retry has found an adapter.
    instance = std::move(second_instance);
    surface = std::move(second_surface);
  }
  // 5: device and handlers.
  auto hal = finish_bring_up(instance, std::move(*adapter));
  // The surface is consumed by the window surface only after the device exists; on failure here it
  // is dropped along with the instance.
  if (!hal)
    return std::unexpected(hal.error());
  // 6–7: the window surface on the surface made above.
  auto window_surface = WindowSurface::from_surface(*hal, window, std::move(*surface));
  // Any failure of from_surface is passed through unchanged, and the new Hal is then dropped.
  if (!window_surface)
    return std::unexpected(window_surface.error());
  return std::pair{std::move(*hal), std::move(*window_surface)};
}

} // namespace tavok_hal
