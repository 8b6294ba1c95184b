// Several devices in one process, each with its own GL context: one device's objects are
// released only in its own context, and a device's work reaches its context whichever one
// (SDL's or a headless EGL one) was current before. GL names start at 1 in every context, so
// work sent to the wrong one lands on another device's objects of the same names.
#include <platform/gpu/gpu.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::gpu {
namespace {

struct Video {
  bool ready = false;
  Video() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~Video() {
    if (ready)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

struct Gpu {
  Device device;
  Queue queue;
  std::vector<Error> uncaptured;

  explicit Gpu(const DisplayHandle& display) {
    Instance instance({Backends::gl(), display});
    auto adapter = instance.request_adapter({});
    if (!adapter)
      return;
    auto made = adapter->request_device({"device"});
    if (!made)
      return;
    device = made->first;
    queue = made->second;
    device.set_uncaptured_error_callback([this](const Error& e) { uncaptured.push_back(e); });
  }
};

SDL_Window* open_window() {
  return SDL_CreateWindow("device", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

constexpr std::array<std::uint32_t, 4> kWritten = {11, 22, 33, 44};

// A buffer of `gpu` holding kWritten.
Buffer written_buffer(const Gpu& gpu) {
  auto buffer = gpu.device.create_buffer(
      {"written", sizeof kWritten, BufferUsage::MapRead | BufferUsage::CopyDst});
  gpu.queue.write_buffer(buffer, 0, std::as_bytes(std::span(kWritten)));
  return buffer;
}

::testing::AssertionResult holds_written(const Buffer& buffer) {
  auto read = buffer.read(0, sizeof kWritten);
  if (!read)
    return ::testing::AssertionFailure() << read.error();
  std::array<std::uint32_t, 4> values{};
  std::memcpy(values.data(), read->data(), sizeof values);
  if (values != kWritten)
    return ::testing::AssertionFailure()
           << "read " << values[0] << " " << values[1] << " " << values[2] << " " << values[3];
  return ::testing::AssertionSuccess();
}

// A device outlives its window (a cache still holds it) and is released after the window is
// gone, while another device's context is current or while its own was current when the
// window went (SDL then makes none current).
TEST(SeveralDevices, ObjectsOfADeviceWhoseWindowIsGoneLeaveAnotherDevicesObjects) {
  Video video;
  ASSERT_TRUE(video.ready) << SDL_GetError();
  for (const bool own_current : {true, false}) {
    SCOPED_TRACE(own_current ? "its own context current" : "another context current");
    SDL_Window* first_window = open_window();
    SDL_Window* second_window = open_window();
    ASSERT_TRUE(first_window != nullptr && second_window != nullptr) << SDL_GetError();
    {
      Gpu second(SdlWindowHandle{second_window});
      std::optional<Gpu> first(std::in_place, SdlWindowHandle{first_window});
      ASSERT_TRUE(first->device && second.device);
      // Made first in each context: the same GL names.
      auto second_buffer = written_buffer(second);
      auto first_buffer = first->device.create_buffer({"first", 16, BufferUsage::CopyDst});
      auto first_texture = first->device.create_texture({"first",
                                                         {4, 4, 1},
                                                         1,
                                                         1,
                                                         TextureDimension::D2,
                                                         TextureFormat::Rgba8Unorm,
                                                         TextureUsage::TextureBinding});
      if (!own_current) {
        EXPECT_TRUE(holds_written(second_buffer));
      }

      SDL_DestroyWindow(first_window);
      first_buffer = {};
      first_texture = {};
      first.reset();

      EXPECT_TRUE(holds_written(second_buffer));
      EXPECT_TRUE(second.uncaptured.empty()) << second.uncaptured.front().message;
    }
    SDL_DestroyWindow(second_window);
  }
}

// SDL remembers the context it made current last and skips making it current again, though a
// headless device's context was made current since.
TEST(SeveralDevices, AWindowDeviceReachesItsContextAfterAHeadlessDevicesWork) {
  Video video;
  ASSERT_TRUE(video.ready) << SDL_GetError();
  SDL_Window* window = open_window();
  ASSERT_TRUE(window != nullptr) << SDL_GetError();
  {
    Gpu windowed(SdlWindowHandle{window});
    ASSERT_TRUE(windowed.device);
    auto buffer = written_buffer(windowed);
    Gpu headless{DisplayHandle{}};
    ASSERT_TRUE(headless.device);
    auto other = headless.device.create_buffer(
        {"other", sizeof kWritten, BufferUsage::MapRead | BufferUsage::CopyDst});
    EXPECT_TRUE(holds_written(buffer));
    EXPECT_TRUE(windowed.uncaptured.empty()) << windowed.uncaptured.front().message;
  }
  SDL_DestroyWindow(window);
}

} // namespace
} // namespace platform::gpu
