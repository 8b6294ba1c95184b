// Presenting frames in a window: the frame is drawn into an rgba8unorm intermediate texture,
// and present() copies it into the swapchain with a blit. Also the colour-format chain, the
// present mode, and the recovery of lost or outdated swapchains.
#pragma once

#include <tavok_hal/hal.h>

#include <platform/gpu/blit.h>

#include <concepts>
#include <optional>
#include <string>
#include <vector>

namespace tavok_hal {

struct Frame {
  gpu::Texture swapchain_texture;
  gpu::TextureView swapchain_view;
  gpu::Texture target_texture;   // first intermediate texture: the frame
  gpu::TextureView target_view;
  gpu::TextureView overlay_view; // second intermediate texture: the over-layers
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SurfaceError {
  enum class Kind { Lost, Outdated, OutOfMemory, Timeout, Occluded, DeviceLost, Other };
  Kind kind = Kind::Other;
  std::string text; // for Other

  std::string display() const;
  std::string debug() const; // the variant name
  friend bool operator==(const SurfaceError&, const SurfaceError&) = default;
};

// A presentable surface (the window surface and the raw surface).
template <typename S>
concept Surface = requires(S s, Frame frame, const Hal& hal, std::uint32_t n) {
  s.resize(n, n);
  { s.acquire() } -> std::same_as<std::expected<Frame, SurfaceError>>;
  s.present(std::move(frame), hal);
};

enum class ColorTarget { Srgb8, Rgb10, Float16 };
std::string target_name(ColorTarget target); // "srgb8", "rgb10", "float16"
// A target's own candidate formats, and the chain of targets searched for it.
std::vector<gpu::TextureFormat> candidates(ColorTarget target);
std::vector<ColorTarget> target_chain(ColorTarget target);

// TAVOK_COLOR: the requested colour depth, absent when unset or empty.
std::optional<ColorTarget> objetivo_pedido();
// The first candidate of the target's chain that the surface lists, without fallback.
std::optional<gpu::TextureFormat> elegir_formato(const std::vector<gpu::TextureFormat>& formats,
                                                 ColorTarget target);
// The swapchain format for the surface's list, reported under `etiqueta` when TAVOK_COLOR
// asked for something.
std::optional<gpu::TextureFormat>
formato_de_swapchain(const std::vector<gpu::TextureFormat>& formats,
                     const std::string& report_label);
std::string informe_formato(ColorTarget target, std::optional<gpu::TextureFormat> chosen,
                            const std::vector<gpu::TextureFormat>& formats);
// TAVOK_PRESENT_MODE when the surface lists it, else mailbox when listed, else fifo.
gpu::PresentMode choose_present_mode(const std::vector<gpu::PresentMode>& modes);

// Configures the surface inside a validation error scope; the error's text on failure.
[[nodiscard]] std::expected<void, std::string>
configure_checked(const gpu::Device& device, const gpu::Surface& surface,
                  const gpu::SurfaceConfiguration& config);

struct Intermediate {
  gpu::Texture texture;
  gpu::TextureView view;
};
gpu::TextureDescriptor intermediate_descriptor(std::uint32_t width, std::uint32_t height);
Intermediate intermediate_of(gpu::Texture texture);
Intermediate create_intermediate(const gpu::Device& device, std::uint32_t width,
                                 std::uint32_t height);
[[nodiscard]] std::expected<Intermediate, std::string>
create_intermediate_checked(const gpu::Device& device, std::uint32_t width, std::uint32_t height);

// The frame for an acquired texture, drawing into `first` with `second` for the over-layers;
// a status that brings no texture becomes its error (outdated and lost: DeviceLost).
[[nodiscard]] std::expected<Frame, SurfaceError>
frame_from(gpu::SurfaceTexture current, const Intermediate& first, const Intermediate& second,
           const gpu::SurfaceConfiguration& config);

// "la superficie no expone formats (…)": a surface that offers nothing to draw into.
std::string no_formats(const gpu::Adapter& adapter);

namespace test_hooks {
struct Access; // tavok_hal/test_hooks.h
}

class WindowSurface {
public:
  // A platform surface for the window on the context's instance, then from_surface.
  [[nodiscard]] static std::expected<WindowSurface, HalError> create(const Hal& hal,
                                                                     const Window& window);
  [[nodiscard]] static std::expected<WindowSurface, HalError>
  from_surface(const Hal& hal, const Window& window, gpu::Surface surface);

  // Drops the platform surface before a rebuild makes a new one for the window.
  void soltar_vk_surface();

  void resize(std::uint32_t width, std::uint32_t height);
  [[nodiscard]] std::expected<Frame, SurfaceError> acquire();
  void present(Frame frame, const Hal& hal);

  const gpu::SurfaceConfiguration& configuration() const { return m_config; }

private:
  friend struct test_hooks::Access;
  WindowSurface() = default;
  // The intermediates made ahead, once they are needed.
  void take_intermediates();

  std::optional<gpu::Surface> m_surface;
  gpu::SurfaceConfiguration m_config;
  Intermediate m_first, m_second;
  // The first size's intermediates, made on the device's compile thread while the bring-up
  // goes on: two window-sized textures that a software driver zeroes byte by byte.
  gpu::PendingTexture m_first_ahead, m_second_ahead;
  gpu::TextureBlitter m_blitter;
  Window m_window;
  gpu::Device m_device;
  gpu::Instance m_instance;
  bool m_lost_pending = false;
};

static_assert(Surface<WindowSurface>);

} // namespace tavok_hal
