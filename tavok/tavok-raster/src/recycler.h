#pragma once
// What one flush of the GPU batch hands to the next: vertex buffers, the multisampled and
// resolve targets, and the CPU byte lists. A frame of the world map fills tens of megabytes;
// making them anew every frame spent most of the frame zeroing fresh memory and left the heap
// fragmented.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/gpu/gpu.h"

namespace tavok_raster::gpu::detail {

namespace g = platform::gpu;

class Recycler {
public:
  // A vertex buffer of at least `size` bytes (at most `cap` are asked for).
  g::Buffer buffer(const g::Device& device, const g::Queue& queue, const char* label,
                   std::uint64_t size, std::uint64_t cap);
  // A render target of this shape; its contents are unspecified (passes clear it).
  g::Texture texture(const g::Device& device, const g::Queue& queue,
                     const g::TextureDescriptor& descriptor);
  // Forgets what the last few submits did not use.
  void trim(const g::Queue& queue);

  // Byte lists for a new batch, empty with the capacity an earlier batch grew; `list` tells
  // the batch's lists apart (triangles grow far larger than lines).
  static constexpr std::size_t kLists = 5;
  std::vector<std::byte> take_bytes(std::size_t list);
  void give_bytes(std::size_t list, std::vector<std::byte> bytes);

private:
  struct Buffer {
    g::Buffer buffer;
    std::uint64_t capacity = 0;
    std::uint64_t used_at = 0; // the queue's submissions when handed out
  };
  struct Texture {
    g::Texture texture;
    g::TextureDescriptor descriptor;
    std::uint64_t used_at = 0;
  };
  std::mutex m_mutex;
  std::vector<Buffer> m_buffers;
  std::vector<Texture> m_textures;
  std::array<std::vector<std::vector<std::byte>>, kLists> m_bytes;
};

} // namespace tavok_raster::gpu::detail
