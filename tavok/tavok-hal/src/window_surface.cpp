// The window surface: creation, resize, acquisition with recovery, and present with the
// hand-over of a device loss.
#include <tavok_hal/aviso.h>
#include <tavok_hal/surface.h>

#include <SDL.h>

#include <algorithm>

namespace tavok_hal {
namespace {

// Gets the drawable size in pixels from SDL, which on high-density displays can be larger than the
// window size. A zero from a minimised window is raised to 1 in each dimension.
std::pair<std::uint32_t, std::uint32_t> physical_size(const Window& window) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window.get(), &w, &h);
  return {static_cast<std::uint32_t>(std::max(w, 1)), static_cast<std::uint32_t>(std::max(h, 1))};
}

} // namespace

std::expected<WindowSurface, HalError> WindowSurface::create(const Hal& hal, const Window& window) {
  auto surface = hal.instance.create_surface(gpu::SdlWindowHandle{window.get()});
  if (!surface)
    return std::unexpected(HalError{HalError::Kind::CreateSurface, surface.error()});
  return from_surface(hal, window, std::move(*surface));
}

std::expected<WindowSurface, HalError>
WindowSurface::from_surface(const Hal& hal, const Window& window, gpu::Surface surface) {
  const auto [width, height] = physical_size(window);
  const auto caps = surface.get_capabilities(hal.adapter);
  // Formats are checked here because the later dereference of formato_de_swapchain needs a
  // non-empty list, for which it always returns a format.
  if (caps.formats.empty()) {
    return std::unexpected(HalError{HalError::Kind::CreateSurface, no_formats(hal.adapter)});
  }
  WindowSurface ws;
  ws.m_config.usage = gpu::TextureUsage::RenderAttachment;
  ws.m_config.format = *formato_de_swapchain(caps.formats, "ventana");
  ws.m_config.width = width;
  ws.m_config.height = height;
  ws.m_config.present_mode = choose_present_mode(caps.present_modes);
  ws.m_config.desired_maximum_frame_latency = 2;
  // Unlike the raw surface, this takes the first listed alpha mode, with no preference order.
  ws.m_config.alpha_mode =
      caps.alpha_modes.empty() ? gpu::CompositeAlphaMode::Auto : caps.alpha_modes.front();
  if (auto ok = configure_checked(hal.device, surface, ws.m_config); !ok) {
    return std::unexpected(HalError{HalError::Kind::CreateSurface, ok.error()});
  }
  // The intermediates are only requested here. take_intermediates turns them into textures and
  // views on the first acquire, resize or test lookup.
  ws.m_first_ahead = hal.device.create_texture_ahead(intermediate_descriptor(width, height));
  ws.m_second_ahead = hal.device.create_texture_ahead(intermediate_descriptor(width, height));
  ws.m_blitter = gpu::TextureBlitter(hal.device, ws.m_config.format);
  ws.m_surface = std::move(surface);
  ws.m_window = window;
  ws.m_device = hal.device;
  ws.m_instance = hal.instance;
  return ws;
}

// Once the platform surface is dropped, later acquires return DeviceLost and present returns
// without drawing.
void WindowSurface::soltar_vk_surface() {
  m_surface.reset();
}

void WindowSurface::take_intermediates() {
  if (m_first_ahead)
    m_first = intermediate_of(m_first_ahead.take());
  if (m_second_ahead)
    m_second = intermediate_of(m_second_ahead.take());
}

void WindowSurface::resize(std::uint32_t width, std::uint32_t height) {
  // Pending intermediates are adopted first, so textures made ahead at the old size cannot later
  // replace the ones made below.
  take_intermediates();
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  if (width == m_config.width && height == m_config.height)
    return;
  // Both textures are made under a validation scope before any state changes. The second is
  // skipped when the first fails and then carries the first one's error. On failure the surface
  // keeps its old size and its matching textures.
  auto first = create_intermediate_checked(m_device, width, height);
  auto second = first ? create_intermediate_checked(m_device, width, height) : first;
  if (!first || !second) {
    aviso::escribir("tavok-hal: no se pudo crear la textura intermedia ", width, "x", height, " (",
                    !first ? first.error() : second.error(), "); me quedo en ", m_config.width, "x",
                    m_config.height);
    return;
  }
  m_config.width = width;
  m_config.height = height;
  // A rejected configure is only logged; the stored size and the textures still move to the new
  // values.
  if (m_surface) {
    if (auto ok = configure_checked(m_device, *m_surface, m_config); !ok) {
      aviso::escribir("tavok-hal: configure en resize falló (surface perdida?): ", ok.error());
    }
  }
  m_first = std::move(*first);
  m_second = std::move(*second);
}

std::expected<Frame, SurfaceError> WindowSurface::acquire() {
  take_intermediates();
  // 1–2: a loss handed on by present, or a simulated one.
  if (m_lost_pending)
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
  if (simulate_device_loss_trip())
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
  // Released or lost for good: only a rebuild helps.
  if (!m_surface)
    return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});

  // 3–5
  auto current = m_surface->get_current_texture();
  if (current.status != gpu::SurfaceStatus::Outdated &&
      current.status != gpu::SurfaceStatus::Lost) {
    return frame_from(std::move(current), m_first, m_second, m_config);
  }

  // 6: reconfigure, else recreate, else give up with DeviceLost.
  const auto state = gpu::to_string(current.status);
  // When reconfiguring is rejected, the old surface is dropped before a new one is made from the
  // SDL window. If creation or configuration fails, m_surface stays empty, so this acquire and
  // every later one returns DeviceLost.
  if (auto reconfigured = configure_checked(m_device, *m_surface, m_config); !reconfigured) {
    const auto e1 = reconfigured.error();
    std::string e2;
    m_surface.reset();
    auto fresh = m_instance.create_surface(gpu::SdlWindowHandle{m_window.get()});
    if (!fresh) {
      e2 = "create_surface: " + fresh.error();
    } else if (auto ok = configure_checked(m_device, *fresh, m_config); !ok) {
      e2 = ok.error();
    } else {
      m_surface = std::move(*fresh);
      aviso::escribir("tavok-hal: WindowSurface RECREADA tras ", state,
                      " (reconfigure falló: ", e1, ")");
    }
    if (!m_surface) {
      aviso::escribir("tavok-hal: reconfigurar tras ", state, " falló (", e1,
                      "); recrear también falló (", e2, ") → DeviceLost");
      return std::unexpected(SurfaceError{SurfaceError::Kind::DeviceLost, {}});
    }
  }

  // 7: one more try; still outdated or lost means the device must be rebuilt.
  return frame_from(m_surface->get_current_texture(), m_first, m_second, m_config);
}

void WindowSurface::present(Frame frame, const Hal& hal) {
  if (!m_surface)
    return;
  // The loss flag is read after the blit is submitted, so a loss seen during this frame still
  // stops its present. The loss is handed to the next acquire through m_lost_pending.
  auto encoder = hal.device.create_command_encoder({"tavok-blit"});
  m_blitter.copy(hal.device, encoder, frame.target_view, frame.swapchain_view);
  hal.queue.submit(encoder.finish());
  if (take_device_lost()) {
    m_lost_pending = true;
    aviso::escribir(
        "tavok-hal: device perdido — no presento este frame; DeviceLost en el próximo acquire");
    return;
  }
  m_surface->present();
}

} // namespace tavok_hal
