// Surfaces: the default framebuffer of an SDL window, or an EGL window surface made from a raw
// X11 window. A surface's "texture" is that framebuffer, drawn into with GL's lower-left
// origin turned back to top-left.
#include "internal.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace platform::gpu {
namespace {

// Installed only around the window lookup in config_for_window, so that an X error about an
// unknown window id is dropped instead of reaching the default Xlib handler, which ends the
// process.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

// The EGL config whose visual is the window's, so that EGL accepts the window.
std::expected<EGLConfig, std::string> config_for_window(EGLDisplay display, Display* x11,
                                                        Window window) {
  // The previous handler is kept and put back right after the XSync, so the swap covers this one
  // request only.
  auto previous = XSetErrorHandler(ignore_x_error);
  XWindowAttributes attributes{};
  const Status ok = XGetWindowAttributes(x11, window, &attributes);
  // XSync waits for the server's answer, so an error for this request is delivered while
  // ignore_x_error is still installed; restoring the handler before the sync would let a late
  // error reach the old handler.
  XSync(x11, False);
  XSetErrorHandler(previous);
  // A zero status or a missing visual means the display does not know the window id.
  if (ok == 0 || attributes.visual == nullptr) {
    return std::unexpected(std::string("X11 window not found"));
  }
  const VisualID visual = XVisualIDFromVisual(attributes.visual);
  EGLint count = 0;
  // Two calls: the first only counts the configs, the second fills a vector of that size; a
  // negative count is clamped to 0, because casting it to size_t would give a huge size.
  eglGetConfigs(display, nullptr, 0, &count);
  std::vector<EGLConfig> configs(static_cast<std::size_t>(std::max(count, 0)));
  eglGetConfigs(display, configs.data(), count, &count);
  for (EGLConfig config : configs) {
    EGLint native = 0, surface_type = 0, renderable = 0;
    eglGetConfigAttrib(display, config, EGL_NATIVE_VISUAL_ID, &native);
    eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surface_type);
    eglGetConfigAttrib(display, config, EGL_RENDERABLE_TYPE, &renderable);
    // The first config in eglGetConfigs order that shares the window's visual, can make window
    // surfaces and renders desktop OpenGL is chosen.
    if (static_cast<VisualID>(native) == visual && (surface_type & EGL_WINDOW_BIT) != 0 &&
        (renderable & EGL_OPENGL_BIT) != 0) {
      return config;
    }
  }
  return std::unexpected(std::string("no EGL config for the window's visual"));
}

// Maps a present mode to a swap interval: 1 waits for vblank, 0 never waits (Mailbox and
// AutoNoVsync included), and -1 asks for adaptive sync, where a late frame is shown at once;
// Surface::present applies it and turns a refused -1 into 1.
int interval_for(PresentMode mode) {
  switch (mode) {
  case PresentMode::Fifo:
  case PresentMode::AutoVsync:
    return 1;
  case PresentMode::FifoRelaxed:
    return -1;
  case PresentMode::Immediate:
  case PresentMode::Mailbox:
  case PresentMode::AutoNoVsync:
    return 0;
  }
  // Reached only for a value outside the enumerators, which gets the vsync interval.
  return 1;
}

} // namespace

// The names match the enumerators; the return after each switch covers a value outside them.
std::string to_string(PresentMode mode) {
  switch (mode) {
  case PresentMode::AutoVsync:
    return "AutoVsync";
  case PresentMode::AutoNoVsync:
    return "AutoNoVsync";
  case PresentMode::Fifo:
    return "Fifo";
  case PresentMode::FifoRelaxed:
    return "FifoRelaxed";
  case PresentMode::Immediate:
    return "Immediate";
  case PresentMode::Mailbox:
    return "Mailbox";
  }
  return "Fifo";
}

std::string to_string(CompositeAlphaMode mode) {
  switch (mode) {
  case CompositeAlphaMode::Auto:
    return "Auto";
  case CompositeAlphaMode::Opaque:
    return "Opaque";
  case CompositeAlphaMode::PreMultiplied:
    return "PreMultiplied";
  case CompositeAlphaMode::PostMultiplied:
    return "PostMultiplied";
  case CompositeAlphaMode::Inherit:
    return "Inherit";
  }
  return "Auto";
}

std::string to_string(SurfaceStatus status) {
  switch (status) {
  case SurfaceStatus::Good:
    return "Good";
  case SurfaceStatus::Suboptimal:
    return "Suboptimal";
  case SurfaceStatus::Timeout:
    return "Timeout";
  case SurfaceStatus::Occluded:
    return "Occluded";
  case SurfaceStatus::Outdated:
    return "Outdated";
  case SurfaceStatus::Lost:
    return "Lost";
  case SurfaceStatus::Validation:
    return "Validation";
  }
  return "Good";
}

namespace detail {

// The texture's back-pointer is cleared because the TextureImpl is shared with frames handed out
// by get_current_texture and can outlive this surface. With an EGL window surface and a configured
// device, the device's context is made current before the members, the shared EglWindowSurface
// among them, are destroyed after this body.
SurfaceImpl::~SurfaceImpl() {
  if (texture != nullptr)
    texture->surface = nullptr;
  if (egl != nullptr && device != nullptr)
    device->make_current();
}

// Pixel size of what GL draws into: SDL's drawable size, which can differ from the window size on
// high-DPI screens, or the EGL surface's width and height. Negative values are clamped to 0, and
// an X11 surface without an EGL surface reports 0×0; get_current_texture compares the result with
// the configured size.
std::pair<std::uint32_t, std::uint32_t> SurfaceImpl::drawable_size() const {
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&window)) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl->window, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  if (egl == nullptr)
    return {0, 0};
  EGLint w = 0, h = 0;
  eglQuerySurface(egl->display, egl->surface, EGL_WIDTH, &w);
  eglQuerySurface(egl->display, egl->surface, EGL_HEIGHT, &h);
  return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

// Binds the given context to this surface's drawable, either the SDL window or the EGL surface;
// present calls it before reading back or swapping.
void SurfaceImpl::make_current_on(GlContext& context) const {
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&window)) {
    context.make_current_on(sdl->window);
  } else {
    context.make_current_on(egl_surface());
  }
}

} // namespace detail

// Checks run in a fixed order: the test hook, then whether the window kind matches the instance's
// display kind, then for X11 the EGL work. Every failure returns an error string and no surface.
std::expected<Surface, std::string> Instance::create_surface(const WindowHandle& window) const {
  {
    std::lock_guard lock(m_impl->mutex);
    // A pending test failure is used up one per call, under the same instance mutex that
    // fail_next_surface_creations takes.
    if (m_impl->failing_surface_creations > 0) {
      --m_impl->failing_surface_creations;
      return std::unexpected(m_impl->failing_surface_message);
    }
  }
  auto surface = std::make_shared<detail::SurfaceImpl>();
  surface->instance = m_impl;
  surface->window = window;
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&window)) {
    if (!std::holds_alternative<SdlWindowHandle>(m_impl->display)) {
      return std::unexpected(
          std::string("an SDL window needs an instance made with an SDL display"));
    }
    // SDL_WINDOW_OPENGL is required because the device's GL context draws into this window's
    // default framebuffer.
    if (sdl->window == nullptr || (SDL_GetWindowFlags(sdl->window) & SDL_WINDOW_OPENGL) == 0) {
      return std::unexpected(std::string("the window was not made for OpenGL"));
    }
  } else {
    const auto& x11_window = std::get<X11WindowHandle>(window);
    const auto* x11 = std::get_if<X11DisplayHandle>(&m_impl->display);
    if (x11 == nullptr || x11->display == nullptr) {
      return std::unexpected(
          std::string("a raw X11 window needs an instance made with its X11 display"));
    }
    auto display = detail::egl_display_for(x11->display);
    if (!display)
      return std::unexpected(display.error());
    // The mutex is held through both lookup and creation, so two calls for one X11 window cannot
    // both create an EGL surface.
    std::lock_guard lock(m_impl->mutex);
    // EGL allows only one window surface per native window, so every surface of one X11 window
    // shares a single EglWindowSurface through a weak entry. A live one is reused as it is,
    // without looking for a config again. For a window seen the first time, operator[] leaves an
    // empty entry, which the assignment below fills.
    if (auto shared = m_impl->egl_windows[x11_window.window].lock()) {
      surface->egl = std::move(shared);
      Surface result;
      result.m_impl = std::move(surface);
      return result;
    }
    auto config = config_for_window(*display, static_cast<Display*>(x11->display),
                                    static_cast<Window>(x11_window.window));
    if (!config)
      return std::unexpected(config.error());
    // Looked up once per process. This entry point takes a pointer to the X11 Window rather than
    // the Window value, hence the local native below.
    static const auto create = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    if (create == nullptr)
      return std::unexpected(std::string("EGL cannot make window surfaces"));
    Window native = static_cast<Window>(x11_window.window);
    const EGLSurface made = create(*display, *config, &native, nullptr);
    // The EGL error code goes into the message in hex; 80 bytes hold the fixed text and any 32-bit
    // code.
    if (made == EGL_NO_SURFACE) {
      char text[80];
      std::snprintf(text, sizeof text, "eglCreatePlatformWindowSurface (EGL error 0x%x)",
                    eglGetError());
      return std::unexpected(std::string(text));
    }
    surface->egl = std::make_shared<detail::EglWindowSurface>();
    surface->egl->display = *display;
    surface->egl->surface = made;
    // Only a weak reference is stored, so the EGL surface lives exactly as long as some
    // SurfaceImpl holds it.
    m_impl->egl_windows[x11_window.window] = surface->egl;
  }
  Surface result;
  result.m_impl = std::move(surface);
  return result;
}

// A test override wins before anything else, even over a null or foreign adapter. Otherwise an
// adapter of another instance gets empty lists and no usages. Keep the default lists in step with
// the ones configure checks against.
SurfaceCapabilities Surface::get_capabilities(const Adapter& adapter) const {
  if (m_impl->capabilities_override)
    return *m_impl->capabilities_override;
  if (!adapter || adapter.m_impl->instance != m_impl->instance)
    return {{}, {}, {}, 0};
  SurfaceCapabilities capabilities;
  capabilities.formats = {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm};
  capabilities.present_modes = {PresentMode::Fifo, PresentMode::FifoRelaxed,
                                PresentMode::Immediate};
  capabilities.alpha_modes = {CompositeAlphaMode::Opaque};
  capabilities.usages = TextureUsage::RenderAttachment;
  return capabilities;
}

void Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
  auto& impl = *m_impl;
  auto& d = *device.m_impl;
  // A rejected configuration leaves the previous one (and its texture) in place: the caller
  // hears of the error through the device, and frames keep coming at the old size.
  auto fail = [&](const std::string& why) {
    d.report(ErrorType::Validation, "surface configure: " + why);
  };
  if (impl.failing_configures > 0) {
    --impl.failing_configures;
    return fail(impl.failing_configure_message);
  }
  if (d.instance != impl.instance)
    return fail("the device comes from another instance");
  if (std::holds_alternative<X11WindowHandle>(impl.window) && impl.egl == nullptr)
    return fail("the surface has no window surface");
  // These are the same lists that get_capabilities reports, so a configuration built from them
  // passes; an override replaces them here too.
  SurfaceCapabilities capabilities;
  if (impl.capabilities_override) {
    capabilities = *impl.capabilities_override;
  } else {
    capabilities.formats = {TextureFormat::Bgra8Unorm, TextureFormat::Rgba8Unorm};
    capabilities.present_modes = {PresentMode::Fifo, PresentMode::FifoRelaxed,
                                  PresentMode::Immediate};
    capabilities.alpha_modes = {CompositeAlphaMode::Opaque};
  }
  // Auto modes are accepted without being in the list; interval_for maps them to 1 or 0.
  const bool auto_mode = config.present_mode == PresentMode::AutoVsync ||
                         config.present_mode == PresentMode::AutoNoVsync;
  if (std::ranges::find(capabilities.formats, config.format) == capabilities.formats.end())
    return fail("format " + to_string(config.format) + " is not offered");
  if (!auto_mode && std::ranges::find(capabilities.present_modes, config.present_mode) ==
                        capabilities.present_modes.end())
    return fail("present mode " + to_string(config.present_mode) + " is not offered");
  // Auto alpha is always accepted; any other alpha mode must be listed.
  if (config.alpha_mode != CompositeAlphaMode::Auto &&
      std::ranges::find(capabilities.alpha_modes, config.alpha_mode) ==
          capabilities.alpha_modes.end())
    return fail("alpha mode " + to_string(config.alpha_mode) + " is not offered");
  // Both sides must be in 1..max_texture_dimension_2d: 0×600 fails, and so does 8193×600 with a
  // limit of 8192.
  if (config.width == 0 || config.height == 0 || config.width > d.limits.max_texture_dimension_2d ||
      config.height > d.limits.max_texture_dimension_2d)
    return fail("size " + std::to_string(config.width) + "x" + std::to_string(config.height));
  // Usage must equal RenderAttachment exactly, so adding CopySrc to it also fails.
  if (config.usage != TextureUsage::RenderAttachment)
    return fail("usage must be RenderAttachment");

  // Reached only when every check passed: the configuration, the device and a new texture replace
  // the old ones together.
  impl.config = config;
  impl.device = device.m_impl;
  // The old texture no longer points back to this surface, so a frame still held from before
  // cannot reach it.
  if (impl.texture != nullptr)
    impl.texture->surface = nullptr;
  auto texture = std::make_shared<detail::TextureImpl>();
  texture->device = device.m_impl;
  texture->surface = m_impl.get();
  // Fields in order: label, size with one layer, one mip level, one sample, 2D, the configured
  // format and render-attachment usage.
  texture->descriptor = {
      "surface",     {config.width, config.height, 1}, 1, 1, TextureDimension::D2,
      config.format, TextureUsage::RenderAttachment};
  impl.texture = std::move(texture);
}

// Every call hands out the same configured texture with a status. The checks run in this order:
// not configured, queued test statuses, X11 without an EGL surface, minimised SDL window, size
// match.
SurfaceTexture Surface::get_current_texture() const {
  auto& impl = *m_impl;
  if (!impl.config || impl.texture == nullptr)
    return {{}, SurfaceStatus::Validation};
  auto with_texture = [&](SurfaceStatus status) {
    SurfaceTexture result;
    result.texture.m_impl = impl.texture;
    result.status = status;
    return result;
  };
  // Statuses queued by queue_surface_statuses are used first, one per call, oldest first; only
  // Good and Suboptimal carry the texture.
  if (!impl.queued_statuses.empty()) {
    const auto status = impl.queued_statuses.front();
    impl.queued_statuses.erase(impl.queued_statuses.begin());
    if (status == SurfaceStatus::Good || status == SurfaceStatus::Suboptimal)
      return with_texture(status);
    return {{}, status};
  }
  if (std::holds_alternative<X11WindowHandle>(impl.window) && impl.egl == nullptr)
    return {{}, SurfaceStatus::Lost};
  // Nothing of a minimised window is seen: the frame can be skipped.
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&impl.window);
      sdl != nullptr && (SDL_GetWindowFlags(sdl->window) & SDL_WINDOW_MINIMIZED) != 0) {
    return {{}, SurfaceStatus::Occluded};
  }
  // Suboptimal still carries the texture. With a configuration of 800×600 and a window grown to
  // 1024×768, the frame can still be drawn, and the caller learns that it should configure again.
  const auto [w, h] = impl.drawable_size();
  const bool matches = w == impl.config->width && h == impl.config->height;
  return with_texture(matches ? SurfaceStatus::Good : SurfaceStatus::Suboptimal);
}

// Does nothing before a successful configure. Otherwise it binds the device's context to this
// surface, captures the frame if asked, applies a changed swap interval and swaps, and presents
// counts each swap.
void Surface::present() const {
  auto& impl = *m_impl;
  if (!impl.config || impl.device == nullptr)
    return;
  auto& device = *impl.device;
  impl.make_current_on(*device.context);
  if (impl.capture) {
    // The captured area is the part of the configured size that lies inside the framebuffer:
    // 640×480 configured on an 800×600 framebuffer gives 640×480.
    const auto [fb_w, fb_h] = impl.drawable_size();
    const std::uint32_t w = std::min(impl.config->width, fb_w),
                        h = std::min(impl.config->height, fb_h);
    Image image{w, h, 4, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    // Reads the buffer currently being drawn into, the back buffer by default, because the frame
    // is read before the swap shows it.
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(static_cast<GLenum>(draw_buffer));
    std::vector<std::uint8_t> rows(image.bytes.size());
    // GL counts rows from the bottom, so the top h rows start at fb_h - h, which is 120 for 480
    // rows of a 600-row framebuffer. RGBA rows of w*4 bytes are always 4-byte aligned, so the
    // default pack alignment adds no padding.
    glReadPixels(0, static_cast<GLint>(fb_h - h), static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                 GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (std::uint32_t y = 0; y < h; ++y) { // GL's bottom row first → top row first
      std::copy_n(rows.data() + std::size_t{h - 1 - y} * w * 4, std::size_t{w} * 4,
                  image.bytes.data() + std::size_t{y} * w * 4);
    }
    impl.last_presented = std::move(image);
  }
  // The interval is set only when the wanted one changes, not on every frame.
  const int wanted = interval_for(impl.config->present_mode);
  if (wanted != impl.applied_interval) {
    int applied = wanted;
    if (const auto* sdl = std::get_if<SdlWindowHandle>(&impl.window)) {
      (void)sdl;
      // Adaptive sync is not everywhere; plain vsync stands in for it.
      if (SDL_GL_SetSwapInterval(wanted) != 0 && wanted == -1) {
        applied = 1;
        SDL_GL_SetSwapInterval(1);
      }
    } else {
      // EGL gets no adaptive mode: -1 is always applied as 1.
      if (wanted == -1)
        applied = 1;
      eglSwapInterval(device.context->egl_display, applied);
    }
    // applied_interval holds the wanted interval, so the comparison above stays false until the
    // mode changes. effective_interval holds what was actually set: 1 for a -1 that SDL refused,
    // and always for -1 on EGL. testing::swap_interval reports effective_interval. An SDL failure
    // for any interval other than -1 is not retried and is recorded as the wanted value.
    impl.applied_interval = wanted;
    impl.effective_interval = applied;
  }
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&impl.window)) {
    SDL_GL_SwapWindow(sdl->window);
  } else {
    eglSwapBuffers(impl.egl->display, impl.egl->surface);
  }
  // Counted after the swap; testing::present_count reads it.
  ++impl.presents;
}

} // namespace platform::gpu
