// Presenting on a native surface given by raw platform handles (here an X11 display and
// window) with a size the caller supplies, such as a desktop compositor's layer surface.
#pragma once

#include <tavok_hal/surface.h>

namespace tavok_hal {

// The first of premultiplied, postmultiplied, inherit and automatic that the list holds; else
// its first mode; automatic for an empty list.
gpu::CompositeAlphaMode alpha_para_raw(const std::vector<gpu::CompositeAlphaMode>& modos);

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
  const gpu::Texture& target_texture() const { return m_first.texture; }
  const gpu::Surface& platform_surface() const { return m_surface; }

private:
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
