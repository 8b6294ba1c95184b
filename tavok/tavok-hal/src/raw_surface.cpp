// The raw surface: like the window surface, but recreated from raw handles, with the caller's
// size, premultiplied alpha preferred, and no look at the device-lost flag.
#include <tavok_hal/aviso.h>
#include <tavok_hal/raw_surface.h>

#include <algorithm>

#include "pasos.h"

namespace tavok_hal {

gpu::CompositeAlphaMode alpha_para_raw(const std::vector<gpu::CompositeAlphaMode>& modos) {
  for (auto preferido :
       {gpu::CompositeAlphaMode::PreMultiplied, gpu::CompositeAlphaMode::PostMultiplied,
        gpu::CompositeAlphaMode::Inherit, gpu::CompositeAlphaMode::Auto}) {
    if (std::ranges::find(modos, preferido) != modos.end())
      return preferido;
  }
  return modos.empty() ? gpu::CompositeAlphaMode::Auto : modos.front();
}

std::expected<RawSurface, HalError>
RawSurface::from_surface(const Hal& hal, gpu::Surface surface, gpu::DisplayHandle display,
                         gpu::WindowHandle window, std::uint32_t width, std::uint32_t height) {
  const auto caps = surface.get_capabilities(hal.adapter);
  const auto formato = formato_de_swapchain(caps.formats, "layer");
  if (!formato) {
    return std::unexpected(HalError{HalError::Kind::CreateSurface, sin_formatos(hal.adapter)});
  }
  RawSurface raw;
  raw.m_config.usage = gpu::TextureUsage::RenderAttachment;
  raw.m_config.format = *formato;
  raw.m_config.present_mode = choose_present_mode(caps.present_modes);
  raw.m_config.alpha_mode = alpha_para_raw(caps.alpha_modes);
  raw.m_config.width = std::max(width, 1u);
  raw.m_config.height = std::max(height, 1u);
  raw.m_config.desired_maximum_frame_latency = 2;
  if (auto ok = configure_checked(hal.device, surface, raw.m_config); !ok) {
    return std::unexpected(HalError{HalError::Kind::CreateSurface, ok.error()});
  }
  raw.m_first = create_intermediate(hal.device, raw.m_config.width, raw.m_config.height);
  raw.m_second = create_intermediate(hal.device, raw.m_config.width, raw.m_config.height);
  raw.m_blitter = gpu::TextureBlitter(hal.device, raw.m_config.format);
  raw.m_surface = std::move(surface);
  raw.m_device = hal.device;
  raw.m_instance = hal.instance;
  raw.m_display = display;
  raw.m_window = window;
  return raw;
}

std::expected<void, std::string> RawSurface::recreate() {
  auto nueva = m_instance.create_surface(m_window);
  if (!nueva)
    return std::unexpected("create_surface_unsafe: " + nueva.error());
  if (auto ok = configure_checked(m_device, *nueva, m_config); !ok)
    return ok;
  m_surface = std::move(*nueva);
  return {};
}

void RawSurface::resize(std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  if (width == m_config.width && height == m_config.height)
    return;
  m_config.width = width;
  m_config.height = height;
  if (auto ok = configure_checked(m_device, m_surface, m_config); !ok) {
    if (auto recreada = recreate(); recreada) {
      aviso::escribir("tavok-hal: surface RECREADA en resize (reconfigure falló: ", ok.error(),
                      ")");
    } else {
      aviso::escribir("tavok-hal: configure en resize falló (", ok.error(),
                      "); recrear también falló (", recreada.error(), ")");
    }
  }
  m_first = create_intermediate(m_device, width, height);
  m_second = create_intermediate(m_device, width, height);
}

std::expected<Frame, SurfaceError> RawSurface::acquire() {
  if (simulate_device_loss_trip())
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
  auto current = m_surface.get_current_texture();
  if (current.status != gpu::SurfaceStatus::Outdated &&
      current.status != gpu::SurfaceStatus::Lost) {
    return frame_from(std::move(current), m_first, m_second, m_config);
  }
  const auto estado = gpu::to_string(current.status);
  if (auto ok = configure_checked(m_device, m_surface, m_config); !ok) {
    if (auto recreada = recreate(); recreada) {
      aviso::escribir("tavok-hal: surface RECREADA tras ", estado,
                      " (reconfigure falló: ", ok.error(), ")");
    } else {
      aviso::escribir("tavok-hal: reconfigurar tras ", estado, " falló (", ok.error(),
                      "); recrear también falló (", recreada.error(), ") → DeviceLost");
      return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
    }
  }
  // After a repair only a texture will do; anything else means the device must be rebuilt.
  auto again = m_surface.get_current_texture();
  if (again.status != gpu::SurfaceStatus::Good && again.status != gpu::SurfaceStatus::Suboptimal) {
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
  }
  return frame_from(std::move(again), m_first, m_second, m_config);
}

void RawSurface::present(Frame frame, const Hal& hal) {
  auto encoder = hal.device.create_command_encoder({"tavok-blit-raw"});
  m_blitter.copy(hal.device, encoder, frame.target_view, frame.swapchain_view);
  hal.queue.submit(encoder.finish());
  m_surface.present();
}

} // namespace tavok_hal
