// Proves the GPU stack of the machine: an SDL window with an OpenGL 4.5 core context
// (offscreen when there is no display), a clear and a compute shader, read back.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  GlContext() {
    // Applies only when neither an X11 nor a Wayland display is set; the final 0 keeps a video
    // driver already chosen in the environment.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      return;
    // These attributes apply to contexts made after they are set, so they must come before the
    // window and context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    // Both window and context stay null when creation fails; the test then prints SDL_GetError.
    window = SDL_CreateWindow("smoke", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr)
      context = SDL_GL_CreateContext(window);
  }
  // The context is deleted before its window, and SDL_Quit runs even when SDL_Init failed.
  ~GlContext() {
    if (context != nullptr)
      SDL_GL_DeleteContext(context);
    if (window != nullptr)
      SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

TEST(GlSmoke, ClearAndComputeShaderReadBack) {
  GlContext gl;
  ASSERT_NE(gl.context, nullptr) << SDL_GetError();
  // epoxy reports the version as major times ten plus minor, so 45 is 4.5.
  ASSERT_GE(epoxy_gl_version(), 45);

  GLuint fbo = 0, tex = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &tex);
  glTextureStorage2D(tex, 1, GL_RGBA8, 8, 8);
  glCreateFramebuffers(1, &fbo);
  glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, tex, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, 8, 8);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::array<unsigned char, 4> px{};
  glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  EXPECT_EQ(px[0], 255);
  // 0.5 in an 8-bit channel is 127.5, which a driver may round either way.
  EXPECT_NEAR(px[1], 128, 1);
  EXPECT_EQ(px[2], 0);

  const char* src = R"(#version 450
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer Data { uint v[]; };
void main() { v[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; })";
  GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  ASSERT_TRUE(ok);
  GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glLinkProgram(program);
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  ASSERT_TRUE(ok);

  GLuint buffer = 0;
  glCreateBuffers(1, &buffer);
  glNamedBufferStorage(buffer, 128 * sizeof(GLuint), nullptr, GL_DYNAMIC_STORAGE_BIT);
  glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
  glUseProgram(program);
  // Two groups of 64 invocations cover all 128 elements of the buffer.
  glDispatchCompute(2, 1, 1);
  // Makes the shader's writes visible to the buffer read that follows.
  glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
  std::array<GLuint, 128> out{};
  glGetNamedBufferSubData(buffer, 0, sizeof(out), out.data());
  for (GLuint i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], i * 3 + 1) << i;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
