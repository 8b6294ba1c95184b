// Presenting on a native surface given by raw platform handles (here an X11 display and
// window) with a size the caller supplies, such as a desktop compositor's layer surface.
#pragma once

#include <tavok_hal/surface.h>

namespace tavok_hal {

class RawSurface {
public:
  // `surface` was made from the handles on the context's instance.
  [[nodiscard]] static std::expected<RawSurface, HalError>
  from_surface(const Hal& hal, gpu::Surface surface, gpu::DisplayHandle display,
               gpu::WindowHandle window, std::uint32_t width, std::uint32_t height);

  // A new platform surface from the kept handles, configured; the old one stays on failure.
  [[nodiscard]] std::expected<void, std::string> recreate();

  void resize(std::uint32_t width, std::uint32_t height);
  [[nodiscard]] std::expected<Frame, SurfaceError> acquire();
  void present(Frame frame, const Hal& hal);

  const gpu::SurfaceConfiguration& configuration() const { return m_config; }

private:
  friend struct test_hooks::Access;
  RawSurface() = default;

  gpu::Surface m_surface;
  gpu::SurfaceConfiguration m_config;
  Intermediate m_first, m_second;
  gpu::TextureBlitter m_blitter;
  gpu::Device m_device;
  gpu::Instance m_instance;
  gpu::DisplayHandle m_display;
  gpu::WindowHandle m_window;
};

static_assert(Surface<RawSurface>);

} // namespace tavok_hal
