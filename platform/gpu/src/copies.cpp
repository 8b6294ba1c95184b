// The command encoder's copies and the queue: buffered writes applied at submit, before the
// submitted commands run, as WebGPU orders them.
#include "internal.h"

#include <algorithm>

namespace platform::gpu {
namespace {

using detail::DeviceImpl;

// The 1D and 2D targets get their own calls; any other target goes through the 3D call, with `o.z`
// and `depth_or_array_layers` selecting the slices or layers.
void sub_image(const detail::TextureImpl& t, std::uint32_t mip, const Origin3d& o,
               const Extent3d& e, GLenum format, GLenum type, const void* pixels) {
  const auto level = static_cast<GLint>(mip);
  switch (t.target) {
  case GL_TEXTURE_1D:
    glTextureSubImage1D(t.id, level, static_cast<GLint>(o.x), static_cast<GLsizei>(e.width), format,
                        type, pixels);
    break;
  case GL_TEXTURE_2D:
    glTextureSubImage2D(t.id, level, static_cast<GLint>(o.x), static_cast<GLint>(o.y),
                        static_cast<GLsizei>(e.width), static_cast<GLsizei>(e.height), format, type,
                        pixels);
    break;
  default:
    glTextureSubImage3D(t.id, level, static_cast<GLint>(o.x), static_cast<GLint>(o.y),
                        static_cast<GLint>(o.z), static_cast<GLsizei>(e.width),
                        static_cast<GLsizei>(e.height),
                        static_cast<GLsizei>(e.depth_or_array_layers), format, type, pixels);
    break;
  }
}

// Size in bytes a linear image of `size` occupies with this layout, or an error text.
std::expected<std::uint64_t, std::string> linear_extent(const TexelCopyBufferLayout& layout,
                                                        const Extent3d& size,
                                                        std::uint32_t texel_bytes) {
  // The last row counts only its texel bytes, not a whole pitch. For example, with width 10,
  // 4-byte texels, `bytes_per_row` 256, height 4, 2 layers, no `rows_per_image` and offset 0: row
  // = 40, rows = 4, and the result is 256 × (4 × 1 + 3) + 40 = 1832.
  const std::uint64_t row = std::uint64_t{size.width} * texel_bytes;
  const std::uint64_t pitch = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
  if (pitch < row)
    return std::unexpected(std::string("bytes_per_row smaller than a row"));
  // A single row needs no pitch; here `pitch` defaults to the row's own byte size.
  if (!layout.bytes_per_row && (size.height > 1 || size.depth_or_array_layers > 1))
    return std::unexpected(std::string("bytes_per_row is needed for more than one row"));
  const std::uint64_t rows = layout.rows_per_image.value_or(size.height);
  if (rows < size.height)
    return std::unexpected(std::string("rows_per_image smaller than the height"));
  // An empty copy touches no bytes, so only the offset has to fit; this also keeps the `- 1` terms
  // below from wrapping.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0)
    return layout.offset;
  return layout.offset + pitch * (rows * (size.depth_or_array_layers - 1) + (size.height - 1)) +
         row;
}

// Whether the copy region lies inside the mip level of the texture.
bool region_fits(const detail::TextureImpl& t, std::uint32_t mip, const Origin3d& o,
                 const Extent3d& e) {
  // Each mip level halves width and height, clamped at 1. Depth halves only for 3D textures, and
  // array layers keep their count. For example, width 100 at mip 3 gives 100 >> 3 = 12. The sums
  // are widened to 64 bits, so origin plus extent cannot wrap.
  const auto& d = t.descriptor;
  if (mip >= d.mip_level_count)
    return false;
  const std::uint64_t w = std::max(1u, d.size.width >> mip);
  const std::uint64_t h =
      d.dimension == TextureDimension::D1 ? 1 : std::max(1u, d.size.height >> mip);
  const std::uint64_t z = d.dimension == TextureDimension::D3
                              ? std::max(1u, d.size.depth_or_array_layers >> mip)
                              : d.size.depth_or_array_layers;
  return o.x + std::uint64_t{e.width} <= w && o.y + std::uint64_t{e.height} <= h &&
         o.z + std::uint64_t{e.depth_or_array_layers} <= z;
}

// GL takes the row length in texels, so the byte pitch is divided by the texel size: 256 bytes of
// 4-byte texels gives 64. A texel size of 0 passes 0, which GL reads as tightly packed.
void set_pixel_store(GLenum row_length, GLenum image_height, const TexelCopyBufferLayout& layout,
                     const Extent3d& size, std::uint32_t texel_bytes) {
  const std::uint32_t pitch = layout.bytes_per_row.value_or(size.width * texel_bytes);
  glPixelStorei(row_length, texel_bytes > 0 ? static_cast<GLint>(pitch / texel_bytes) : 0);
  glPixelStorei(image_height, static_cast<GLint>(layout.rows_per_image.value_or(size.height)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Encoder

CommandEncoder Device::create_command_encoder(const CommandEncoderDescriptor& descriptor) const {
  CommandEncoder encoder;
  // Each encoder gets its own list; the resulting command buffer shares it, and submit later runs
  // it.
  encoder.m_list = std::make_shared<detail::CommandList>();
  encoder.m_list->device = m_impl;
  encoder.m_list->label = descriptor.label;
  return encoder;
}

namespace {
// Encoding is allowed only while no pass is open and `finish()` has not been called; anything else
// is reported once here.
bool encoder_open(detail::CommandList& list, const char* what) {
  if (!list.pass_open && !list.finished)
    return true;
  list.device->report(ErrorType::Validation, std::string(what) + ": the encoder is not open");
  return false;
}
} // namespace

void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                           const Buffer& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_buffer_to_buffer"))
    return;
  auto src = source.m_impl, dst = destination.m_impl;
  if (!src || !dst || !detail::check_owner(device, src->device.get(), "buffer") ||
      !detail::check_owner(device, dst->device.get(), "buffer"))
    return;
  // Sizes must be multiples of 4; a zero size passes validation, and the recorded command then
  // makes no GL call.
  if ((src->descriptor.usage & BufferUsage::CopySrc) == 0 ||
      (dst->descriptor.usage & BufferUsage::CopyDst) == 0 ||
      source_offset + size > src->descriptor.size ||
      destination_offset + size > dst->descriptor.size || size % 4 != 0) {
    device.report(ErrorType::Validation, "copy_buffer_to_buffer: usage, range or alignment");
    return;
  }
  // Captured by value, so the command holds its own references to both buffers until submit clears
  // it.
  m_list->commands.push_back([=](DeviceImpl&) {
    if (size > 0)
      glCopyNamedBufferSubData(src->id, dst->id, static_cast<GLintptr>(source_offset),
                               static_cast<GLintptr>(destination_offset),
                               static_cast<GLsizeiptr>(size));
  });
}

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTextureInfo& source,
                                            const Buffer& destination,
                                            const TexelCopyBufferLayout& layout,
                                            const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_texture_to_buffer"))
    return;
  if (source.texture == nullptr || !*source.texture || !destination)
    return;
  auto tex = source.texture->m_impl;
  auto dst = destination.m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture") ||
      !detail::check_owner(device, dst->device.get(), "buffer"))
    return;
  const auto f = detail::gl_format(tex->descriptor.format);
  auto extent = linear_extent(layout, size, f.bytes);
  std::string problem;
  // The checks run in order and only the first failing one is reported, so the usage checks come
  // before the layout and region checks, which would otherwise give less useful texts.
  if (tex->id == 0)
    problem = "the texture cannot be read";
  else if ((tex->descriptor.usage & TextureUsage::CopySrc) == 0)
    problem = "texture lacks CopySrc";
  else if ((dst->descriptor.usage & BufferUsage::CopyDst) == 0)
    problem = "buffer lacks CopyDst";
  else if (tex->descriptor.sample_count != 1 || f.bytes == 0)
    problem = "format or sample count cannot be copied";
  else if (layout.bytes_per_row && *layout.bytes_per_row % 256 != 0)
    problem = "bytes_per_row must be a multiple of 256";
  else if (!extent)
    problem = extent.error();
  else if (*extent > dst->descriptor.size)
    problem = "the copy does not fit the buffer";
  else if (!region_fits(*tex, source.mip_level, source.origin, size))
    problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation, "copy_texture_to_buffer: " + problem);
    return;
  }
  const auto mip = source.mip_level;
  const auto origin = source.origin;
  m_list->commands.push_back([=](DeviceImpl&) {
    // With a pack buffer bound, the pointer argument is read as a byte offset into that buffer,
    // and the size passed is the room left after that offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, dst->id);
    set_pixel_store(GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, layout, size, f.bytes);
    glGetTextureSubImage(tex->id, static_cast<GLint>(mip), static_cast<GLint>(origin.x),
                         static_cast<GLint>(origin.y), static_cast<GLint>(origin.z),
                         static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                         static_cast<GLsizei>(size.depth_or_array_layers), f.external, f.type,
                         static_cast<GLsizei>(dst->descriptor.size - layout.offset),
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(layout.offset)));
    // The pack state is reset so that later readbacks by other code are tightly packed and go to
    // client memory.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  });
}

void CommandEncoder::copy_buffer_to_texture(const Buffer& source,
                                            const TexelCopyBufferLayout& layout,
                                            const TexelCopyTextureInfo& destination,
                                            const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_buffer_to_texture"))
    return;
  if (destination.texture == nullptr || !*destination.texture || !source)
    return;
  auto tex = destination.texture->m_impl;
  auto src = source.m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture") ||
      !detail::check_owner(device, src->device.get(), "buffer"))
    return;
  const auto f = detail::gl_format(tex->descriptor.format);
  // The extent is compared with the source buffer's size, so the upload never reads past its end.
  auto extent = linear_extent(layout, size, f.bytes);
  std::string problem;
  if (tex->id == 0 || f.bytes == 0 || tex->descriptor.sample_count != 1)
    problem = "the texture cannot be written";
  else if ((tex->descriptor.usage & TextureUsage::CopyDst) == 0)
    problem = "texture lacks CopyDst";
  else if ((src->descriptor.usage & BufferUsage::CopySrc) == 0)
    problem = "buffer lacks CopySrc";
  else if (layout.bytes_per_row && *layout.bytes_per_row % 256 != 0)
    problem = "bytes_per_row must be a multiple of 256";
  else if (!extent)
    problem = extent.error();
  else if (*extent > src->descriptor.size)
    problem = "the copy reads past the buffer";
  else if (!region_fits(*tex, destination.mip_level, destination.origin, size))
    problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation, "copy_buffer_to_texture: " + problem);
    return;
  }
  const auto mip = destination.mip_level;
  const auto origin = destination.origin;
  m_list->commands.push_back([=](DeviceImpl&) {
    // The unpack buffer is bound, so the offset cast to a pointer below addresses bytes inside the
    // source buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, src->id);
    set_pixel_store(GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, layout, size, f.bytes);
    sub_image(*tex, mip, origin, size, f.external, f.type,
              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(layout.offset)));
    // Unbinding matters for `Queue::write_texture`, whose pointer must be read as client memory.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  });
}

void CommandEncoder::copy_texture_to_texture(const TexelCopyTextureInfo& source,
                                             const TexelCopyTextureInfo& destination,
                                             const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_texture_to_texture"))
    return;
  if (source.texture == nullptr || destination.texture == nullptr || !*source.texture ||
      !*destination.texture)
    return;
  auto src = source.texture->m_impl, dst = destination.texture->m_impl;
  if (!detail::check_owner(device, src->device.get(), "texture") ||
      !detail::check_owner(device, dst->device.get(), "texture"))
    return;
  // Besides usage, only sample counts and both regions are checked here; `glCopyImageSubData`
  // copies texels as they are stored.
  if (src->id == 0 || dst->id == 0 || (src->descriptor.usage & TextureUsage::CopySrc) == 0 ||
      (dst->descriptor.usage & TextureUsage::CopyDst) == 0 ||
      src->descriptor.sample_count != dst->descriptor.sample_count ||
      !region_fits(*src, source.mip_level, source.origin, size) ||
      !region_fits(*dst, destination.mip_level, destination.origin, size)) {
    device.report(ErrorType::Validation, "copy_texture_to_texture: usage, samples or region");
    return;
  }
  // Both infos are copied so that the command holds the mip levels and origins at submit.
  const auto s = source, d = destination;
  m_list->commands.push_back([=](DeviceImpl&) {
    glCopyImageSubData(src->id, src->target, static_cast<GLint>(s.mip_level),
                       static_cast<GLint>(s.origin.x), static_cast<GLint>(s.origin.y),
                       static_cast<GLint>(s.origin.z), dst->id, dst->target,
                       static_cast<GLint>(d.mip_level), static_cast<GLint>(d.origin.x),
                       static_cast<GLint>(d.origin.y), static_cast<GLint>(d.origin.z),
                       static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                       static_cast<GLsizei>(size.depth_or_array_layers));
  });
}

void CommandEncoder::clear_buffer(const Buffer& buffer, std::uint64_t offset,
                                  std::optional<std::uint64_t> size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "clear_buffer") || !buffer)
    return;
  auto impl = buffer.m_impl;
  if (!detail::check_owner(device, impl->device.get(), "buffer"))
    return;
  // Without a size, the rest of the buffer from `offset` is cleared, or nothing when `offset` lies
  // past the end. For example, with a 64-byte buffer and offset 80 the length is 0, and 80 > 64
  // then fails the range check.
  const std::uint64_t length =
      size.value_or(impl->descriptor.size > offset ? impl->descriptor.size - offset : 0);
  if (offset + length > impl->descriptor.size ||
      (impl->descriptor.usage & BufferUsage::CopyDst) == 0) {
    device.report(ErrorType::Validation, "clear_buffer: range or usage");
    return;
  }
  m_list->commands.push_back([=](DeviceImpl&) {
    // Null data makes GL fill the range with zeros.
    if (length > 0)
      glClearNamedBufferSubData(impl->id, GL_R8, static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(length), GL_RED, GL_UNSIGNED_BYTE, nullptr);
  });
}

// A pass still open is reported, yet the buffer is finished and returned anyway; from here
// `encoder_open` refuses every further call.
CommandBuffer CommandEncoder::finish() {
  if (m_list->pass_open) {
    m_list->device->report(ErrorType::Validation, "finish with a pass still open");
  }
  m_list->finished = true;
  CommandBuffer buffer;
  buffer.m_list = m_list;
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Queue

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                         std::span<const std::byte> data) const {
  auto& device = *m_device;
  if (!buffer)
    return;
  auto impl = buffer.m_impl;
  if (!detail::check_owner(device, impl->device.get(), "buffer"))
    return;
  // `offset` is checked against the size before the subtraction, so `size - offset` cannot wrap.
  // For example, with size 64, offset 60 and 8 bytes of data, 8 > 4 is rejected.
  if ((impl->descriptor.usage & BufferUsage::CopyDst) == 0 || offset % 4 != 0 ||
      data.size() % 4 != 0 || offset > impl->descriptor.size ||
      data.size() > impl->descriptor.size - offset) {
    device.report(ErrorType::Validation,
                  "write_buffer to \"" + impl->descriptor.label + "\": usage, range or alignment");
    return;
  }
  if (data.empty())
    return;
  // Written at once: every command buffer runs at its submit, after this call, so it sees the
  // bytes as a queue write must; copying them aside until then would cost a frame's worth.
  if (device.lost.load())
    return;
  // GL calls need the device's context current on the calling thread.
  device.make_current();
  glNamedBufferSubData(impl->id, static_cast<GLintptr>(offset),
                       static_cast<GLsizeiptr>(data.size()), data.data());
}

void Queue::write_texture(const TexelCopyTextureInfo& destination, std::span<const std::byte> data,
                          const TexelCopyBufferLayout& layout, const Extent3d& size) const {
  auto& device = *m_device;
  if (destination.texture == nullptr || !*destination.texture)
    return;
  auto tex = destination.texture->m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture"))
    return;
  const auto f = detail::gl_format(tex->descriptor.format);
  auto extent = linear_extent(layout, size, f.bytes);
  // The data span stands in for a buffer here: the extent must fit within `data.size()`, and no
  // 256-byte row pitch is required.
  std::string problem;
  if (tex->id == 0 || f.bytes == 0 || tex->descriptor.sample_count != 1)
    problem = "the texture cannot be written";
  else if ((tex->descriptor.usage & TextureUsage::CopyDst) == 0)
    problem = "texture lacks CopyDst";
  else if (!extent)
    problem = extent.error();
  else if (*extent > data.size())
    problem = "the data is shorter than the copy";
  else if (!region_fits(*tex, destination.mip_level, destination.origin, size))
    problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation,
                  "write_texture to \"" + tex->descriptor.label + "\": " + problem);
    return;
  }
  // An empty region is accepted but uploads nothing.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0)
    return;
  if (device.lost.load())
    return;
  device.make_current();
  // No unpack buffer is bound here, so `data.data() + layout.offset` is read as client memory; the
  // encoder's copy commands unbind theirs after running.
  set_pixel_store(GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, layout, size, f.bytes);
  sub_image(*tex, destination.mip_level, destination.origin, size, f.external, f.type,
            data.data() + layout.offset);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
}

std::uint64_t Queue::submissions() const {
  // The counter is raised by every submit, including one made on a lost device.
  return m_device->submissions;
}

void Queue::submit(std::span<const CommandBuffer> command_buffers) const {
  auto& device = *m_device;
  // The context is made current before the counter and the lost check, because commands and the
  // reset query below call GL.
  device.make_current();
  ++device.submissions;
  if (device.lost.load())
    return;
  for (const auto& buffer : command_buffers) {
    if (!buffer)
      continue;
    auto& list = *buffer.m_list;
    if (!detail::check_owner(device, list.device.get(), "command buffer"))
      continue;
    // A bad buffer is reported and skipped; the others in the span still run.
    if (list.submitted || !list.finished) {
      device.report(ErrorType::Validation,
                    "command buffer \"" + list.label + "\" was already submitted or not finished");
      continue;
    }
    // The buffer is marked before its commands run, so submitting it a second time is refused.
    list.submitted = true;
    for (auto& command : list.commands)
      command(device);
    // Clearing drops the references the closures hold to buffers, textures and pipelines.
    list.commands.clear();
  }
  // Only a robust context reports resets; on a plain one the check is skipped.
  if (device.context->robust && glGetGraphicsResetStatus() != GL_NO_ERROR) {
    device.lose(DeviceLostReason::Unknown, "the GL context was reset");
  }
}

} // namespace platform::gpu
