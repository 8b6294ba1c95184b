#pragma once
// A fast 64-bit non-cryptographic streaming hash. With the fixed default seed equal
// input gives equal output in every run of the same build; maps seed it afresh.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace platform::vector {

inline constexpr std::uint64_t kFixedHashSeed = 0x243f6a8885a308d3ULL;

class Hasher {
public:
  explicit Hasher(std::uint64_t seed = kFixedHashSeed) : m_state(seed ^ 0x9e3779b97f4a7c15ULL) {}

  void write_u64(std::uint64_t v) {
    m_state = mix(m_state ^ v) * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL;
  }
  void write_u32(std::uint32_t v) { write_u64(v); }
  void write_u8(std::uint8_t v) { write_u64(v); }
  void write_bool(bool v) { write_u64(v ? 1 : 0); }
  void write_f32(float v) { write_u32(std::bit_cast<std::uint32_t>(v)); }
  void write_f64(double v) { write_u64(std::bit_cast<std::uint64_t>(v)); }
  // Bytes; the length is not fed (callers feed it where it matters). Long inputs go
  // through four independent lanes, 32 bytes a step.
  void write_bytes(const void* data, std::size_t n) {
    auto p = static_cast<const unsigned char*>(data);
    if (n >= 64) {
      std::uint64_t lane[4] = {m_state + kP1 + kP2, m_state + kP2, m_state, m_state - kP1};
      while (n >= 32) {
        for (int i = 0; i < 4; ++i) {
          std::uint64_t w;
          std::memcpy(&w, p + 8 * i, 8);
          lane[i] = std::rotl(lane[i] + w * kP2, 31) * kP1;
        }
        p += 32;
        n -= 32;
      }
      write_u64(std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) +
                std::rotl(lane[3], 18));
    }
    while (n >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      write_u64(w);
      p += 8;
      n -= 8;
    }
    if (n > 0) {
      std::uint64_t w = 0;
      std::memcpy(&w, p, n);
      write_u64(w ^ (std::uint64_t(n) << 56));
    }
  }
  // Length, then the bytes.
  void write_str(std::string_view s) {
    write_u64(s.size());
    write_bytes(s.data(), s.size());
  }
  [[nodiscard]] std::uint64_t finish() const { return mix(m_state ^ (m_state >> 29)); }

  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    return x;
  }

private:
  static constexpr std::uint64_t kP1 = 0x9e3779b185ebca87ULL;
  static constexpr std::uint64_t kP2 = 0xc2b2ae3d27d4eb4fULL;
  std::uint64_t m_state;
};

// A seed for a new map, different for every call (address and counter mixed).
[[nodiscard]] std::uint64_t fresh_seed();

} // namespace platform::vector
