// Velmorin's entry point. Until the application runtime lands it opens the window the
// simulator will live in and keeps it drawn until it is closed.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool has_display() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0') ||
         (driver != nullptr && *driver != '\0');
}

}  // namespace

int main() {
  if (!has_display()) {
    std::puts("velmorin: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
              "start it from a graphical session");
    return 3;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("velmorin: cannot open the display: %s\n", SDL_GetError());
    return 3;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_Window* window = SDL_CreateWindow(
      "velmorin \xc2\xb7 campo medio (tavok)", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
      1120, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::printf("velmorin: cannot create the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 3;
  }
  bool running = true;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) running = false;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.07f, 0.08f, 0.10f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    SDL_Delay(16);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
