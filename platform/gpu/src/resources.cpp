// Buffers, textures and their views, samplers, and the binding objects.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::gpu {
namespace detail {

// Maps each TextureFormat to the GL internal format, the external format and type used in
// transfers and clears, and the size of one texel in bytes. Undefined, and any value outside the
// enum, give a value-initialised GlFormat, so its bytes field is 0.
GlFormat gl_format(TextureFormat format) {
  switch (format) {
  case TextureFormat::Undefined:
    return {};
  case TextureFormat::R8Unorm:
    return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
  case TextureFormat::Rg8Unorm:
    return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2};
  case TextureFormat::Rgba8Unorm:
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
  case TextureFormat::Rgba8UnormSrgb:
    return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
  // GL has no BGRA storage: the texels are kept in RGBA order and swizzled in transfers,
  // so shaders see the same logical channels as in WebGPU.
  case TextureFormat::Bgra8Unorm:
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
  case TextureFormat::Bgra8UnormSrgb:
    return {GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
  case TextureFormat::Rgb10a2Unorm:
    // The four channels are packed into one 32-bit word, so a texel is 4 bytes even though its
    // channels are uneven.
    return {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4};
  case TextureFormat::R16Float:
    return {GL_R16F, GL_RED, GL_HALF_FLOAT, 2};
  case TextureFormat::Rg16Float:
    // Two half-float channels of 2 bytes each give 4 bytes per texel.
    return {GL_RG16F, GL_RG, GL_HALF_FLOAT, 4};
  case TextureFormat::Rgba16Float:
    return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8};
  case TextureFormat::R32Float:
    return {GL_R32F, GL_RED, GL_FLOAT, 4};
  case TextureFormat::Rg32Float:
    return {GL_RG32F, GL_RG, GL_FLOAT, 8};
  case TextureFormat::Rgba32Float:
    return {GL_RGBA32F, GL_RGBA, GL_FLOAT, 16};
  case TextureFormat::R32Uint:
    return {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4};
  case TextureFormat::R32Sint:
    return {GL_R32I, GL_RED_INTEGER, GL_INT, 4};
  case TextureFormat::Rgba8Uint:
    return {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4};
  case TextureFormat::Rg8Uint:
    return {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2};
  case TextureFormat::Depth16Unorm:
    return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2};
  case TextureFormat::Depth24Plus:
    // The byte count is 0 here and for Depth24PlusStencil8, so bytes_per_texel returns 0 for these
    // two formats.
    return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 0};
  case TextureFormat::Depth24PlusStencil8:
    return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0};
  case TextureFormat::Depth32Float:
    return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4};
  }
  return {};
}

// Deletion is skipped when no GL name was made, or when the device's context cannot be made
// current; in both cases nothing is deleted.
BufferImpl::~BufferImpl() {
  if (id == 0 || !device->make_current())
    return;
  glDeleteBuffers(1, &id);
}

TextureImpl::~TextureImpl() {
  if (id == 0 || !device->make_current())
    return;
  glDeleteTextures(1, &id);
}

// A view reaches its device through the texture it holds, so the texture outlives every view of
// it. view_id is 0 for views that share the texture's own GL object, and those delete nothing.
TextureViewImpl::~TextureViewImpl() {
  if (view_id == 0 || !texture->device->make_current())
    return;
  glDeleteTextures(1, &view_id);
}

SamplerImpl::~SamplerImpl() {
  if (id == 0 || !device->make_current())
    return;
  glDeleteSamplers(1, &id);
}

} // namespace detail

// Values outside the enum fall through the switch and are also named "Undefined".
std::string to_string(TextureFormat format) {
  switch (format) {
  case TextureFormat::Undefined:
    return "Undefined";
  case TextureFormat::R8Unorm:
    return "R8Unorm";
  case TextureFormat::Rg8Unorm:
    return "Rg8Unorm";
  case TextureFormat::Rgba8Unorm:
    return "Rgba8Unorm";
  case TextureFormat::Rgba8UnormSrgb:
    return "Rgba8UnormSrgb";
  case TextureFormat::Bgra8Unorm:
    return "Bgra8Unorm";
  case TextureFormat::Bgra8UnormSrgb:
    return "Bgra8UnormSrgb";
  case TextureFormat::Rgb10a2Unorm:
    return "Rgb10a2Unorm";
  case TextureFormat::R16Float:
    return "R16Float";
  case TextureFormat::Rg16Float:
    return "Rg16Float";
  case TextureFormat::Rgba16Float:
    return "Rgba16Float";
  case TextureFormat::R32Float:
    return "R32Float";
  case TextureFormat::Rg32Float:
    return "Rg32Float";
  case TextureFormat::Rgba32Float:
    return "Rgba32Float";
  case TextureFormat::R32Uint:
    return "R32Uint";
  case TextureFormat::R32Sint:
    return "R32Sint";
  case TextureFormat::Rgba8Uint:
    return "Rgba8Uint";
  case TextureFormat::Rg8Uint:
    return "Rg8Uint";
  case TextureFormat::Depth16Unorm:
    return "Depth16Unorm";
  case TextureFormat::Depth24Plus:
    return "Depth24Plus";
  case TextureFormat::Depth24PlusStencil8:
    return "Depth24PlusStencil8";
  case TextureFormat::Depth32Float:
    return "Depth32Float";
  }
  return "Undefined";
}

// Reads the byte count from the GL table, so it is 0 for Undefined, Depth24Plus and
// Depth24PlusStencil8.
std::uint32_t bytes_per_texel(TextureFormat format) {
  return detail::gl_format(format).bytes;
}

// The combined depth-stencil format counts as a depth format here.
bool is_depth_format(TextureFormat format) {
  return format == TextureFormat::Depth16Unorm || format == TextureFormat::Depth24Plus ||
         format == TextureFormat::Depth24PlusStencil8 || format == TextureFormat::Depth32Float;
}

// ---------------------------------------------------------------------------------------------

std::uint64_t Buffer::size() const {
  // After an oversized request create_buffer stores 0 here, so this can differ from the size that
  // was asked for.
  return m_impl->descriptor.size;
}
std::uint32_t Buffer::usage() const {
  return m_impl->descriptor.usage;
}

std::expected<std::vector<std::byte>, std::string> Buffer::read(std::uint64_t offset,
                                                                std::uint64_t size) const {
  auto& device = *m_impl->device;
  // Only MapRead buffers can be read back. The check comes before the range test, so a buffer
  // without MapRead fails for any range.
  if ((m_impl->descriptor.usage & BufferUsage::MapRead) == 0) {
    return std::unexpected(std::string("buffer \"") + m_impl->descriptor.label +
                           "\" was not made with MapRead");
  }
  // Testing the offset first keeps the subtraction from wrapping. For example, with a 16-byte
  // buffer, offset 12 and size 8, 8 > 16 - 12 rejects the read. Offset 16 with size 0 passes and
  // returns an empty vector.
  if (offset > m_impl->descriptor.size || size > m_impl->descriptor.size - offset) {
    return std::unexpected(std::string("read range outside the buffer"));
  }
  device.make_current();
  std::vector<std::byte> bytes(size);
  // With size 0, or no GL name, the returned vector holds zero bytes of the requested length and
  // GL is not called.
  if (size > 0 && m_impl->id != 0) {
    glGetNamedBufferSubData(m_impl->id, static_cast<GLintptr>(offset),
                            static_cast<GLsizeiptr>(size), bytes.data());
  }
  return bytes;
}

// Validation failures are reported but do not stop creation; the buffer is still made, and the
// returned handle always holds an impl.
Buffer Device::create_buffer(const BufferDescriptor& descriptor) const {
  auto& device = *m_impl;
  auto buffer = std::make_shared<detail::BufferImpl>();
  buffer->device = m_impl;
  buffer->descriptor = descriptor;
  if (descriptor.size > device.limits.max_buffer_size) {
    device.report(ErrorType::Validation, "buffer \"" + descriptor.label + "\" of " +
                                             std::to_string(descriptor.size) +
                                             " bytes exceeds max_buffer_size");
    // An oversized buffer is kept at size 0, so read and bind group range checks treat it as
    // empty, while GL still gets the 4-byte minimum below.
    buffer->descriptor.size = 0;
  } else if ((descriptor.usage & BufferUsage::MapRead) != 0 &&
             (descriptor.usage & ~(BufferUsage::MapRead | BufferUsage::CopyDst)) != 0) {
    device.report(ErrorType::Validation,
                  "buffer \"" + descriptor.label + "\": MapRead combines only with CopyDst");
  }
  device.make_current();
  glCreateBuffers(1, &buffer->id);
  // Zero-filled, as WebGPU buffers start, by the driver rather than from a CPU copy of zeros;
  // at least four bytes so that GL accepts the storage.
  const auto bytes = static_cast<GLsizeiptr>(std::max<std::uint64_t>(buffer->descriptor.size, 4));
  glNamedBufferStorage(buffer->id, bytes, nullptr, GL_DYNAMIC_STORAGE_BIT);
  // A null data pointer makes GL fill the whole storage with zeros.
  glClearNamedBufferData(buffer->id, GL_R8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  if (!descriptor.label.empty()) {
    glObjectLabel(GL_BUFFER, buffer->id, -1, descriptor.label.c_str());
  }
  Buffer result;
  result.m_impl = std::move(buffer);
  return result;
}

// ---------------------------------------------------------------------------------------------

std::uint32_t Texture::width() const {
  return m_impl->descriptor.size.width;
}
std::uint32_t Texture::height() const {
  return m_impl->descriptor.size.height;
}
std::uint32_t Texture::depth_or_array_layers() const {
  return m_impl->descriptor.size.depth_or_array_layers;
}
std::uint32_t Texture::mip_level_count() const {
  return m_impl->descriptor.mip_level_count;
}
std::uint32_t Texture::sample_count() const {
  return m_impl->descriptor.sample_count;
}
TextureFormat Texture::format() const {
  return m_impl->descriptor.format;
}
TextureDimension Texture::dimension() const {
  return m_impl->descriptor.dimension;
}
std::uint32_t Texture::usage() const {
  return m_impl->descriptor.usage;
}

namespace {

// Returns the first problem found as text, or nullopt when the descriptor can be made. The checks
// run in a fixed order, so an earlier failure hides later ones.
std::optional<std::string> texture_problem(const TextureDescriptor& d, const Limits& limits) {
  const auto& s = d.size;
  if (d.format == TextureFormat::Undefined)
    return "format is Undefined";
  if (s.width == 0 || s.height == 0 || s.depth_or_array_layers == 0)
    return "a size of zero";
  if (d.usage == 0)
    return "no usage";
  // Only single-sampled and 4x textures are accepted; make_texture_storage relies on this by
  // always asking GL for 4 samples.
  if (d.sample_count != 1 && d.sample_count != 4)
    return "sample count must be 1 or 4";
  if (d.sample_count == 4 && (d.dimension != TextureDimension::D2 || s.depth_or_array_layers != 1 ||
                              d.mip_level_count != 1)) {
    return "multisampled textures are single 2D images with one mip level";
  }
  switch (d.dimension) {
  case TextureDimension::D1:
    // A 1D texture must have height 1 and a width within the 1D limit.
    if (s.width > limits.max_texture_dimension_1d || s.height != 1)
      return "1D size";
    break;
  case TextureDimension::D2:
    if (s.width > limits.max_texture_dimension_2d || s.height > limits.max_texture_dimension_2d)
      return "size beyond max_texture_dimension_2d";
    if (s.depth_or_array_layers > limits.max_texture_array_layers)
      return "too many layers";
    break;
  // For 3D textures all three extents share one limit, so a 3D texture with depth 300 fails
  // against a limit of 256 even when width and height are small.
  case TextureDimension::D3:
    if (std::max({s.width, s.height, s.depth_or_array_layers}) > limits.max_texture_dimension_3d)
      return "size beyond max_texture_dimension_3d";
    break;
  }
  // Layers of a 2D array do not shrink with mip level, so only a 3D texture's depth takes part in
  // the full mip chain length.
  std::uint32_t largest = std::max(s.width, s.height);
  if (d.dimension == TextureDimension::D3)
    largest = std::max(largest, s.depth_or_array_layers);
  // Counts levels until the largest extent shifts to zero. For largest = 300, 300 >> 8 is 1 and
  // 300 >> 9 is 0, giving 9 levels, so mip_level_count may be 1 to 9.
  std::uint32_t levels = 1;
  while ((largest >> levels) > 0)
    ++levels;
  if (d.mip_level_count == 0 || d.mip_level_count > levels)
    return "mip level count";
  return std::nullopt;
}

// A single-layer 2D texture gets GL_TEXTURE_2D rather than an array target. create_view compares
// against this target to decide whether a view needs its own GL object.
GLenum texture_target(const TextureDescriptor& d) {
  switch (d.dimension) {
  case TextureDimension::D1:
    return GL_TEXTURE_1D;
  case TextureDimension::D3:
    return GL_TEXTURE_3D;
  case TextureDimension::D2:
    if (d.sample_count > 1)
      return GL_TEXTURE_2D_MULTISAMPLE;
    return d.size.depth_or_array_layers > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
  }
  return GL_TEXTURE_2D;
}

// Clears every level to zero through a framebuffer where glClearTexImage does not reach
// (multisampled storage).
void zero_fill(unsigned id, const TextureDescriptor& d) {
  const auto f = detail::gl_format(d.format);
  // With a null data pointer, glClearTexImage zero-fills each level in turn.
  if (d.sample_count == 1) {
    for (std::uint32_t level = 0; level < d.mip_level_count; ++level) {
      glClearTexImage(id, static_cast<GLint>(level), f.external, f.type, nullptr);
    }
    return;
  }
  // The multisampled path attaches level 0 to a temporary framebuffer and clears it to zero, as
  // depth 0.0 for depth formats or colour (0,0,0,0) otherwise.
  GLuint fbo = 0;
  glCreateFramebuffers(1, &fbo);
  const bool depth = is_depth_format(d.format);
  glNamedFramebufferTexture(fbo, depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, id, 0);
  if (depth) {
    const float zero = 0.0f;
    glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &zero);
  } else {
    const float zero[4] = {0, 0, 0, 0};
    // The draw buffer is set before the clear so that the colour clear writes to the attachment.
    glNamedFramebufferDrawBuffer(fbo, GL_COLOR_ATTACHMENT0);
    glClearNamedFramebufferfv(fbo, GL_COLOR, 0, zero);
  }
  glDeleteFramebuffers(1, &fbo);
}

} // namespace

namespace detail {

// Expects a descriptor that texture_problem accepts and a current GL context. It returns the new
// GL name together with its target, and the storage starts zero-filled.
std::pair<unsigned, unsigned> make_texture_storage(const TextureDescriptor& descriptor) {
  const auto& s = descriptor.size;
  const auto f = gl_format(descriptor.format);
  const GLenum target = texture_target(descriptor);
  GLuint id = 0;
  glCreateTextures(target, 1, &id);
  const auto levels = static_cast<GLsizei>(descriptor.mip_level_count);
  const auto w = static_cast<GLsizei>(s.width), h = static_cast<GLsizei>(s.height),
             layers = static_cast<GLsizei>(s.depth_or_array_layers);
  switch (target) {
  case GL_TEXTURE_1D:
    glTextureStorage1D(id, levels, f.internal, w);
    break;
  case GL_TEXTURE_2D:
    glTextureStorage2D(id, levels, f.internal, w, h);
    break;
  case GL_TEXTURE_2D_MULTISAMPLE:
    // Sample count is fixed at 4, the only multisampled count texture_problem allows, with fixed
    // sample locations.
    glTextureStorage2DMultisample(id, 4, f.internal, w, h, GL_TRUE);
    break;
  // Both GL_TEXTURE_2D_ARRAY and GL_TEXTURE_3D take this branch; for arrays the third extent is
  // the layer count.
  default:
    glTextureStorage3D(id, levels, f.internal, w, h, layers);
    break;
  }
  if (target != GL_TEXTURE_2D_MULTISAMPLE) {
    // Capping the maximum level to the allocated levels keeps the texture complete for sampling
    // when fewer than the full chain of levels exist.
    glTextureParameteri(id, GL_TEXTURE_MAX_LEVEL, levels - 1);
  }
  zero_fill(id, descriptor);
  if (!descriptor.label.empty()) {
    glObjectLabel(GL_TEXTURE, id, -1, descriptor.label.c_str());
  }
  return {id, target};
}

} // namespace detail

// On a validation failure the returned Texture still holds an impl, but its id stays 0.
// create_view then makes no GL object for it, and create_bind_group refuses to bind it.
Texture Device::create_texture(const TextureDescriptor& descriptor) const {
  auto& device = *m_impl;
  auto texture = std::make_shared<detail::TextureImpl>();
  texture->device = m_impl;
  texture->descriptor = descriptor;
  Texture result;
  result.m_impl = texture;
  if (auto problem = texture_problem(descriptor, device.limits)) {
    device.report(ErrorType::Validation,
                  "texture \"" + descriptor.label + "\" cannot be made: " + *problem);
    return result;
  }
  device.make_current();
  const auto [id, target] = detail::make_texture_storage(descriptor);
  texture->id = id;
  texture->target = target;
  return result;
}

// Makes the texture on this thread at once when the descriptor is invalid, the device is lost, or
// compile_thread_of gives no thread. Such a pending texture is marked started and done, with the
// result already in made. Otherwise the job is queued on that thread.
PendingTexture Device::create_texture_ahead(const TextureDescriptor& descriptor) const {
  PendingTexture pending;
  pending.m_device = m_impl;
  pending.m_impl = std::make_shared<detail::PendingTextureImpl>();
  pending.m_impl->descriptor = descriptor;
  auto* compiler = texture_problem(descriptor, m_impl->limits) || m_impl->lost.load()
                       ? nullptr
                       : detail::compile_thread_of(*m_impl);
  if (compiler == nullptr) {
    pending.m_impl->made = create_texture(descriptor);
    pending.m_impl->started = pending.m_impl->done = true;
    return pending;
  }
  compiler->push(pending.m_impl);
  return pending;
}

// The job this object held is taken first, so a texture it produced is released, not leaked,
// before the other object's job moves in.
PendingTexture& PendingTexture::operator=(PendingTexture&& other) noexcept {
  if (this != &other) {
    (void)take();
    m_impl = std::move(other.m_impl);
    m_device = std::move(other.m_device);
  }
  return *this;
}

PendingTexture::~PendingTexture() {
  // A texture made there and never taken is released here, on the device's thread.
  (void)take();
}

// Hands out the texture at most once: both members are cleared first, so a second call or a
// moved-from object returns an empty Texture.
Texture PendingTexture::take() {
  auto job = std::exchange(m_impl, nullptr);
  auto device = std::exchange(m_device, nullptr);
  if (job == nullptr)
    return {};
  // Synchronous creation in create_texture_ahead filled made, so no locking is needed.
  if (job->made)
    return job->made;
  {
    // A job that has not started is cancelled and made below on this thread. A job that has
    // started is waited on until done under the same mutex, so the worker's id and target are
    // visible once the wait ends.
    std::unique_lock lock(job->mutex);
    if (!job->started)
      job->cancelled = true; // still queued: made here rather than waited for
    else
      job->finished.wait(lock, [&] { return job->done; });
  }
  // An id of 0 means the job was cancelled or produced no GL texture; creating it here also
  // reports any validation error on this device.
  if (job->id == 0) {
    Device here;
    here.m_impl = std::move(device);
    return here.create_texture(job->descriptor);
  }
  // The GL name made by the worker becomes owned by this TextureImpl, which deletes it in its
  // destructor.
  auto texture = std::make_shared<detail::TextureImpl>();
  texture->device = std::move(device);
  texture->id = job->id;
  texture->target = job->target;
  texture->descriptor = job->descriptor;
  Texture result;
  result.m_impl = std::move(texture);
  return result;
}

Texture TextureView::texture() const {
  Texture t;
  if (m_impl)
    t.m_impl = m_impl->texture;
  return t;
}

// A 3D texture counts as one layer, matching create_view. The view's dimension is not compared,
// unlike the whole test inside create_view.
bool TextureView::whole() const {
  if (!m_impl || !m_impl->texture)
    return false;
  const auto& d = m_impl->texture->descriptor;
  const std::uint32_t layers =
      d.dimension == TextureDimension::D3 ? 1 : d.size.depth_or_array_layers;
  return m_impl->format == d.format && m_impl->base_mip == 0 &&
         m_impl->mip_count == d.mip_level_count && m_impl->base_layer == 0 &&
         m_impl->layer_count == layers;
}

// Unset fields are filled from the texture: format, mip and layer counts, and dimension.
// Validation and GL work are skipped for textures with id 0, and a view that covers the texture
// exactly gets no GL object of its own.
TextureView Texture::create_view(const TextureViewDescriptor& descriptor) const {
  auto view = std::make_shared<detail::TextureViewImpl>();
  view->texture = m_impl;
  const auto& d = m_impl->descriptor;
  view->format = descriptor.format == TextureFormat::Undefined ? d.format : descriptor.format;
  view->base_mip = descriptor.base_mip_level;
  // The default mip count is the levels left from the base. With 5 levels and base 2 this gives 3;
  // a base at or past the end gives 0, which the range check below rejects.
  view->mip_count = descriptor.mip_level_count.value_or(
      d.mip_level_count > descriptor.base_mip_level ? d.mip_level_count - descriptor.base_mip_level
                                                    : 0);
  // A 3D texture has one layer as far as views go, so the layer defaults and checks below apply
  // only to 1D and 2D textures.
  const std::uint32_t layers =
      d.dimension == TextureDimension::D3 ? 1 : d.size.depth_or_array_layers;
  view->base_layer = descriptor.base_array_layer;
  view->layer_count = descriptor.array_layer_count.value_or(
      layers > descriptor.base_array_layer ? layers - descriptor.base_array_layer : 0);
  TextureViewDimension dimension = descriptor.dimension;
  if (dimension == TextureViewDimension::Undefined) {
    switch (d.dimension) {
    case TextureDimension::D1:
      dimension = TextureViewDimension::D1;
      break;
    case TextureDimension::D3:
      dimension = TextureViewDimension::D3;
      break;
    case TextureDimension::D2:
      // A 2D texture defaults to an array view only when it has more than one layer, which mirrors
      // texture_target.
      dimension = layers > 1 ? TextureViewDimension::D2Array : TextureViewDimension::D2;
      break;
    }
  }
  view->dimension = dimension;
  TextureView result;
  result.m_impl = view;
  if (m_impl->id == 0)
    return result; // an invalid texture or a swapchain image
  auto& device = *m_impl->device;
  // All range checks are made on the values after defaults are applied. The sums cannot wrap for
  // counts that fit the texture's limits. Views of 3D textures skip the layer test.
  if (view->mip_count == 0 || view->base_mip + view->mip_count > d.mip_level_count ||
      (d.dimension != TextureDimension::D3 &&
       (view->layer_count == 0 || view->base_layer + view->layer_count > layers))) {
    device.report(ErrorType::Validation, "texture view \"" + descriptor.label +
                                             "\" reaches outside texture \"" + d.label + "\"");
    return result;
  }
  const GLenum whole_target = m_impl->target;
  GLenum view_target = whole_target;
  switch (dimension) {
  case TextureViewDimension::D1:
    view_target = GL_TEXTURE_1D;
    break;
  case TextureViewDimension::D2:
    // A D2 view of a multisampled texture keeps the multisample target.
    view_target = d.sample_count > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    break;
  case TextureViewDimension::D2Array:
    view_target = GL_TEXTURE_2D_ARRAY;
    break;
  case TextureViewDimension::Cube:
    view_target = GL_TEXTURE_CUBE_MAP;
    break;
  case TextureViewDimension::CubeArray:
    view_target = GL_TEXTURE_CUBE_MAP_ARRAY;
    break;
  case TextureViewDimension::D3:
    view_target = GL_TEXTURE_3D;
    break;
  // Undefined cannot remain after the defaulting above, and it leaves the texture's own target.
  case TextureViewDimension::Undefined:
    break;
  }
  // A view that matches the texture's target, format and full mip and layer ranges leaves view_id
  // at 0. For example, a D2Array view of a single-layer 2D texture differs in target and gets a GL
  // view.
  const bool whole = view_target == whole_target && view->format == d.format &&
                     view->base_mip == 0 && view->mip_count == d.mip_level_count &&
                     view->base_layer == 0 &&
                     (d.dimension == TextureDimension::D3 || view->layer_count == layers);
  if (!whole) {
    device.make_current();
    // glTextureView needs a name that was generated but never bound, which is why glGenTextures is
    // used rather than glCreateTextures.
    glGenTextures(1, &view->view_id);
    glTextureView(view->view_id, view_target, m_impl->id, detail::gl_format(view->format).internal,
                  view->base_mip, view->mip_count, view->base_layer,
                  d.dimension == TextureDimension::D3 ? 1 : view->layer_count);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Values outside the enum fall back to clamping.
GLenum gl_wrap(AddressMode mode) {
  switch (mode) {
  case AddressMode::ClampToEdge:
    return GL_CLAMP_TO_EDGE;
  case AddressMode::Repeat:
    return GL_REPEAT;
  case AddressMode::MirrorRepeat:
    return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}
} // namespace

Sampler Device::create_sampler(const SamplerDescriptor& descriptor) const {
  auto& device = *m_impl;
  device.make_current();
  auto sampler = std::make_shared<detail::SamplerImpl>();
  sampler->device = m_impl;
  sampler->descriptor = descriptor;
  glCreateSamplers(1, &sampler->id);
  const GLuint id = sampler->id;
  glSamplerParameteri(id, GL_TEXTURE_WRAP_S, gl_wrap(descriptor.address_mode_u));
  glSamplerParameteri(id, GL_TEXTURE_WRAP_T, gl_wrap(descriptor.address_mode_v));
  glSamplerParameteri(id, GL_TEXTURE_WRAP_R, gl_wrap(descriptor.address_mode_w));
  glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER,
                      descriptor.mag_filter == FilterMode::Linear ? GL_LINEAR : GL_NEAREST);
  const bool min_linear = descriptor.min_filter == FilterMode::Linear;
  const bool mip_linear = descriptor.mipmap_filter == FilterMode::Linear;
  // The minifying filter always picks a mipmap mode, combining the min and mipmap filters. For
  // example, min Linear with mipmap Nearest gives GL_LINEAR_MIPMAP_NEAREST.
  const GLenum min = min_linear
                         ? (mip_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                         : (mip_linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameterf(id, GL_TEXTURE_MIN_LOD, descriptor.lod_min_clamp);
  glSamplerParameterf(id, GL_TEXTURE_MAX_LOD, descriptor.lod_max_clamp);
  // Comparison is enabled only when a compare function is given; otherwise the sampler keeps GL's
  // default of no comparison.
  if (descriptor.compare) {
    glSamplerParameteri(id, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(id, GL_TEXTURE_COMPARE_FUNC, detail::gl_compare(*descriptor.compare));
  }
  // Anisotropy is set only above 1, so values of 1 or less leave GL's default.
  if (descriptor.anisotropy_clamp > 1) {
    glSamplerParameterf(id, GL_TEXTURE_MAX_ANISOTROPY, descriptor.anisotropy_clamp);
  }
  if (!descriptor.label.empty())
    glObjectLabel(GL_SAMPLER, id, -1, descriptor.label.c_str());
  Sampler result;
  result.m_impl = std::move(sampler);
  return result;
}

// ---------------------------------------------------------------------------------------------

BindGroupLayout
Device::create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const {
  auto layout = std::make_shared<detail::BindGroupLayoutImpl>();
  layout->device = m_impl;
  layout->descriptor = descriptor;
  // Every binding at or past kGlBindingsPerGroup is reported, one error each, but the layout is
  // still returned with all its entries.
  for (const auto& entry : descriptor.entries) {
    if (entry.binding >= kGlBindingsPerGroup) {
      m_impl->report(ErrorType::Validation, "bind group layout \"" + descriptor.label +
                                                "\": binding " + std::to_string(entry.binding) +
                                                " beyond the " +
                                                std::to_string(kGlBindingsPerGroup) + " per group");
    }
  }
  BindGroupLayout result;
  result.m_impl = std::move(layout);
  return result;
}

// Walks the layout's entries and matches each to a descriptor entry by binding number. It checks
// the resource kind, ownership, usage and range, and records a BoundResource for each. Descriptor
// entries that no layout entry names are ignored.
BindGroup Device::create_bind_group(const BindGroupDescriptor& descriptor) const {
  auto& device = *m_impl;
  auto group = std::make_shared<detail::BindGroupImpl>();
  group->device = m_impl;
  BindGroup result;
  result.m_impl = group;
  // Marks the group invalid, reports the reason, and returns the same handle, so the caller always
  // gets a group and checks valid.
  auto fail = [&](const std::string& why) {
    group->valid = false;
    device.report(ErrorType::Validation, "bind group \"" + descriptor.label + "\": " + why);
    return result;
  };
  if (descriptor.layout == nullptr || !*descriptor.layout)
    return fail("no layout");
  if (!detail::check_owner(device, descriptor.layout->m_impl->device.get(), "bind group layout"))
    return fail("layout of another device");
  group->layout = descriptor.layout->m_impl;
  const auto& layout = group->layout->descriptor;

  // A linear search that returns the first entry with the binding, so a duplicate binding after it
  // is never used.
  auto find_entry = [&](std::uint32_t binding) -> const BindGroupEntry* {
    for (const auto& e : descriptor.entries)
      if (e.binding == binding)
        return &e;
    return nullptr;
  };
  // Returns null when the entry is missing, holds another resource kind, or holds a null sampler
  // pointer.
  auto sampler_of = [&](std::uint32_t binding) -> std::shared_ptr<detail::SamplerImpl> {
    const auto* entry = find_entry(binding);
    if (entry == nullptr)
      return nullptr;
    const auto* sampler = std::get_if<const Sampler*>(&entry->resource);
    return sampler != nullptr && *sampler != nullptr ? (*sampler)->m_impl : nullptr;
  };

  for (const auto& layout_entry : layout.entries) {
    const auto* entry = find_entry(layout_entry.binding);
    if (entry == nullptr) {
      return fail("no resource for binding " + std::to_string(layout_entry.binding));
    }
    detail::BoundResource bound;
    bound.binding = layout_entry.binding;
    if (const auto* buffer_layout = std::get_if<BufferBindingLayout>(&layout_entry.type)) {
      const auto* binding = std::get_if<BufferBinding>(&entry->resource);
      if (binding == nullptr || binding->buffer == nullptr || !*binding->buffer)
        return fail("binding " + std::to_string(layout_entry.binding) + " needs a buffer");
      const auto& buffer = binding->buffer->m_impl;
      if (!detail::check_owner(device, buffer->device.get(), "buffer"))
        return fail("foreign buffer");
      // Any buffer binding type other than Uniform is checked against the Storage usage.
      const bool uniform = buffer_layout->type == BufferBindingType::Uniform;
      if ((buffer->descriptor.usage & (uniform ? BufferUsage::Uniform : BufferUsage::Storage)) == 0)
        return fail("buffer \"" + buffer->descriptor.label +
                    "\" lacks the usage its binding needs");
      bound.kind = uniform ? detail::BoundResource::Kind::UniformBuffer
                           : detail::BoundResource::Kind::StorageBuffer;
      bound.buffer = buffer;
      bound.offset = binding->offset;
      // The offset is checked before the default size is computed, so the subtraction cannot wrap.
      // With a 256-byte buffer and offset 64 and no size given, the bound size is 192.
      if (binding->offset > buffer->descriptor.size)
        return fail("buffer offset past its end");
      bound.size = binding->size.value_or(buffer->descriptor.size - binding->offset);
      if (bound.offset + bound.size > buffer->descriptor.size)
        return fail("buffer range past its end");
      bound.dynamic = buffer_layout->has_dynamic_offset;
    } else if (std::holds_alternative<SamplerBindingLayout>(layout_entry.type)) {
      auto sampler = sampler_of(layout_entry.binding);
      if (sampler == nullptr)
        return fail("binding " + std::to_string(layout_entry.binding) + " needs a sampler");
      if (!detail::check_owner(device, sampler->device.get(), "sampler"))
        return fail("foreign sampler");
      bound.kind = detail::BoundResource::Kind::Sampler;
      bound.sampler = sampler;
    } else {
      // Every layout type other than buffer and sampler goes through a texture view, either
      // sampled or storage.
      const auto* view = std::get_if<const TextureView*>(&entry->resource);
      if (view == nullptr || *view == nullptr || !**view)
        return fail("binding " + std::to_string(layout_entry.binding) + " needs a texture view");
      const auto& view_impl = (*view)->m_impl;
      if (!detail::check_owner(device, view_impl->texture->device.get(), "texture view"))
        return fail("foreign texture view");
      // Textures that failed validation keep id 0 and are refused here.
      if (view_impl->texture->id == 0) {
        return fail("texture \"" + view_impl->texture->descriptor.label + "\" cannot be bound");
      }
      bound.view = view_impl;
      const auto usage = view_impl->texture->descriptor.usage;
      if (const auto* texture_layout = std::get_if<TextureBindingLayout>(&layout_entry.type)) {
        if ((usage & TextureUsage::TextureBinding) == 0)
          return fail("texture \"" + view_impl->texture->descriptor.label +
                      "\" lacks TextureBinding");
        bound.kind = detail::BoundResource::Kind::SampledTexture;
        // A sampled texture pairs with its named sampler binding, or else with the first sampler
        // entry in the layout. The paired sampler may be null when none is found; it does not fail
        // the group.
        if (texture_layout->sampler_binding) {
          bound.sampler = sampler_of(*texture_layout->sampler_binding);
        } else {
          for (const auto& other : layout.entries) {
            if (std::holds_alternative<SamplerBindingLayout>(other.type)) {
              bound.sampler = sampler_of(other.binding);
              break;
            }
          }
        }
      } else {
        const auto& storage = std::get<StorageTextureBindingLayout>(layout_entry.type);
        if ((usage & TextureUsage::StorageBinding) == 0)
          return fail("texture \"" + view_impl->texture->descriptor.label +
                      "\" lacks StorageBinding");
        bound.kind = detail::BoundResource::Kind::StorageTexture;
        bound.access = storage.access;
      }
    }
    group->resources.push_back(std::move(bound));
  }
  // Resources are kept sorted by binding whatever order the layout listed them in.
  std::ranges::sort(group->resources, {}, &detail::BoundResource::binding);
  return result;
}

// Null group layouts are kept as null entries, so each position still matches its group number.
// Exceeding max_bind_groups is reported but the layout is still returned.
PipelineLayout Device::create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const {
  auto layout = std::make_shared<detail::PipelineLayoutImpl>();
  layout->device = m_impl;
  for (const auto* group : descriptor.bind_group_layouts) {
    layout->groups.push_back(group != nullptr ? group->m_impl : nullptr);
  }
  if (layout->groups.size() > m_impl->limits.max_bind_groups) {
    m_impl->report(ErrorType::Validation, "pipeline layout \"" + descriptor.label +
                                              "\" has more groups than max_bind_groups");
  }
  PipelineLayout result;
  result.m_impl = std::move(layout);
  return result;
}

// The module keeps its label and GLSL text as given; nothing is compiled or checked here.
ShaderModule Device::create_shader_module(const ShaderModuleDescriptor& descriptor) const {
  auto module = std::make_shared<detail::ShaderModuleImpl>();
  module->device = m_impl;
  module->label = descriptor.label;
  module->glsl = descriptor.glsl;
  ShaderModule result;
  result.m_impl = std::move(module);
  return result;
}

} // namespace platform::gpu
