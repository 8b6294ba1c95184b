// Texture read-back through the copy path every user of the layer has.
#include <platform/gpu/readback.h>

#include <algorithm>
#include <cstring>

namespace platform::gpu {

// Copies one mip level and layer of a texture into a tightly packed Image, through a mappable
// buffer. Every failure comes back as text.
std::expected<Image, std::string> read_texture(const Device& device, const Queue& queue,
                                               const Texture& texture, std::uint32_t mip_level,
                                               std::uint32_t layer) {
  if (!texture)
    return std::unexpected(std::string("no texture"));
  const std::uint32_t texel = bytes_per_texel(texture.format());
  if (texel == 0)
    return std::unexpected(std::string("format cannot be read back"));
  // Each mip level halves the size but never goes below 1. For example, width 100 is 12 at mip 3
  // and 1 at mip 7.
  const std::uint32_t w = std::max(1u, texture.width() >> mip_level);
  const std::uint32_t h = std::max(1u, texture.height() >> mip_level);
  // Buffer rows are padded up to a multiple of 256 bytes. A 10-texel row of 4-byte texels is 40
  // bytes, padded to 256.
  const std::uint32_t pitch = (w * texel + 255) / 256 * 256;
  auto buffer = device.create_buffer(
      {"gpu-readback", std::uint64_t{pitch} * h, BufferUsage::MapRead | BufferUsage::CopyDst});
  // The scope collects validation errors raised while encoding and submitting the copy.
  device.push_error_scope(ErrorFilter::Validation);
  auto encoder = device.create_command_encoder({"gpu-readback"});
  encoder.copy_texture_to_buffer({&texture, mip_level, {0, 0, layer}}, buffer, {0, pitch, h},
                                 {w, h, 1});
  queue.submit(encoder.finish());
  if (auto error = device.pop_error_scope())
    return std::unexpected(error->message);
  auto bytes = buffer.read(0, std::uint64_t{pitch} * h);
  if (!bytes)
    return std::unexpected(bytes.error());
  Image image{w, h, texel, std::vector<std::uint8_t>(std::size_t{w} * h * texel)};
  // Rows are copied one at a time to drop the padding at the end of each row.
  for (std::uint32_t y = 0; y < h; ++y) {
    std::memcpy(image.bytes.data() + std::size_t{y} * w * texel,
                bytes->data() + std::size_t{y} * pitch, std::size_t{w} * texel);
  }
  const auto format = texture.format();
  if (format == TextureFormat::Bgra8Unorm || format == TextureFormat::Bgra8UnormSrgb) {
    // Bytes 0 and 2 of every texel are swapped, turning BGRA order into RGBA.
    for (std::size_t i = 0; i + 3 < image.bytes.size(); i += 4)
      std::swap(image.bytes[i], image.bytes[i + 2]);
  }
  return image;
}

} // namespace platform::gpu
