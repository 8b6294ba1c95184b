#include "recycler.h"

#include <algorithm>
#include <utility>

namespace tavok_raster::gpu::detail {
namespace {

// Submits a resource may sit unused before it is let go.
constexpr std::uint64_t kIdleSubmits = 8;
// Byte lists of each kind kept for later batches (a frame makes one batch, a few at most).
constexpr std::size_t kSpareLists = 4;

bool same_shape(const g::TextureDescriptor& a, const g::TextureDescriptor& b) {
  return a.size.width == b.size.width && a.size.height == b.size.height &&
         a.size.depth_or_array_layers == b.size.depth_or_array_layers &&
         a.mip_level_count == b.mip_level_count && a.sample_count == b.sample_count &&
         a.dimension == b.dimension && a.format == b.format && a.usage == b.usage;
}

// Grown in steps of an eighth of the next power of two, so a size that creeps up frame by
// frame does not make a new buffer every frame.
std::uint64_t rounded_capacity(std::uint64_t size, std::uint64_t cap) {
  std::uint64_t p = 4096;
  while (p < size)
    p *= 2;
  const std::uint64_t step = std::max<std::uint64_t>(p / 8, 4096);
  return std::min(cap, std::max(size, (size + step - 1) / step * step));
}

} // namespace

g::Buffer Recycler::buffer(const g::Device& device, const g::Queue& queue, const char* label,
                           std::uint64_t size, std::uint64_t cap) {
  const std::uint64_t now = queue.submissions();
  std::lock_guard lock(m_mutex);
  Buffer* best = nullptr;
  for (auto& b : m_buffers)
    if (b.used_at < now && b.capacity >= size && (best == nullptr || b.capacity < best->capacity))
      best = &b;
  if (best == nullptr) {
    const std::uint64_t capacity = rounded_capacity(size, std::max(cap, size));
    m_buffers.push_back(
        {device.create_buffer({label, capacity, g::BufferUsage::Vertex | g::BufferUsage::CopyDst}),
         capacity, now});
    return m_buffers.back().buffer;
  }
  best->used_at = now;
  return best->buffer;
}

g::Texture Recycler::texture(const g::Device& device, const g::Queue& queue,
                             const g::TextureDescriptor& descriptor) {
  const std::uint64_t now = queue.submissions();
  std::lock_guard lock(m_mutex);
  for (auto& t : m_textures)
    if (t.used_at < now && same_shape(t.descriptor, descriptor)) {
      t.used_at = now;
      return t.texture;
    }
  m_textures.push_back({device.create_texture(descriptor), descriptor, now});
  return m_textures.back().texture;
}

void Recycler::trim(const g::Queue& queue) {
  const std::uint64_t now = queue.submissions();
  std::lock_guard lock(m_mutex);
  const auto idle = [now](const auto& r) { return r.used_at + kIdleSubmits < now; };
  std::erase_if(m_buffers, idle);
  std::erase_if(m_textures, idle);
}

std::vector<std::byte> Recycler::take_bytes(std::size_t list) {
  std::lock_guard lock(m_mutex);
  auto& spare = m_bytes.at(list);
  if (spare.empty())
    return {};
  auto bytes = std::move(spare.back());
  spare.pop_back();
  return bytes;
}

void Recycler::give_bytes(std::size_t list, std::vector<std::byte> bytes) {
  if (bytes.capacity() == 0)
    return;
  bytes.clear();
  std::lock_guard lock(m_mutex);
  if (auto& spare = m_bytes.at(list); spare.size() < kSpareLists)
    spare.push_back(std::move(bytes));
}

} // namespace tavok_raster::gpu::detail
