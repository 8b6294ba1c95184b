// Command encoding and replay: render and compute passes, copies, and the queue.
//
// Encoders record closures; the queue runs them at submit after the buffered writes, so the
// order of work is WebGPU's whatever GL would do eagerly.
#include "internal.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::gpu {
namespace {

using detail::DeviceImpl;

struct BoundGroup {
  // The group is held until draw time, because bindings are applied only in prepare_draw.
  std::shared_ptr<detail::BindGroupImpl> group;
  // Dynamic offsets are copied when recorded, since the caller's span does not outlive
  // set_bind_group.
  std::vector<std::uint32_t> offsets;
};
struct BoundVertexBuffer {
  std::shared_ptr<detail::BufferImpl> buffer;
  std::uint64_t offset = 0;
};

// State while a recorded render pass runs.
struct PassExec {
  DeviceImpl& device;
  std::shared_ptr<detail::RenderPipelineImpl> pipeline;
  // Four slots, matching the index < 4 check in set_bind_group.
  std::array<BoundGroup, 4> groups;
  // Sixteen slots, matching the slot < 16 check in set_vertex_buffer.
  std::array<BoundVertexBuffer, 16> vertex_buffers;
  std::shared_ptr<detail::BufferImpl> index_buffer;
  IndexFormat index_format = IndexFormat::Uint32;
  std::uint64_t index_offset = 0;
  bool flip = false;             // drawing into a window's default framebuffer
  std::uint32_t fb_height = 0;   // its height, to turn top-left rectangles into GL's
  // Set by prepare_draw when any bound group holds storage resources; end issues a memory barrier
  // after the pass when it is set.
  bool storage_used = false;

  // Called before every draw. It binds all four group slots again, because set_bind_group only
  // records into this struct, and it attaches vertex buffers to the pipeline's own vertex array
  // object. The pipeline must be non-null, which both draw paths check first.
  void prepare_draw() {
    const auto& p = *pipeline;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].group != nullptr) {
        detail::bind_group_resources(*groups[i].group, static_cast<std::uint32_t>(i),
                                     groups[i].offsets);
        storage_used = storage_used || detail::group_has_storage(*groups[i].group);
      }
    }
    // Only slots the pipeline declares are bound. The stride comes from the pipeline's buffer
    // layout and the offset from set_vertex_buffer, and empty slots are skipped.
    for (std::size_t slot = 0; slot < p.buffers.size() && slot < vertex_buffers.size(); ++slot) {
      const auto& vb = vertex_buffers[slot];
      if (vb.buffer == nullptr) continue;
      glVertexArrayVertexBuffer(p.vao, static_cast<GLuint>(slot), vb.buffer->id,
                                static_cast<GLintptr>(vb.offset),
                                static_cast<GLsizei>(p.buffers[slot].array_stride));
    }
  }
};

GLenum gl_topology(PrimitiveTopology t) {
  switch (t) {
    case PrimitiveTopology::PointList: return GL_POINTS;
    case PrimitiveTopology::LineList: return GL_LINES;
    case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
    case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
    case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
  }
  // Reached only for a value outside the enumerators; such a value draws triangles.
  return GL_TRIANGLES;
}

// These targets hold several layers, so one layer must be picked when attaching to a framebuffer.
bool layered(const detail::TextureImpl& t) {
  return t.target == GL_TEXTURE_2D_ARRAY || t.target == GL_TEXTURE_3D ||
         t.target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

void attach(GLuint fbo, GLenum attachment, const detail::TextureViewImpl& view) {
  const auto& t = *view.texture;
  // Layered textures attach the single layer base_layer at base_mip; others attach the whole mip
  // level.
  if (layered(t)) {
    glNamedFramebufferTextureLayer(fbo, attachment, t.id, static_cast<GLint>(view.base_mip),
                                   static_cast<GLint>(view.base_layer));
  } else {
    glNamedFramebufferTexture(fbo, attachment, t.id, static_cast<GLint>(view.base_mip));
  }
}

std::pair<std::uint32_t, std::uint32_t> view_size(const detail::TextureViewImpl& view) {
  const auto& s = view.texture->descriptor.size;
  // Each mip halves the size, with a floor of 1: a 100x60 texture at mip 3 gives 12x7, and at mip
  // 7 gives 1x1 where the shift alone would give 0.
  return {std::max(1u, s.width >> view.base_mip), std::max(1u, s.height >> view.base_mip)};
}

void sub_image(const detail::TextureImpl& t, std::uint32_t mip, const Origin3d& o,
               const Extent3d& e, GLenum format, GLenum type, const void* pixels) {
  const auto level = static_cast<GLint>(mip);
  // 1D and 2D have their own calls; every other target, such as arrays, 3D and cube maps, goes
  // through the 3D call, where z picks the layer or slice.
  switch (t.target) {
    case GL_TEXTURE_1D:
      glTextureSubImage1D(t.id, level, static_cast<GLint>(o.x), static_cast<GLsizei>(e.width),
                          format, type, pixels);
      break;
    case GL_TEXTURE_2D:
      glTextureSubImage2D(t.id, level, static_cast<GLint>(o.x), static_cast<GLint>(o.y),
                          static_cast<GLsizei>(e.width), static_cast<GLsizei>(e.height), format,
                          type, pixels);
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
  // A worked case: width 10 at 4 bytes per texel gives row = 40; with bytes_per_row 256, height 3,
  // 2 layers and rows_per_image unset (so 3), the result is offset + 256*(3*1 + 2) + 40 = offset +
  // 1320.
  const std::uint64_t row = std::uint64_t{size.width} * texel_bytes;
  // Without bytes_per_row the pitch is the tight row size. That is accepted only for a single row,
  // as the next check demands.
  const std::uint64_t pitch = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
  if (pitch < row) return std::unexpected(std::string("bytes_per_row smaller than a row"));
  if (!layout.bytes_per_row && (size.height > 1 || size.depth_or_array_layers > 1))
    return std::unexpected(std::string("bytes_per_row is needed for more than one row"));
  const std::uint64_t rows = layout.rows_per_image.value_or(size.height);
  if (rows < size.height) return std::unexpected(std::string("rows_per_image smaller than the height"));
  // An empty copy needs no bytes beyond the offset. Returning here also keeps the unsigned "- 1"
  // terms below from wrapping.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return layout.offset;
  // Every image but the last takes rows*pitch, and the last image's rows but its final one take
  // pitch each. The final row needs only its own bytes, not a full pitch.
  return layout.offset + pitch * (rows * (size.depth_or_array_layers - 1) + (size.height - 1)) + row;
}

// Whether the copy region lies inside the mip level of the texture.
bool region_fits(const detail::TextureImpl& t, std::uint32_t mip, const Origin3d& o,
                 const Extent3d& e) {
  const auto& d = t.descriptor;
  // A mip index at or past the texture's count never fits.
  if (mip >= d.mip_level_count) return false;
  const std::uint64_t w = std::max(1u, d.size.width >> mip);
  // 1D textures have height 1 at every level. Only 3D textures shrink in depth per mip; array
  // layer counts stay the same.
  const std::uint64_t h = d.dimension == TextureDimension::D1 ? 1 : std::max(1u, d.size.height >> mip);
  // For example, a 3D texture of 64x64x16 at mip 2 allows 16x16x4.
  const std::uint64_t z = d.dimension == TextureDimension::D3 ? std::max(1u, d.size.depth_or_array_layers >> mip)
                                                              : d.size.depth_or_array_layers;
  // The sums are done in 64 bits, so a large origin plus extent cannot wrap past the limit.
  return o.x + std::uint64_t{e.width} <= w && o.y + std::uint64_t{e.height} <= h &&
         o.z + std::uint64_t{e.depth_or_array_layers} <= z;
}

void set_pixel_store(GLenum row_length, GLenum image_height, const TexelCopyBufferLayout& layout,
                     const Extent3d& size, std::uint32_t texel_bytes) {
  // GL wants the row length in texels, not bytes: a 256-byte pitch at 4 bytes per texel becomes
  // 64. The image height is given in rows. Callers reset both to 0 after the transfer.
  const std::uint32_t pitch = layout.bytes_per_row.value_or(size.width * texel_bytes);
  glPixelStorei(row_length, texel_bytes > 0 ? static_cast<GLint>(pitch / texel_bytes) : 0);
  glPixelStorei(image_height, static_cast<GLint>(layout.rows_per_image.value_or(size.height)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Render pass

struct RenderPass::State {
  // A copy of one colour attachment's settings, taken at begin_render_pass and used when end
  // replays the pass.
  struct ColorAttachment {
    std::shared_ptr<detail::TextureViewImpl> view, resolve;
    LoadOp load = LoadOp::Clear;
    StoreOp store = StoreOp::Store;
    Color clear;
  };
  // The command list is shared with the encoder; end appends the replay closure to it.
  std::shared_ptr<detail::CommandList> list;
  std::string label;
  std::vector<ColorAttachment> colors;
  std::shared_ptr<detail::TextureViewImpl> depth;
  RenderPassDepthStencilAttachment depth_ops;
  // Width, height and sample count come from the first attachment; the others must match them.
  std::uint32_t width = 0, height = 0;
  std::uint32_t sample_count = 1;
  // Any failed check clears this flag, and end then records nothing for the whole pass.
  bool valid = true;
  bool ended = false;
  // Each recorded call becomes a closure run at submit against one PassExec.
  std::vector<std::function<void(PassExec&)>> commands;

  DeviceImpl& device() { return *list->device; }
  void invalid(const std::string& why) {
    valid = false;
    device().report(ErrorType::Validation, "render pass \"" + label + "\": " + why);
  }
};

RenderPass::RenderPass(std::unique_ptr<State> state) : m_state(std::move(state)) {}
RenderPass::RenderPass(RenderPass&&) noexcept = default;
// The pass being replaced is ended first, so it is still recorded and the encoder's pass_open flag
// is cleared.
RenderPass& RenderPass::operator=(RenderPass&& other) noexcept {
  if (this != &other) {
    end();
    m_state = std::move(other.m_state);
  }
  return *this;
}
// A pass dropped without end is still recorded on destruction, and it releases the encoder for the
// next pass.
RenderPass::~RenderPass() { end(); }

RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
  auto state = std::make_unique<RenderPass::State>();
  state->list = m_list;
  state->label = descriptor.label;
  auto& device = *m_list->device;
  // pass_open is set even when this pass is invalid, so the returned pass must be ended or
  // destroyed before the encoder accepts more work.
  if (m_list->pass_open || m_list->finished) {
    state->invalid(m_list->finished ? "the encoder is finished" : "another pass is open");
  }
  m_list->pass_open = true;
  bool sized = false;
  // The first attachment seen fixes the size and sample count; any later mismatch invalidates the
  // pass.
  auto take_size = [&](const detail::TextureViewImpl& view) {
    auto [w, h] = view_size(view);
    const auto samples = view.texture->descriptor.sample_count;
    if (!sized) {
      state->width = w;
      state->height = h;
      state->sample_count = samples;
      sized = true;
    } else if (w != state->width || h != state->height || samples != state->sample_count) {
      state->invalid("attachments differ in size or sample count");
    }
  };
  for (const auto& attachment : descriptor.color_attachments) {
    if (attachment.view == nullptr || !*attachment.view) {
      state->invalid("a colour attachment has no view");
      continue;
    }
    const auto& view = attachment.view->m_impl;
    // A foreign texture fails the pass without a message of this pass's own.
    if (!detail::check_owner(device, view->texture->device.get(), "colour attachment")) {
      state->valid = false;
      continue;
    }
    // A texture with no GL object is allowed only when it belongs to a window surface.
    if ((view->texture->descriptor.usage & TextureUsage::RenderAttachment) == 0 ||
        (view->texture->id == 0 && view->texture->surface == nullptr)) {
      state->invalid("texture \"" + view->texture->descriptor.label + "\" is not a render attachment");
      continue;
    }
    take_size(*view);
    RenderPass::State::ColorAttachment color{view, nullptr, attachment.load_op, attachment.store_op,
                                             attachment.clear_value};
    // A resolve target must be single-sampled and the same size as a multisampled view. The copy
    // into it happens at the end of the replayed pass.
    if (attachment.resolve_target != nullptr && *attachment.resolve_target) {
      color.resolve = attachment.resolve_target->m_impl;
      if (view->texture->descriptor.sample_count == 1 ||
          color.resolve->texture->descriptor.sample_count != 1 ||
          view_size(*color.resolve) != view_size(*view)) {
        state->invalid("resolve target must be single-sampled, the size of a multisampled view");
      }
    }
    state->colors.push_back(std::move(color));
  }
  if (descriptor.depth_stencil_attachment) {
    const auto& d = *descriptor.depth_stencil_attachment;
    // A missing view or a format that is not a depth format invalidates the pass but leaves its
    // colour attachments in place.
    if (d.view == nullptr || !*d.view || !is_depth_format(d.view->m_impl->texture->descriptor.format)) {
      state->invalid("the depth attachment needs a depth texture view");
    } else {
      state->depth = d.view->m_impl;
      state->depth_ops = d;
      take_size(*state->depth);
    }
  }
  // A pass with no usable attachment has no size, so it is rejected.
  if (!sized) state->invalid("no attachments");
  (void)device;
  return RenderPass(std::move(state));
}

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  if (!m_state || m_state->ended) return;
  auto impl = pipeline.m_impl;
  if (impl == nullptr) return m_state->invalid("empty pipeline");
  if (!detail::check_owner(m_state->device(), impl->device.get(), "render pipeline")) {
    m_state->valid = false;
    return;
  }
  // Only valid pipelines are compared. An invalid one is kept and becomes null at replay, so the
  // draws after it are skipped.
  if (impl->valid && impl->descriptor.multisample.count != m_state->sample_count) {
    return m_state->invalid("pipeline \"" + impl->descriptor.label + "\" sample count differs from the attachments'");
  }
  m_state->commands.push_back([impl](PassExec& exec) {
    // Setting an invalid pipeline clears the current one, so draws do nothing until a valid
    // pipeline is set again.
    exec.pipeline = impl->valid ? impl : nullptr;
    if (exec.pipeline) detail::apply_pipeline_state(*impl);
  });
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                std::span<const std::uint32_t> dynamic_offsets) {
  if (!m_state || m_state->ended) return;
  auto impl = group.m_impl;
  if (impl == nullptr || index >= 4) return m_state->invalid("bind group slot " + std::to_string(index));
  if (!detail::check_owner(m_state->device(), impl->device.get(), "bind group")) {
    m_state->valid = false;
    return;
  }
  if (!impl->valid) return m_state->invalid("invalid bind group");
  std::vector<std::uint32_t> offsets(dynamic_offsets.begin(), dynamic_offsets.end());
  // Only the slot is recorded here; the resources are bound at each draw by prepare_draw.
  m_state->commands.push_back([impl, index, offsets = std::move(offsets)](PassExec& exec) {
    exec.groups[index] = {impl, offsets};
  });
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset) {
  if (!m_state || m_state->ended) return;
  auto impl = buffer.m_impl;
  if (impl == nullptr || slot >= 16) return m_state->invalid("vertex buffer slot " + std::to_string(slot));
  if (!detail::check_owner(m_state->device(), impl->device.get(), "vertex buffer")) {
    m_state->valid = false;
    return;
  }
  if ((impl->descriptor.usage & BufferUsage::Vertex) == 0)
    return m_state->invalid("buffer \"" + impl->descriptor.label + "\" lacks Vertex usage");
  // The buffer is attached to the pipeline's vertex array only at draw time, so the order against
  // set_pipeline does not matter.
  m_state->commands.push_back([impl, slot, offset](PassExec& exec) {
    exec.vertex_buffers[slot] = {impl, offset};
  });
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset) {
  if (!m_state || m_state->ended) return;
  auto impl = buffer.m_impl;
  if (impl == nullptr || (impl->descriptor.usage & BufferUsage::Index) == 0)
    return m_state->invalid("index buffer lacks Index usage");
  if (!detail::check_owner(m_state->device(), impl->device.get(), "index buffer")) {
    m_state->valid = false;
    return;
  }
  m_state->commands.push_back([impl, format, offset](PassExec& exec) {
    exec.index_buffer = impl;
    exec.index_format = format;
    exec.index_offset = offset;
  });
}

void RenderPass::set_viewport(float x, float y, float width, float height, float min_depth,
                              float max_depth) {
  if (!m_state || m_state->ended) return;
  m_state->commands.push_back([=](PassExec& exec) {
    // The window framebuffer counts y from the bottom: with fb_height 600, y 100 and height 200,
    // GL gets y 300.
    const float gl_y = exec.flip ? static_cast<float>(exec.fb_height) - y - height : y;
    glViewportIndexedf(0, x, gl_y, width, height);
    glDepthRangef(min_depth, max_depth);
  });
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                  std::uint32_t height) {
  if (!m_state || m_state->ended) return;
  // The check is done in 64 bits to avoid wrapping. For example, x 700 with width 200 on an
  // 800-wide attachment invalidates the whole pass.
  if (std::uint64_t{x} + width > m_state->width || std::uint64_t{y} + height > m_state->height) {
    return m_state->invalid("scissor rectangle outside the attachments");
  }
  m_state->commands.push_back([=](PassExec& exec) {
    // The same bottom-up conversion as set_viewport, done on integers.
    const auto gl_y = exec.flip ? static_cast<GLint>(exec.fb_height) - static_cast<GLint>(y + height)
                                : static_cast<GLint>(y);
    glScissor(static_cast<GLint>(x), gl_y, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  });
}

void RenderPass::set_blend_constant(const Color& c) {
  if (!m_state || m_state->ended) return;
  m_state->commands.push_back([c](PassExec&) {
    glBlendColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                 static_cast<float>(c.a));
  });
}

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count,
                      std::uint32_t first_vertex, std::uint32_t first_instance) {
  if (!m_state || m_state->ended) return;
  m_state->commands.push_back([=](PassExec& exec) {
    // Draws without a valid pipeline, or with zero vertices or instances, are dropped at replay
    // without an error.
    if (exec.pipeline == nullptr || vertex_count == 0 || instance_count == 0) return;
    exec.prepare_draw();
    glDrawArraysInstancedBaseInstance(gl_topology(exec.pipeline->descriptor.primitive.topology),
                                      static_cast<GLint>(first_vertex),
                                      static_cast<GLsizei>(vertex_count),
                                      static_cast<GLsizei>(instance_count), first_instance);
  });
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count,
                              std::uint32_t first_index, std::int32_t base_vertex,
                              std::uint32_t first_instance) {
  if (!m_state || m_state->ended) return;
  m_state->commands.push_back([=](PassExec& exec) {
    if (exec.pipeline == nullptr || exec.index_buffer == nullptr || index_count == 0) return;
    exec.prepare_draw();
    // The index buffer is attached to the pipeline's vertex array at every draw, because the
    // pipeline or the buffer may have changed since the last one.
    glVertexArrayElementBuffer(exec.pipeline->vao, exec.index_buffer->id);
    const bool wide = exec.index_format == IndexFormat::Uint32;
    // The byte offset adds the first index times the index size: first_index 10 with Uint16 adds
    // 20 bytes.
    const std::uint64_t offset = exec.index_offset + std::uint64_t{first_index} * (wide ? 4 : 2);
    glDrawElementsInstancedBaseVertexBaseInstance(
        gl_topology(exec.pipeline->descriptor.primitive.topology),
        static_cast<GLsizei>(index_count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)),
        static_cast<GLsizei>(instance_count), base_vertex, first_instance);
  });
}

void RenderPass::end() {
  if (!m_state || m_state->ended) return;
  // Marking the pass ended first makes later calls on it, and the destructor, return early.
  m_state->ended = true;
  auto& list = *m_state->list;
  list.pass_open = false;
  if (!m_state->valid) return;
  // Ownership of the state moves into the closure, leaving m_state null, so this RenderPass object
  // can no longer touch it.
  auto state = std::shared_ptr<State>(std::move(m_state));
  list.commands.push_back([state](DeviceImpl& device) {
    // Each replay starts from a fresh PassExec with no pipeline or bindings.
    PassExec exec{device, nullptr, {}, {}, nullptr};
    GLuint fbo = 0;
    const detail::SurfaceImpl* surface = nullptr;
    // If any colour attachment belongs to a window surface, the pass draws into that window's
    // default framebuffer, and the last such attachment decides which window.
    for (const auto& c : state->colors) {
      if (c.view->texture->surface != nullptr) surface = c.view->texture->surface;
    }
    if (surface != nullptr) {
      surface->make_current_on(*device.context);
      exec.flip = true;
      exec.fb_height = surface->drawable_size().second;
      // Offscreen passes run with an upper-left origin, which is restored after the pass; the
      // window's framebuffer is drawn with a lower-left origin, and the flip flag corrects the
      // rectangles.
      glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
      // The surface formats are plain unorm: a window system that picked an sRGB-capable
      // framebuffer must not encode what is written.
      glDisable(GL_FRAMEBUFFER_SRGB);
    } else {
      // Offscreen passes build a framebuffer for each replay and delete it at the end, so no
      // framebuffer objects are cached across submits.
      glCreateFramebuffers(1, &fbo);
      std::vector<GLenum> buffers;
      for (std::size_t i = 0; i < state->colors.size(); ++i) {
        const auto att = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        attach(fbo, att, *state->colors[i].view);
        buffers.push_back(att);
      }
      if (state->depth) {
        // The combined depth-stencil format goes to the joint attachment point so that its stencil
        // is attached too.
        const bool stencil = state->depth->texture->descriptor.format == TextureFormat::Depth24PlusStencil8;
        attach(fbo, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, *state->depth);
      }
      glNamedFramebufferDrawBuffers(fbo, static_cast<GLsizei>(buffers.size()), buffers.data());
      // An incomplete framebuffer skips the whole pass, so none of its recorded commands run.
      if (glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        device.report(ErrorType::Validation, "render pass \"" + state->label + "\": incomplete framebuffer");
        glDeleteFramebuffers(1, &fbo);
        return;
      }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    // GL clears respect the scissor and the colour mask, so both are reset to let the load clears
    // cover whole attachments.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (std::size_t i = 0; i < state->colors.size(); ++i) {
      const auto& c = state->colors[i];
      if (c.load != LoadOp::Clear) continue;
      const auto format = c.view->format;
      const auto index = static_cast<GLint>(i);
      // Integer formats need the integer clear calls. The Color components are cast, so 255.0
      // becomes 255.
      if (format == TextureFormat::R32Uint || format == TextureFormat::Rgba8Uint) {
        const GLuint v[4] = {static_cast<GLuint>(c.clear.r), static_cast<GLuint>(c.clear.g),
                             static_cast<GLuint>(c.clear.b), static_cast<GLuint>(c.clear.a)};
        glClearNamedFramebufferuiv(fbo, GL_COLOR, index, v);
      } else if (format == TextureFormat::R32Sint) {
        const GLint v[4] = {static_cast<GLint>(c.clear.r), static_cast<GLint>(c.clear.g),
                            static_cast<GLint>(c.clear.b), static_cast<GLint>(c.clear.a)};
        glClearNamedFramebufferiv(fbo, GL_COLOR, index, v);
      } else {
        const float v[4] = {static_cast<float>(c.clear.r), static_cast<float>(c.clear.g),
                            static_cast<float>(c.clear.b), static_cast<float>(c.clear.a)};
        glClearNamedFramebufferfv(fbo, GL_COLOR, index, v);
      }
    }
    // A read-only depth attachment is never cleared. The depth mask is turned on because the clear
    // honours it and an earlier pipeline may have left it off.
    if (state->depth && state->depth_ops.depth_load_op == LoadOp::Clear &&
        !state->depth_ops.depth_read_only) {
      glDepthMask(GL_TRUE);
      const float d = state->depth_ops.depth_clear_value;
      glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &d);
    }
    const auto w = static_cast<GLsizei>(state->width), h = static_cast<GLsizei>(state->height);
    // The default viewport and scissor cover the whole attachment, shifted to the top of a taller
    // window when flipped, until the recorded set_viewport or set_scissor_rect calls replace them.
    glViewportIndexedf(0, 0, exec.flip ? static_cast<float>(exec.fb_height) - static_cast<float>(h) : 0,
                       static_cast<float>(w), static_cast<float>(h));
    glDepthRangef(0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, exec.flip ? static_cast<GLint>(exec.fb_height) - h : 0, w, h);

    // The recorded calls run in order, sharing exec across them.
    for (auto& command : state->commands) command(exec);
    glDisable(GL_SCISSOR_TEST);

    // Resolves run after all draws and copy each multisampled colour attachment into its resolve
    // target with a same-size blit.
    for (std::size_t i = 0; i < state->colors.size(); ++i) {
      const auto& c = state->colors[i];
      if (c.resolve == nullptr) continue;
      GLuint resolve_fbo = 0;
      glCreateFramebuffers(1, &resolve_fbo);
      attach(resolve_fbo, GL_COLOR_ATTACHMENT0, *c.resolve);
      glNamedFramebufferDrawBuffer(resolve_fbo, GL_COLOR_ATTACHMENT0);
      glNamedFramebufferReadBuffer(fbo, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i));
      glBlitNamedFramebuffer(fbo, resolve_fbo, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
      glDeleteFramebuffers(1, &resolve_fbo);
    }
    // Storage writes made by the draws become visible to later work.
    if (exec.storage_used) glMemoryBarrier(GL_ALL_BARRIER_BITS);
    // The clip origin and sRGB state are put back to what the other passes expect.
    if (exec.flip) {
      glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
      glEnable(GL_FRAMEBUFFER_SRGB);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
  });
}

// ---------------------------------------------------------------------------------------------
// Compute pass

struct ComputePass::State {
  std::shared_ptr<detail::CommandList> list;
  std::string label;
  bool valid = true;
  bool ended = false;
  std::shared_ptr<detail::ComputePipelineImpl> pipeline;
  std::array<BoundGroup, 4> groups;
  // Compute commands need no shared state, so each closure applies its binding or dispatch
  // directly when replayed.
  std::vector<std::function<void()>> commands;

  void invalid(const std::string& why) {
    valid = false;
    list->device->report(ErrorType::Validation, "compute pass \"" + label + "\": " + why);
  }
};

ComputePass::ComputePass(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ComputePass::ComputePass(ComputePass&&) noexcept = default;
ComputePass& ComputePass::operator=(ComputePass&& other) noexcept {
  if (this != &other) {
    end();
    m_state = std::move(other.m_state);
  }
  return *this;
}
ComputePass::~ComputePass() { end(); }

ComputePass CommandEncoder::begin_compute_pass(const ComputePassDescriptor& descriptor) {
  auto state = std::make_unique<ComputePass::State>();
  state->list = m_list;
  state->label = descriptor.label;
  // As with render passes, pass_open is set even when this pass is invalid.
  if (m_list->pass_open || m_list->finished) state->invalid("the encoder is not open for a pass");
  m_list->pass_open = true;
  return ComputePass(std::move(state));
}

void ComputePass::set_pipeline(const ComputePipeline& pipeline) {
  if (!m_state || m_state->ended) return;
  auto impl = pipeline.m_impl;
  // A missing or foreign pipeline fails the pass without a message of this pass's own.
  if (impl == nullptr || !detail::check_owner(*m_state->list->device, impl->device.get(), "compute pipeline")) {
    m_state->valid = false;
    return;
  }
  // The program is used at replay only if valid; an invalid pipeline also makes its dispatches
  // skip.
  m_state->commands.push_back([impl] {
    if (impl->valid) glUseProgram(impl->program);
  });
  // The pipeline is also kept at record time so dispatch_workgroups can require one.
  m_state->pipeline = impl;
}

void ComputePass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                 std::span<const std::uint32_t> dynamic_offsets) {
  if (!m_state || m_state->ended) return;
  auto impl = group.m_impl;
  if (impl == nullptr || index >= 4 || !impl->valid) return m_state->invalid("invalid bind group");
  if (!detail::check_owner(*m_state->list->device, impl->device.get(), "bind group")) {
    m_state->valid = false;
    return;
  }
  std::vector<std::uint32_t> offsets(dynamic_offsets.begin(), dynamic_offsets.end());
  m_state->commands.push_back([impl, index, offsets = std::move(offsets)] {
    // Unlike render passes, bindings are applied right away at replay, in recorded order, before
    // the dispatches that follow them.
    detail::bind_group_resources(*impl, index, offsets);
  });
}

void ComputePass::dispatch_workgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if (!m_state || m_state->ended) return;
  // A dispatch before any set_pipeline invalidates the whole pass.
  if (m_state->pipeline == nullptr) return m_state->invalid("dispatch without a pipeline");
  const auto limit = m_state->list->device->limits.max_compute_workgroups_per_dimension;
  if (x > limit || y > limit || z > limit) return m_state->invalid("workgroup count beyond the limit");
  auto pipeline = m_state->pipeline;
  m_state->commands.push_back([pipeline, x, y, z] {
    // A zero count in any dimension dispatches nothing.
    if (!pipeline->valid || x == 0 || y == 0 || z == 0) return;
    glDispatchCompute(x, y, z);
    // Storage writes become visible to whatever reads them next, as WebGPU's passes promise.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
  });
}

void ComputePass::end() {
  if (!m_state || m_state->ended) return;
  m_state->ended = true;
  m_state->list->pass_open = false;
  if (!m_state->valid) return;
  // The pass's closures move into a single command-list entry, so they run together at submit in
  // recorded order.
  auto commands = std::move(m_state->commands);
  m_state->list->commands.push_back([commands = std::move(commands)](DeviceImpl&) {
    for (const auto& command : commands) command();
  });
}

// ---------------------------------------------------------------------------------------------
// Encoder

CommandEncoder Device::create_command_encoder(const CommandEncoderDescriptor& descriptor) const {
  CommandEncoder encoder;
  // The list is shared by the encoder, the passes it begins and the CommandBuffer that finish
  // returns.
  encoder.m_list = std::make_shared<detail::CommandList>();
  encoder.m_list->device = m_impl;
  encoder.m_list->label = descriptor.label;
  return encoder;
}

namespace {
// Copies are refused while a pass is open or after finish, with an error naming the call.
bool encoder_open(detail::CommandList& list, const char* what) {
  if (!list.pass_open && !list.finished) return true;
  list.device->report(ErrorType::Validation, std::string(what) + ": the encoder is not open");
  return false;
}
}  // namespace

void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                           const Buffer& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_buffer_to_buffer")) return;
  auto src = source.m_impl, dst = destination.m_impl;
  // Empty or foreign buffers return without recording anything.
  if (!src || !dst || !detail::check_owner(device, src->device.get(), "buffer") ||
      !detail::check_owner(device, dst->device.get(), "buffer"))
    return;
  // Sizes must be multiples of 4; offsets are only checked against the buffer sizes.
  if ((src->descriptor.usage & BufferUsage::CopySrc) == 0 ||
      (dst->descriptor.usage & BufferUsage::CopyDst) == 0 ||
      source_offset + size > src->descriptor.size ||
      destination_offset + size > dst->descriptor.size || size % 4 != 0) {
    device.report(ErrorType::Validation, "copy_buffer_to_buffer: usage, range or alignment");
    return;
  }
  m_list->commands.push_back([=](DeviceImpl&) {
    // A zero-size copy passes validation but makes no GL call.
    if (size > 0)
      glCopyNamedBufferSubData(src->id, dst->id, static_cast<GLintptr>(source_offset),
                               static_cast<GLintptr>(destination_offset), static_cast<GLsizeiptr>(size));
  });
}

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTextureInfo& source,
                                            const Buffer& destination,
                                            const TexelCopyBufferLayout& layout,
                                            const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_texture_to_buffer")) return;
  if (source.texture == nullptr || !*source.texture || !destination) return;
  auto tex = source.texture->m_impl;
  auto dst = destination.m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture") ||
      !detail::check_owner(device, dst->device.get(), "buffer"))
    return;
  // gl_format gives the bytes per texel plus the GL format and type; a size of 0 marks a format
  // that cannot be copied.
  const auto f = detail::gl_format(tex->descriptor.format);
  auto extent = linear_extent(layout, size, f.bytes);
  std::string problem;
  // The checks run in order and only the first failure is reported.
  if (tex->id == 0) problem = "the texture cannot be read";
  else if ((tex->descriptor.usage & TextureUsage::CopySrc) == 0) problem = "texture lacks CopySrc";
  else if ((dst->descriptor.usage & BufferUsage::CopyDst) == 0) problem = "buffer lacks CopyDst";
  else if (tex->descriptor.sample_count != 1 || f.bytes == 0) problem = "format or sample count cannot be copied";
  else if (layout.bytes_per_row && *layout.bytes_per_row % 256 != 0) problem = "bytes_per_row must be a multiple of 256";
  else if (!extent) problem = extent.error();
  else if (*extent > dst->descriptor.size) problem = "the copy does not fit the buffer";
  else if (!region_fits(*tex, source.mip_level, source.origin, size)) problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation, "copy_texture_to_buffer: " + problem);
    return;
  }
  const auto mip = source.mip_level;
  const auto origin = source.origin;
  m_list->commands.push_back([=](DeviceImpl&) {
    // With a pack buffer bound, the pointer argument is a byte offset into that buffer, and the
    // size given is the room left after the offset.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, dst->id);
    set_pixel_store(GL_PACK_ROW_LENGTH, GL_PACK_IMAGE_HEIGHT, layout, size, f.bytes);
    glGetTextureSubImage(tex->id, static_cast<GLint>(mip), static_cast<GLint>(origin.x),
                         static_cast<GLint>(origin.y), static_cast<GLint>(origin.z),
                         static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height),
                         static_cast<GLsizei>(size.depth_or_array_layers), f.external, f.type,
                         static_cast<GLsizei>(dst->descriptor.size - layout.offset),
                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(layout.offset)));
    // The pack state is reset so later reads into client memory use tight rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_IMAGE_HEIGHT, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  });
}

void CommandEncoder::copy_buffer_to_texture(const Buffer& source, const TexelCopyBufferLayout& layout,
                                            const TexelCopyTextureInfo& destination,
                                            const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_buffer_to_texture")) return;
  if (destination.texture == nullptr || !*destination.texture || !source) return;
  auto tex = destination.texture->m_impl;
  auto src = source.m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture") ||
      !detail::check_owner(device, src->device.get(), "buffer"))
    return;
  const auto f = detail::gl_format(tex->descriptor.format);
  auto extent = linear_extent(layout, size, f.bytes);
  std::string problem;
  if (tex->id == 0 || f.bytes == 0 || tex->descriptor.sample_count != 1) problem = "the texture cannot be written";
  else if ((tex->descriptor.usage & TextureUsage::CopyDst) == 0) problem = "texture lacks CopyDst";
  else if ((src->descriptor.usage & BufferUsage::CopySrc) == 0) problem = "buffer lacks CopySrc";
  else if (layout.bytes_per_row && *layout.bytes_per_row % 256 != 0) problem = "bytes_per_row must be a multiple of 256";
  else if (!extent) problem = extent.error();
  else if (*extent > src->descriptor.size) problem = "the copy reads past the buffer";
  else if (!region_fits(*tex, destination.mip_level, destination.origin, size)) problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation, "copy_buffer_to_texture: " + problem);
    return;
  }
  const auto mip = destination.mip_level;
  const auto origin = destination.origin;
  m_list->commands.push_back([=](DeviceImpl&) {
    // With an unpack buffer bound, sub_image reads from the buffer starting at layout.offset.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, src->id);
    set_pixel_store(GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, layout, size, f.bytes);
    sub_image(*tex, mip, origin, size, f.external, f.type,
              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(layout.offset)));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  });
}

void CommandEncoder::copy_texture_to_texture(const TexelCopyTextureInfo& source,
                                             const TexelCopyTextureInfo& destination,
                                             const Extent3d& size) {
  auto& device = *m_list->device;
  if (!encoder_open(*m_list, "copy_texture_to_texture")) return;
  if (source.texture == nullptr || destination.texture == nullptr || !*source.texture ||
      !*destination.texture)
    return;
  auto src = source.texture->m_impl, dst = destination.texture->m_impl;
  if (!detail::check_owner(device, src->device.get(), "texture") ||
      !detail::check_owner(device, dst->device.get(), "texture"))
    return;
  // Both textures need GL objects and matching sample counts, and both regions must fit their mip
  // levels.
  if (src->id == 0 || dst->id == 0 || (src->descriptor.usage & TextureUsage::CopySrc) == 0 ||
      (dst->descriptor.usage & TextureUsage::CopyDst) == 0 ||
      src->descriptor.sample_count != dst->descriptor.sample_count ||
      !region_fits(*src, source.mip_level, source.origin, size) ||
      !region_fits(*dst, destination.mip_level, destination.origin, size)) {
    device.report(ErrorType::Validation, "copy_texture_to_texture: usage, samples or region");
    return;
  }
  // Copies of both infos are captured, since the caller's structs may not live until submit.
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
  if (!encoder_open(*m_list, "clear_buffer") || !buffer) return;
  auto impl = buffer.m_impl;
  if (!detail::check_owner(device, impl->device.get(), "buffer")) return;
  // By default the clear runs to the end of the buffer: size 100 at offset 40 clears 60 bytes, and
  // an offset past the end gives 0.
  const std::uint64_t length = size.value_or(impl->descriptor.size > offset ? impl->descriptor.size - offset : 0);
  if (offset + length > impl->descriptor.size || (impl->descriptor.usage & BufferUsage::CopyDst) == 0) {
    device.report(ErrorType::Validation, "clear_buffer: range or usage");
    return;
  }
  m_list->commands.push_back([=](DeviceImpl&) {
    // Null data clears the range to zeros, one byte at a time in GL_R8 terms.
    if (length > 0)
      glClearNamedBufferSubData(impl->id, GL_R8, static_cast<GLintptr>(offset),
                                static_cast<GLsizeiptr>(length), GL_RED, GL_UNSIGNED_BYTE, nullptr);
  });
}

CommandBuffer CommandEncoder::finish() {
  if (m_list->pass_open) {
    m_list->device->report(ErrorType::Validation, "finish with a pass still open");
  }
  // The encoder is marked finished even when a pass is still open, so it rejects further passes
  // and copies either way.
  m_list->finished = true;
  CommandBuffer buffer;
  buffer.m_list = m_list;
  return buffer;
}

// ---------------------------------------------------------------------------------------------
// Queue

void Queue::write_buffer(const Buffer& buffer, std::uint64_t offset, std::span<const std::byte> data) const {
  auto& device = *m_device;
  if (!buffer) return;
  auto impl = buffer.m_impl;
  if (!detail::check_owner(device, impl->device.get(), "buffer")) return;
  // offset > size is tested before size - offset, so the subtraction cannot wrap.
  if ((impl->descriptor.usage & BufferUsage::CopyDst) == 0 || offset % 4 != 0 ||
      data.size() % 4 != 0 || offset > impl->descriptor.size ||
      data.size() > impl->descriptor.size - offset) {
    device.report(ErrorType::Validation, "write_buffer to \"" + impl->descriptor.label +
                                             "\": usage, range or alignment");
    return;
  }
  // An empty write is valid but queues nothing.
  if (data.empty()) return;
  // The data is copied now, so the caller's span may go away before submit runs the write.
  device.pending_writes.push_back([impl, offset, bytes = std::vector<std::byte>(data.begin(), data.end())] {
    glNamedBufferSubData(impl->id, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes.size()),
                         bytes.data());
  });
}

void Queue::write_texture(const TexelCopyTextureInfo& destination, std::span<const std::byte> data,
                          const TexelCopyBufferLayout& layout, const Extent3d& size) const {
  auto& device = *m_device;
  if (destination.texture == nullptr || !*destination.texture) return;
  auto tex = destination.texture->m_impl;
  if (!detail::check_owner(device, tex->device.get(), "texture")) return;
  const auto f = detail::gl_format(tex->descriptor.format);
  auto extent = linear_extent(layout, size, f.bytes);
  std::string problem;
  if (tex->id == 0 || f.bytes == 0 || tex->descriptor.sample_count != 1) problem = "the texture cannot be written";
  else if ((tex->descriptor.usage & TextureUsage::CopyDst) == 0) problem = "texture lacks CopyDst";
  else if (!extent) problem = extent.error();
  else if (*extent > data.size()) problem = "the data is shorter than the copy";
  else if (!region_fits(*tex, destination.mip_level, destination.origin, size)) problem = "region outside the texture";
  if (!problem.empty()) {
    device.report(ErrorType::Validation, "write_texture to \"" + tex->descriptor.label + "\": " + problem);
    return;
  }
  // An empty region passes validation but uploads nothing.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return;
  // Only the bytes from layout.offset up to the computed extent are kept. The packed copy's offset
  // is 0 because those bytes start at the front.
  std::vector<std::byte> bytes(data.begin() + static_cast<std::ptrdiff_t>(layout.offset),
                               data.begin() + static_cast<std::ptrdiff_t>(*extent));
  TexelCopyBufferLayout packed = layout;
  packed.offset = 0;
  const auto mip = destination.mip_level;
  const auto origin = destination.origin;
  device.pending_writes.push_back([=, bytes = std::move(bytes)] {
    set_pixel_store(GL_UNPACK_ROW_LENGTH, GL_UNPACK_IMAGE_HEIGHT, packed, size, f.bytes);
    sub_image(*tex, mip, origin, size, f.external, f.type, bytes.data());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
  });
}

void Queue::submit(std::span<const CommandBuffer> command_buffers) const {
  auto& device = *m_device;
  device.make_current();
  // On a lost device, queued writes are dropped and no command buffer runs or is marked submitted.
  if (device.lost.load()) {
    device.pending_writes.clear();
    return;
  }
  // Every queued write runs before any command buffer in this submit, including writes made after
  // the buffers were encoded.
  device.flush_pending_writes();
  for (const auto& buffer : command_buffers) {
    if (!buffer) continue;
    auto& list = *buffer.m_list;
    if (!detail::check_owner(device, list.device.get(), "command buffer")) continue;
    // A buffer runs at most once, and only after finish; others are reported and skipped while the
    // rest of the submit continues.
    if (list.submitted || !list.finished) {
      device.report(ErrorType::Validation, "command buffer \"" + list.label +
                                               "\" was already submitted or not finished");
      continue;
    }
    list.submitted = true;
    for (auto& command : list.commands) command(device);
    // Clearing the list releases the resources its closures captured.
    list.commands.clear();
  }
  // Only a robust context can report a reset; one seen after the work marks the device lost, so
  // later submits drop their writes.
  if (device.context->robust && glGetGraphicsResetStatus() != GL_NO_ERROR) {
    device.lose(DeviceLostReason::Unknown, "the GL context was reset");
  }
}

}  // namespace platform::gpu
