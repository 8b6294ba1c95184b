// The toolkit's GPU context: bring-up under the TAVOK_ environment overrides, device limits,
// error handlers, the process-wide device-lost flag, simulated device loss and the rebuild of
// the whole context after a loss.
#pragma once

#include <platform/gpu/gpu.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace tavok_hal {

namespace gpu = platform::gpu;

// The runtime's window, shared by the context and its surfaces.
using Window = std::shared_ptr<SDL_Window>;

struct HalError {
  enum class Kind { NoAdapter, RequestDevice, CreateSurface };
  Kind kind = Kind::NoAdapter;
  std::string text; // the description carried by RequestDevice and CreateSurface

  // "no GPU adapter available", "request_device failed: …", "create_surface failed: …"
  std::string display() const;
  // The variant name, with the quoted text in parentheses for the two text variants.
  std::string debug() const;
  friend bool operator==(const HalError&, const HalError&) = default;
};

class WindowSurface;

// Instance, adapter, device and queue. Copies refer to the same GPU objects.
struct Hal {
  gpu::Instance instance;
  gpu::Adapter adapter;
  gpu::Device device;
  gpu::Queue queue;

  using InstanceMaker = std::function<gpu::Instance(gpu::Backends)>;

  // Brings the context up with instances made by `make_instance`.
  [[nodiscard]] static std::expected<Hal, HalError>
  new_generico(const InstanceMaker& make_instance, const gpu::Surface* compatible = nullptr);
  // Brings the context up for the window as display.
  [[nodiscard]] static std::expected<Hal, HalError>
  new_con_display(const Window& display, const gpu::Surface* compatible = nullptr);
  // The full rebuild after a device loss: a new context and a new surface for the window.
  [[nodiscard]] static std::expected<std::pair<Hal, WindowSurface>, HalError>
  recreate_for_window(const Window& window);
};

gpu::Instance instancia_con(gpu::Backends backends, const Window& display);
gpu::Instance instancia(gpu::Backends backends);

// TAVOK_GPU_BACKEND: the backend set it names, if any (notices for a named or an unknown set).
std::optional<gpu::Backends> backend_override();
// TAVOK_GPU_POWER: low power or high performance (the default).
gpu::PowerPreference power_preference_override();
// TAVOK_GPU_MEM, or by the adapter: software adapters save memory, others favour speed.
gpu::MemoryHints resolver_memory_hint(const gpu::Adapter& adapter);

// WebGPU's default limits with the adapter's texture dimensions; the 2D maximum rounded down
// to a power of two.
gpu::Limits limites_para(const gpu::Adapter& adapter);

// Device-lost handler (sets the flag, prints) and uncaptured-error handler (prints, ignores).
void instalar_handler_errores(const gpu::Device& device);

// The process-wide device-lost flag: set by any device's lost handler, taken by a present.
bool device_lost();
bool take_device_lost();

// True when this surface acquisition is to report a simulated device loss
// (TAVOK_SIMULATE_DEVICE_LOSS, read once per process).
bool simulate_device_loss_trip();

} // namespace tavok_hal
