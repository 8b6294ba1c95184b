/*
 * Gives each Blob a process-wide id from an atomic counter and builds images and random seeds on
 * it; fresh_seed mixes a call counter, the steady clock and a stack address.
 */
#include <atomic>
#include <chrono>

#include "platform/vector/brush.h"
#include "platform/vector/hash.h"

namespace platform::vector {
namespace {
// Ids start at 1; each fetch_add returns a distinct value, so relaxed order suffices.
std::atomic<std::uint64_t> g_next_blob_id{1};
std::atomic<std::uint64_t> g_seed_counter{0};
} // namespace

Blob::Blob(std::vector<std::uint8_t> bytes) {
  // The vector moves into a shared owner before data() is read, so m_data stays valid while
  // m_owner lives.
  auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  m_data = owned->data();
  m_size = owned->size();
  m_owner = std::move(owned);
  m_id = g_next_blob_id.fetch_add(1, std::memory_order_relaxed);
}

Blob::Blob(const std::uint8_t* data, std::size_t size, std::shared_ptr<const void> owner)
    : m_owner(std::move(owner)), m_data(data), m_size(size),
      m_id(g_next_blob_id.fetch_add(1, std::memory_order_relaxed)) {}

Image Image::rgba8(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
  Image img;
  img.data = Blob(std::move(pixels));
  img.width = width;
  img.height = height;
  return img;
}

std::uint64_t fresh_seed() {
  auto n = g_seed_counter.fetch_add(1, std::memory_order_relaxed);
  auto t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter n makes two calls in one clock tick still differ.
  return Hasher::mix(t ^ (n * 0x9e3779b97f4a7c15ULL) ^ reinterpret_cast<std::uintptr_t>(&n));
}

} // namespace platform::vector
