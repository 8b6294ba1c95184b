/*
 * Builds the small GPU objects the renderers share: a sampled RGBA8 image with its bind group, and
 * the bind group layouts such images and uniform blocks plug into.
 */
#include "gpu_util.h"

namespace tavok_3d::detail {

std::expected<SampledImage, std::string>
make_sampled_image(const gpu::Device& device, const gpu::Queue& queue, const std::string& label,
                   const std::string& bind_group_label, const gpu::BindGroupLayout& layout,
                   const gpu::Sampler& sampler, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> rgba) {
  // A zero width or height is rejected even when the byte count matches an empty span. The check
  // runs before any GPU object is made.
  if (rgba.size() != std::size_t{width} * height * 4 || width == 0 || height == 0)
    return std::unexpected(std::string("RGBA8 w*h*4 esperado"));
  SampledImage out;
  out.texture =
      device.create_texture({label,
                             {width, height, 1},
                             1,
                             1,
                             gpu::TextureDimension::D2,
                             gpu::TextureFormat::Rgba8Unorm,
                             gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding});
  // Rows are tightly packed at width·4 bytes, with `height` rows per image.
  queue.write_texture({&out.texture}, std::as_bytes(rgba), {0, width * 4, height},
                      {width, height, 1});
  out.view = out.texture.create_view();
  // The view and `sampler` go to bindings 0 and 1, matching `texture_sampler_layout`.
  out.bind_group =
      device.create_bind_group({bind_group_label, &layout, {{0, &out.view}, {1, &sampler}}});
  return out;
}

gpu::BindGroupLayout texture_sampler_layout(const gpu::Device& device, const std::string& label) {
  const auto frag = gpu::ShaderStage::Fragment;
  return device.create_bind_group_layout(
      {label,
       {gpu::BindGroupLayoutEntry{0, frag,
                                  gpu::TextureBindingLayout{gpu::TextureSampleType::Float,
                                                            gpu::TextureViewDimension::D2, false,
                                                            1u}},
        gpu::BindGroupLayoutEntry{1, frag, gpu::SamplerBindingLayout{}}}});
}

// The binding uses a default `BufferBindingLayout`, and `stages` picks which shader stages see it.
gpu::BindGroupLayout uniform_layout(const gpu::Device& device, const std::string& label,
                                    std::uint32_t stages) {
  return device.create_bind_group_layout(
      {label, {gpu::BindGroupLayoutEntry{0, stages, gpu::BufferBindingLayout{}}}});
}

} // namespace tavok_3d::detail
