// OpenGL 4.5 core contexts from SDL or EGL, and which one is current on this thread.
#include "internal.h"

#include <platform/gpu/driver.h>

#include <SDL.h>
#include <dlfcn.h>

#include <map>
#include <mutex>

namespace platform::gpu::detail {
namespace {

// What this thread has current, so that switching costs nothing when it is already so.
struct Current {
  const GlContext* context = nullptr;
  const void* drawable = nullptr;
};
thread_local Current t_current;

std::mutex g_display_mutex;

// SDL skips a switch to the window and context it last made current on this thread, though a
// context of ours may have been made current since without it (an EGL one, or a switch that
// failed): its note is cleared first so that the switch is made.
int sdl_make_current(SDL_Window* window, SDL_GLContext context) {
  if (SDL_GL_GetCurrentContext() == context && SDL_GL_GetCurrentWindow() == window)
    SDL_GL_MakeCurrent(nullptr, nullptr);
  return SDL_GL_MakeCurrent(window, context);
}

// The name under which a context tags the window it was made on: a window made later at the
// same address with the same id (SDL counts ids anew after a restart) lacks the tag.
struct WindowTag {
  char name[40];
  explicit WindowTag(const GlContext* context) {
    std::snprintf(name, sizeof name, "platform-gpu-%p", static_cast<const void*>(context));
  }
};

// Fetched through eglGetProcAddress: epoxy's own entry point wants a display before one exists.
PFNEGLGETPLATFORMDISPLAYEXTPROC get_platform_display() {
  static const auto fn = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  return fn;
}

std::string egl_error_text(const char* what) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s (EGL error 0x%x)", what, eglGetError());
  return buffer;
}

void set_sdl_attributes(bool robust) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, robust
                                                             ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT
                                                             : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

void reset_sdl_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

std::expected<std::unique_ptr<GlContext>, std::string> create_sdl_context(SDL_Window* window) {
  if (window == nullptr)
    return std::unexpected(std::string("no SDL window"));
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
    return std::unexpected(std::string("the window was not made for OpenGL"));
  }
  auto context = std::make_unique<GlContext>();
  context->kind = GlContext::Kind::Sdl;
  context->sdl_window = window;
  context->sdl_window_id = SDL_GetWindowID(window);
  // A robust context lets a GPU reset be noticed; fall back to a plain one where refused.
  for (bool robust : {true, false}) {
    set_sdl_attributes(robust);
    SDL_GLContext made = SDL_GL_CreateContext(window);
    if (made != nullptr) {
      context->sdl_context = made;
      SDL_SetWindowData(window, WindowTag(context.get()).name, context.get());
      context->sdl_on_egl = eglGetCurrentContext() == static_cast<EGLContext>(made);
      context->robust = robust;
      t_current = {context.get(), window};
      reset_sdl_attributes();
      return context;
    }
  }
  reset_sdl_attributes();
  return std::unexpected(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
}

std::expected<std::unique_ptr<GlContext>, std::string> create_egl_context(void* x11_display) {
  auto display = egl_display_for(x11_display);
  if (!display)
    return std::unexpected(display.error());
  auto context = std::make_unique<GlContext>();
  context->kind = GlContext::Kind::Egl;
  context->egl_display = *display;
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    return std::unexpected(egl_error_text("eglBindAPI"));
  }
  for (bool robust : {true, false}) {
    std::vector<EGLint> attributes = {
        EGL_CONTEXT_MAJOR_VERSION,       4,
        EGL_CONTEXT_MINOR_VERSION,       5,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    if (robust) {
      attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_ROBUST_ACCESS, EGL_TRUE,
                                           EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY,
                                           EGL_LOSE_CONTEXT_ON_RESET});
    }
    attributes.push_back(EGL_NONE);
    // No config: the context then fits every surface the display can make.
    EGLContext made =
        eglCreateContext(*display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes.data());
    if (made != EGL_NO_CONTEXT) {
      context->egl_context = made;
      context->robust = robust;
      if (eglMakeCurrent(*display, EGL_NO_SURFACE, EGL_NO_SURFACE, made) != EGL_TRUE) {
        return std::unexpected(egl_error_text("eglMakeCurrent"));
      }
      t_current = {context.get(), nullptr};
      return context;
    }
  }
  return std::unexpected(egl_error_text("eglCreateContext (OpenGL 4.5 core)"));
}

// Mesa unloads its driver when the last display that used it closes, with blocks it keeps for
// the life of the process still held (a leak checker then reports them from a module it can
// no longer name), and a process that opens a display again loads and compiles it anew.
// Pinned once a context has loaded it, it stays.
void keep_driver_loaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const auto library = driver_library())
      (void)dlopen(library->c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  });
}

} // namespace

std::expected<EGLDisplay, std::string> egl_display_for(void* x11_display) {
  std::lock_guard lock(g_display_mutex);
  static std::map<void*, EGLDisplay> displays;
  if (auto found = displays.find(x11_display); found != displays.end())
    return found->second;
  auto get = get_platform_display();
  if (get == nullptr)
    return std::unexpected(std::string("EGL has no eglGetPlatformDisplayEXT"));
  EGLDisplay display = x11_display != nullptr
                           ? get(EGL_PLATFORM_X11_KHR, x11_display, nullptr)
                           : get(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY)
    return std::unexpected(egl_error_text("eglGetPlatformDisplay"));
  EGLint major = 0, minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
    return std::unexpected(egl_error_text("eglInitialize"));
  }
  displays.emplace(x11_display, display);
  return display;
}

std::expected<std::unique_ptr<GlContext>, std::string>
create_context(const DisplayHandle& display) {
  std::expected<std::unique_ptr<GlContext>, std::string> made = std::unexpected(std::string());
  if (const auto* sdl = std::get_if<SdlWindowHandle>(&display)) {
    made = create_sdl_context(sdl->window);
  } else if (const auto* x11 = std::get_if<X11DisplayHandle>(&display)) {
    made = create_egl_context(x11->display);
  } else {
    made = create_egl_context(nullptr);
  }
  if (!made)
    return made;
  if (epoxy_gl_version() < 45 || epoxy_is_desktop_gl() == 0) {
    return std::unexpected(std::string("OpenGL 4.5 core is not available"));
  }
  keep_driver_loaded();
  return made;
}

std::expected<std::unique_ptr<GlContext>, std::string> create_shared_context(GlContext& main) {
  main.make_current();
  std::expected<std::unique_ptr<GlContext>, std::string> made = std::unexpected(std::string());
  if (main.kind == GlContext::Kind::Sdl) {
    // SDL shares with whatever is current on this thread, and makes the new context current.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    made = create_sdl_context(main.sdl_window);
    reset_sdl_attributes();
  } else {
    EGLDisplay display = main.egl_display;
    auto context = std::make_unique<GlContext>();
    context->egl_display = display;
    std::vector<EGLint> attributes = {EGL_CONTEXT_MAJOR_VERSION,       4,
                                      EGL_CONTEXT_MINOR_VERSION,       5,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    if (main.robust) {
      // Sharing needs the same reset strategy on both contexts.
      attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_ROBUST_ACCESS, EGL_TRUE,
                                           EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY,
                                           EGL_LOSE_CONTEXT_ON_RESET});
    }
    attributes.push_back(EGL_NONE);
    eglBindAPI(EGL_OPENGL_API);
    context->egl_context =
        eglCreateContext(display, EGL_NO_CONFIG_KHR, main.egl_context, attributes.data());
    context->robust = main.robust;
    if (context->egl_context == EGL_NO_CONTEXT)
      made = std::unexpected(egl_error_text("eglCreateContext (shared)"));
    else
      made = std::move(context);
  }
  t_current = {};
  main.make_current();
  return made;
}

// Whether this thread has a current GL context, by either window-system interface.
bool context_is_current() {
  using GetCurrent = void* (*)();
  static const auto glx = reinterpret_cast<GetCurrent>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
  return eglGetCurrentContext() != EGL_NO_CONTEXT || (glx != nullptr && glx() != nullptr);
}

bool GlContext::make_current_on_worker() {
  if (kind == Kind::Sdl) {
    // Where SDL's driver sits on EGL, a new thread's bound API is OpenGL ES: the loader's
    // lookups on this thread would find no current desktop context.
    eglBindAPI(EGL_OPENGL_API);
    const auto context = static_cast<SDL_GLContext>(sdl_context);
    // Some of SDL's drivers take a missing window as "make nothing current" and report success.
    const bool windowless = SDL_GL_MakeCurrent(nullptr, context) == 0 && context_is_current();
    // Taking the window's EGL surface here would fail while the device's thread has it, or
    // keep that thread from making its context current on the window again.
    if (!windowless && (sdl_on_egl || SDL_GL_MakeCurrent(sdl_window, context) != 0))
      return false;
  } else {
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context) != EGL_TRUE)
      return false;
  }
  t_current = {this, nullptr};
  return true;
}

void GlContext::release_from_worker() {
  if (kind == Kind::Sdl) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    // SDL keeps a thread's current context and error text in storage it frees by itself only
    // for threads it started.
    SDL_TLSCleanup();
  } else {
    eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
  }
  t_current = {};
}

void apply_context_defaults() {
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  glEnable(GL_FRAMEBUFFER_SRGB);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void forget_drawable(const void* drawable) {
  if (t_current.drawable == drawable)
    t_current = {};
}

EglWindowSurface::~EglWindowSurface() {
  if (surface == EGL_NO_SURFACE)
    return;
  if (eglGetCurrentSurface(EGL_DRAW) == surface) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
  }
  forget_drawable(surface);
  eglDestroySurface(display, surface);
}

GlContext::~GlContext() {
  if (t_current.context == this)
    t_current = {};
  if (kind == Kind::Sdl && sdl_context != nullptr) {
    // Without its window the handle is not ours to delete any more (see sdl_window_alive); the
    // context goes with SDL's GL library, or stays while other windows keep that loaded.
    if (!sdl_window_alive())
      return;
    SDL_SetWindowData(sdl_window, WindowTag(this).name, nullptr);
    // SDL releases whatever is current when it takes this context for the current one.
    if (SDL_GL_GetCurrentContext() == sdl_context)
      t_current = {};
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdl_context));
  } else if (egl_context != EGL_NO_CONTEXT) {
    if (eglGetCurrentContext() == egl_context) {
      eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      t_current = {};
    }
    eglDestroyContext(egl_display, egl_context);
  }
}

bool GlContext::make_current() {
  // SDL makes nothing current when the window it had current is destroyed.
  if (t_current.context == this && (kind != Kind::Sdl || SDL_GL_GetCurrentContext() == sdl_context))
    return true;
  bool made = false;
  if (kind == Kind::Sdl) {
    // What was current stays so.
    if (!sdl_window_alive())
      return false;
    made = sdl_make_current(sdl_window, static_cast<SDL_GLContext>(sdl_context)) == 0;
  } else {
    eglBindAPI(EGL_OPENGL_API);
    made = eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context) == EGL_TRUE;
  }
  // After a failed switch, what is current is not known: the next one is made in full.
  t_current = made ? Current{this, kind == Kind::Sdl ? sdl_window : nullptr} : Current{};
  return made;
}

bool GlContext::sdl_window_alive() const {
  // A destroyed window's pointer may not be handed to SDL: it is looked up by id first.
  SDL_Window* window = SDL_GetWindowFromID(sdl_window_id);
  return window != nullptr && window == sdl_window &&
         SDL_GetWindowData(window, WindowTag(this).name) == this;
}

void GlContext::make_current_on(SDL_Window* window) {
  if (t_current.context == this && t_current.drawable == window)
    return;
  const bool made = sdl_make_current(window, static_cast<SDL_GLContext>(sdl_context)) == 0;
  t_current = made ? Current{this, window} : Current{};
}

void GlContext::make_current_on(EGLSurface surface) {
  if (t_current.context == this && t_current.drawable == surface)
    return;
  eglBindAPI(EGL_OPENGL_API);
  const bool made = eglMakeCurrent(egl_display, surface, surface, egl_context) == EGL_TRUE;
  t_current = made ? Current{this, surface} : Current{};
}

} // namespace platform::gpu::detail
