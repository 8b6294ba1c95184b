// The raw surface: like the window surface, but recreated from raw handles, with the caller's
// size, premultiplied alpha preferred, and no look at the device-lost flag.
#include <tavok_hal/aviso.h>
#include <tavok_hal/raw_surface.h>

#include <algorithm>

#include "steps.h"

namespace tavok_hal {

// Returns the first of the four modes the list holds, checked in preference order rather than list
// order: for {PostMultiplied, PreMultiplied} the first pass already finds PreMultiplied. A list
// holding none of the four yields its own first entry, and an empty list yields Auto.
gpu::CompositeAlphaMode alpha_for_raw(const std::vector<gpu::CompositeAlphaMode>& modes) {
  for (auto preferred :
       {gpu::CompositeAlphaMode::PreMultiplied, gpu::CompositeAlphaMode::PostMultiplied,
        gpu::CompositeAlphaMode::Inherit, gpu::CompositeAlphaMode::Auto}) {
    if (std::ranges::find(modes, preferred) != modes.end())
      return preferred;
  }
  return modes.empty() ? gpu::CompositeAlphaMode::Auto : modes.front();
}

std::expected<RawSurface, HalError>
RawSurface::from_surface(const Hal& hal, gpu::Surface surface, gpu::DisplayHandle display,
                         gpu::WindowHandle window, std::uint32_t width, std::uint32_t height) {
  // Capabilities are read for the Hal's adapter. An empty format list makes formato_de_swapchain
  // return nothing, and creation then ends with the no-formats message.
  const auto caps = surface.get_capabilities(hal.adapter);
  const auto surface_format = formato_de_swapchain(caps.formats, "layer");
  if (!surface_format) {
    return std::unexpected(HalError{HalError::Kind::CreateSurface, no_formats(hal.adapter)});
  }
  RawSurface raw;
  raw.m_config.usage = gpu::TextureUsage::RenderAttachment;
  raw.m_config.format = *surface_format;
  raw.m_config.present_mode = choose_present_mode(caps.present_modes);
  raw.m_config.alpha_mode = alpha_for_raw(caps.alpha_modes);
  // A zero width or height from the caller becomes 1, so the surface is never configured with an
  // empty extent.
  raw.m_config.width = std::max(width, 1u);
  raw.m_config.height = std::max(height, 1u);
  raw.m_config.desired_maximum_frame_latency = 2;
  // Configuration runs inside a validation error scope, so a rejected configuration comes back as
  // text and creation stops before any texture is made.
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

// Builds and configures a replacement surface with the current configuration before swapping it
// in. If either step fails, the old surface stays in place and the error text is returned.
std::expected<void, std::string> RawSurface::recreate() {
  auto fresh = m_instance.create_surface(m_window);
  if (!fresh)
    return std::unexpected("create_surface_unsafe: " + fresh.error());
  if (auto ok = configure_checked(m_device, *fresh, m_config); !ok)
    return ok;
  m_surface = std::move(*fresh);
  return {};
}

void RawSurface::resize(std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  // Clamped sizes are compared, so a resize to 0×0 after a 1×1 configuration does nothing.
  if (width == m_config.width && height == m_config.height)
    return;
  m_config.width = width;
  m_config.height = height;
  if (auto ok = configure_checked(m_device, m_surface, m_config); !ok) {
    // A failed reconfigure falls back to recreate. Whatever the outcome, both intermediates are
    // rebuilt at the new size afterwards.
    if (auto recreated = recreate(); recreated) {
      aviso::escribir("tavok-hal: surface RECREADA en resize (reconfigure falló: ", ok.error(),
                      ")");
    } else {
      aviso::escribir("tavok-hal: configure en resize falló (", ok.error(),
                      "); recrear también falló (", recreated.error(), ")");
    }
  }
  m_first = create_intermediate(m_device, width, height);
  m_second = create_intermediate(m_device, width, height);
}

std::expected<Frame, SurfaceError> RawSurface::acquire() {
  if (simulate_device_loss_trip())
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
  auto current = m_surface.get_current_texture();
  // Good, Suboptimal, Timeout, Occluded and Validation go straight to frame_from, which maps each
  // one to a frame or an error. Only Outdated and Lost get a repair attempt.
  if (current.status != gpu::SurfaceStatus::Outdated &&
      current.status != gpu::SurfaceStatus::Lost) {
    return frame_from(std::move(current), m_first, m_second, m_config);
  }
  const auto state = gpu::to_string(current.status);
  // Repair first reconfigures the existing surface. Only if that is rejected is the surface
  // rebuilt, and if the rebuild fails too the caller gets DeviceLost.
  if (auto ok = configure_checked(m_device, m_surface, m_config); !ok) {
    if (auto recreated = recreate(); recreated) {
      aviso::escribir("tavok-hal: surface RECREADA tras ", state,
                      " (reconfigure falló: ", ok.error(), ")");
    } else {
      aviso::escribir("tavok-hal: reconfigurar tras ", state, " falló (", ok.error(),
                      "); recrear también falló (", recreated.error(), ") → DeviceLost");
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
  // The picture is rendered into the intermediate target. It is copied into the swapchain view and
  // submitted before present, so the presented image holds it.
  m_blitter.copy(hal.device, encoder, frame.target_view, frame.swapchain_view);
  hal.queue.submit(encoder.finish());
  m_surface.present();
}

} // namespace tavok_hal
