// Small pieces shared by the scene-kit renderers.
#pragma once

#include <platform/gpu/blit.h>
#include <platform/gpu/gpu.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <cstddef>
#include <cstring>
#include <expected>
#include <string>

namespace tavok_3d::detail {

namespace gpu = platform::gpu;

// The device's queue. Writes through it land at the next submit, before its commands.
inline gpu::Queue queue_of(const gpu::Device& device) {
  gpu::Queue q;
  q.m_device = device.m_impl;
  return q;
}

template <std::size_t N>
void put_f32(std::array<std::byte, N>& block, std::size_t offset, std::initializer_list<float> v) {
  std::size_t o = offset;
  for (float f : v) {
    std::memcpy(block.data() + o, &f, 4);
    o += 4;
  }
}

template <std::size_t N>
void put_mat(std::array<std::byte, N>& block, std::size_t offset, const glm::mat4& m) {
  std::memcpy(block.data() + offset, &m[0][0], 64);
}

// An RGBA8 texture (copy destination, sampled) filled from tightly packed rows, with the
// bind group that exposes it and `sampler` at bindings 0 and 1. Fails with
// "RGBA8 w*h*4 esperado" when the byte count does not match, creating nothing.
struct SampledImage {
  gpu::Texture texture;
  gpu::TextureView view;
  gpu::BindGroup bind_group;
};
std::expected<SampledImage, std::string>
make_sampled_image(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
                   const std::string& bind_group_label, const gpu::BindGroupLayout& layout,
                   const gpu::Sampler& sampler, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba);

// A texture (binding 0) and a filtering sampler (binding 1), both for the fragment stage.
gpu::BindGroupLayout texture_sampler_layout(const gpu::Device& device, const std::string& label);

// One uniform buffer at binding 0, seen by the `stages` (gpu::ShaderStage bits).
gpu::BindGroupLayout uniform_layout(const gpu::Device& device, const std::string& label,
                                    std::uint32_t stages);

} // namespace tavok_3d::detail
