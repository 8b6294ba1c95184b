// Render passes: recorded as closures, replayed at submit into a framebuffer of their
// attachments (or a window's default framebuffer, whose origin GL puts at the bottom).
#include "internal.h"

#include <algorithm>
#include <array>

namespace platform::gpu {
namespace {

using detail::DeviceImpl;
// The group set on a slot, with its dynamic offsets copied at record time.
struct BoundGroup {
  std::shared_ptr<detail::BindGroupImpl> group;
  std::vector<std::uint32_t> offsets;
};
struct BoundVertexBuffer {
  std::shared_ptr<detail::BufferImpl> buffer;
  std::uint64_t offset = 0;
};

// State while a recorded render pass runs.
struct PassExec {
  // Replay state for one pass. It is filled in by recorded closures, in order, before the draws
  // that use it.
  DeviceImpl& device;
  // Null until a valid pipeline is set. Draws are skipped while it is null.
  std::shared_ptr<detail::RenderPipelineImpl> pipeline;
  std::array<BoundGroup, 4> groups;
  std::array<BoundVertexBuffer, 16> vertex_buffers;
  std::shared_ptr<detail::BufferImpl> index_buffer;
  IndexFormat index_format = IndexFormat::Uint32;
  std::uint64_t index_offset = 0;
  bool flip = false;           // drawing into a window's default framebuffer
  std::uint32_t fb_height = 0; // its height, to turn top-left rectangles into GL's
  // Set once any group used by a draw holds storage resources. It causes a full memory barrier
  // when the pass ends.
  bool storage_used = false;

  // Runs before every draw. It binds all groups set so far and attaches set vertex buffers to the
  // current pipeline's vertex array, using the stride from that pipeline's layout. Because this
  // happens per draw, set_pipeline and the set_* calls may come in any order before a draw.
  void prepare_draw() {
    const auto& p = *pipeline;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i].group != nullptr) {
        detail::bind_group_resources(*groups[i].group, static_cast<std::uint32_t>(i),
                                     groups[i].offsets);
        storage_used = storage_used || detail::group_has_storage(*groups[i].group);
      }
    }
    // Only slots the pipeline describes are attached. A buffer set on a higher slot is ignored.
    for (std::size_t slot = 0; slot < p.buffers.size() && slot < vertex_buffers.size(); ++slot) {
      const auto& vb = vertex_buffers[slot];
      if (vb.buffer == nullptr)
        continue;
      glVertexArrayVertexBuffer(p.vao, static_cast<GLuint>(slot), vb.buffer->id,
                                static_cast<GLintptr>(vb.offset),
                                static_cast<GLsizei>(p.buffers[slot].array_stride));
    }
  }
};

GLenum gl_topology(PrimitiveTopology t) {
  switch (t) {
  case PrimitiveTopology::PointList:
    return GL_POINTS;
  case PrimitiveTopology::LineList:
    return GL_LINES;
  case PrimitiveTopology::LineStrip:
    return GL_LINE_STRIP;
  case PrimitiveTopology::TriangleList:
    return GL_TRIANGLES;
  case PrimitiveTopology::TriangleStrip:
    return GL_TRIANGLE_STRIP;
  }
  return GL_TRIANGLES;
}

// Textures of these targets must be attached one layer at a time.
bool layered(const detail::TextureImpl& t) {
  return t.target == GL_TEXTURE_2D_ARRAY || t.target == GL_TEXTURE_3D ||
         t.target == GL_TEXTURE_CUBE_MAP_ARRAY;
}

// For layered textures, only base_layer of base_mip is attached. For other textures, the whole
// base_mip level is attached.
void attach(GLuint fbo, GLenum attachment, const detail::TextureViewImpl& view) {
  const auto& t = *view.texture;
  if (layered(t)) {
    glNamedFramebufferTextureLayer(fbo, attachment, t.id, static_cast<GLint>(view.base_mip),
                                   static_cast<GLint>(view.base_layer));
  } else {
    glNamedFramebufferTexture(fbo, attachment, t.id, static_cast<GLint>(view.base_mip));
  }
}

// Size of the texture at the view's base mip, at least 1 in each dimension.
std::pair<std::uint32_t, std::uint32_t> view_size(const detail::TextureViewImpl& view) {
  const auto& s = view.texture->descriptor.size;
  return {std::max(1u, s.width >> view.base_mip), std::max(1u, s.height >> view.base_mip)};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Render pass

struct RenderPass::State {
  struct ColorAttachment {
    // resolve stays null unless a resolve target was given and accepted.
    std::shared_ptr<detail::TextureViewImpl> view, resolve;
    LoadOp load = LoadOp::Clear;
    StoreOp store = StoreOp::Store;
    Color clear;
  };
  std::shared_ptr<detail::CommandList> list;
  std::string label;
  std::vector<ColorAttachment> colors;
  std::shared_ptr<detail::TextureViewImpl> depth;
  RenderPassDepthStencilAttachment depth_ops;
  // Taken from the first attachment. All the others must match it.
  std::uint32_t width = 0, height = 0;
  std::uint32_t sample_count = 1;
  // Cleared by any failed check. Recording continues, but end() drops the pass without handing it
  // to the list.
  bool valid = true;
  bool ended = false;
  // Closures run at submit in recorded order, against one PassExec.
  std::vector<std::function<void(PassExec&)>> commands;

  DeviceImpl& device() { return *list->device; }
  void invalid(const std::string& why) {
    valid = false;
    device().report(ErrorType::Validation, "render pass \"" + label + "\": " + why);
  }
};

RenderPass::RenderPass(std::unique_ptr<State> state) : m_state(std::move(state)) {}
RenderPass::RenderPass(RenderPass&&) noexcept = default;
// The pass being replaced is ended first, so its commands reach its list before its state is
// overwritten.
RenderPass& RenderPass::operator=(RenderPass&& other) noexcept {
  if (this != &other) {
    end();
    m_state = std::move(other.m_state);
  }
  return *this;
}
// A pass dropped without end() is still ended, and its commands are kept if it is valid.
RenderPass::~RenderPass() {
  end();
}

// Each attachment is validated, and the common size is taken from them. pass_open is set even when
// another pass is open or the pass is invalid, and end() clears it.
RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
  auto state = std::make_unique<RenderPass::State>();
  state->list = m_list;
  state->label = descriptor.label;
  auto& device = *m_list->device;
  if (m_list->pass_open || m_list->finished) {
    state->invalid(m_list->finished ? "the encoder is finished" : "another pass is open");
  }
  m_list->pass_open = true;
  bool sized = false;
  // The first attachment fixes size and sample count. For example, a 512x512 colour view with a
  // depth view at mip 1 of a 512x512 texture (256x256) makes the pass invalid.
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
    if (!detail::check_owner(device, view->texture->device.get(), "colour attachment")) {
      state->valid = false;
      continue;
    }
    // The texture needs RenderAttachment usage. A texture without a GL id is accepted only if it
    // belongs to a surface.
    if ((view->texture->descriptor.usage & TextureUsage::RenderAttachment) == 0 ||
        (view->texture->id == 0 && view->texture->surface == nullptr)) {
      state->invalid("texture \"" + view->texture->descriptor.label +
                     "\" is not a render attachment");
      continue;
    }
    take_size(*view);
    RenderPass::State::ColorAttachment color{view, nullptr, attachment.load_op, attachment.store_op,
                                             attachment.clear_value};
    if (attachment.resolve_target != nullptr && *attachment.resolve_target) {
      color.resolve = attachment.resolve_target->m_impl;
      // The colour view must be multisampled. The resolve target must be a real single-sampled
      // texture of the same size at its base mip.
      if (view->texture->descriptor.sample_count == 1 || color.resolve->texture->id == 0 ||
          color.resolve->texture->descriptor.sample_count != 1 ||
          view_size(*color.resolve) != view_size(*view)) {
        state->invalid("resolve target must be single-sampled, the size of a multisampled view");
      }
    }
    state->colors.push_back(std::move(color));
  }
  if (descriptor.depth_stencil_attachment) {
    const auto& d = *descriptor.depth_stencil_attachment;
    if (d.view == nullptr || !*d.view ||
        !is_depth_format(d.view->m_impl->texture->descriptor.format)) {
      state->invalid("the depth attachment needs a depth texture view");
    } else {
      state->depth = d.view->m_impl;
      state->depth_ops = d;
      take_size(*state->depth);
    }
  }
  if (!sized)
    state->invalid("no attachments");
  const bool to_window = std::ranges::any_of(
      state->colors, [](const auto& c) { return c.view->texture->surface != nullptr; });
  // A surface texture is drawn through the window's default framebuffer, which cannot be combined
  // with other colour or depth attachments.
  if (to_window && (state->colors.size() != 1 || state->depth != nullptr)) {
    state->invalid("a surface texture is drawn into as the only attachment");
  }
  (void)device;
  return RenderPass(std::move(state));
}

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
  if (!m_state || m_state->ended)
    return;
  auto impl = pipeline.m_impl;
  if (impl == nullptr)
    return m_state->invalid("empty pipeline");
  if (!detail::check_owner(m_state->device(), impl->device.get(), "render pipeline")) {
    m_state->valid = false;
    return;
  }
  // Blocks until any ahead link has finished. The sample count is then compared only for valid
  // pipelines.
  detail::settle(*impl);
  if (impl->valid && impl->descriptor.multisample.count != m_state->sample_count) {
    return m_state->invalid("pipeline \"" + impl->descriptor.label +
                            "\" sample count differs from the attachments'");
  }
  // An invalid pipeline is still recorded. At replay it clears exec.pipeline, so the draws after
  // it are skipped.
  m_state->commands.push_back([impl](PassExec& exec) {
    exec.pipeline = impl->valid ? impl : nullptr;
    if (exec.pipeline)
      detail::apply_pipeline_state(*impl);
  });
}

void RenderPass::set_bind_group(std::uint32_t index, const BindGroup& group,
                                std::span<const std::uint32_t> dynamic_offsets) {
  if (!m_state || m_state->ended)
    return;
  auto impl = group.m_impl;
  if (impl == nullptr || index >= 4)
    return m_state->invalid("bind group slot " + std::to_string(index));
  if (!detail::check_owner(m_state->device(), impl->device.get(), "bind group")) {
    m_state->valid = false;
    return;
  }
  if (!impl->valid)
    return m_state->invalid("invalid bind group");
  // The offsets are copied, so the caller's span does not need to outlive the call.
  std::vector<std::uint32_t> offsets(dynamic_offsets.begin(), dynamic_offsets.end());
  m_state->commands.push_back([impl, index, offsets = std::move(offsets)](PassExec& exec) {
    exec.groups[index] = {impl, offsets};
  });
}

void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset) {
  if (!m_state || m_state->ended)
    return;
  auto impl = buffer.m_impl;
  if (impl == nullptr || slot >= 16)
    return m_state->invalid("vertex buffer slot " + std::to_string(slot));
  if (!detail::check_owner(m_state->device(), impl->device.get(), "vertex buffer")) {
    m_state->valid = false;
    return;
  }
  if ((impl->descriptor.usage & BufferUsage::Vertex) == 0)
    return m_state->invalid("buffer \"" + impl->descriptor.label + "\" lacks Vertex usage");
  m_state->commands.push_back([impl, slot, offset](PassExec& exec) {
    exec.vertex_buffers[slot] = {impl, offset};
  });
}

void RenderPass::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset) {
  if (!m_state || m_state->ended)
    return;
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
  if (!m_state || m_state->ended)
    return;
  m_state->commands.push_back([=](PassExec& exec) {
    // Origins at the top-left are converted for the window framebuffer. With fb_height 600, y 0
    // and height 100, gl_y is 500.
    const float gl_y = exec.flip ? static_cast<float>(exec.fb_height) - y - height : y;
    glViewportIndexedf(0, x, gl_y, width, height);
    glDepthRangef(min_depth, max_depth);
  });
}

void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                  std::uint32_t height) {
  if (!m_state || m_state->ended)
    return;
  // The sums are 64-bit, so x + width cannot wrap past the check.
  if (std::uint64_t{x} + width > m_state->width || std::uint64_t{y} + height > m_state->height) {
    return m_state->invalid("scissor rectangle outside the attachments");
  }
  m_state->commands.push_back([=](PassExec& exec) {
    // With fb_height 600, y 10 and height 50, the scissor starts at GL y 540.
    const auto gl_y = exec.flip
                          ? static_cast<GLint>(exec.fb_height) - static_cast<GLint>(y + height)
                          : static_cast<GLint>(y);
    glScissor(static_cast<GLint>(x), gl_y, static_cast<GLsizei>(width),
              static_cast<GLsizei>(height));
  });
}

void RenderPass::set_blend_constant(const Color& c) {
  if (!m_state || m_state->ended)
    return;
  m_state->commands.push_back([c](PassExec&) {
    glBlendColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                 static_cast<float>(c.a));
  });
}

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count,
                      std::uint32_t first_vertex, std::uint32_t first_instance) {
  if (!m_state || m_state->ended)
    return;
  m_state->commands.push_back([=](PassExec& exec) {
    // Zero vertices or zero instances draw nothing, so no GL call is made.
    if (exec.pipeline == nullptr || vertex_count == 0 || instance_count == 0)
      return;
    exec.prepare_draw();
    glDrawArraysInstancedBaseInstance(
        gl_topology(exec.pipeline->descriptor.primitive.topology), static_cast<GLint>(first_vertex),
        static_cast<GLsizei>(vertex_count), static_cast<GLsizei>(instance_count), first_instance);
  });
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count,
                              std::uint32_t first_index, std::int32_t base_vertex,
                              std::uint32_t first_instance) {
  if (!m_state || m_state->ended)
    return;
  m_state->commands.push_back([=](PassExec& exec) {
    if (exec.pipeline == nullptr || exec.index_buffer == nullptr || index_count == 0)
      return;
    exec.prepare_draw();
    // The vertex array belongs to the pipeline, so the index buffer is attached to it again at
    // each draw.
    glVertexArrayElementBuffer(exec.pipeline->vao, exec.index_buffer->id);
    const bool wide = exec.index_format == IndexFormat::Uint32;
    // first_index is turned into bytes. Index 10 of a Uint16 buffer at offset 0 starts 20 bytes
    // in.
    const std::uint64_t offset = exec.index_offset + std::uint64_t{first_index} * (wide ? 4 : 2);
    glDrawElementsInstancedBaseVertexBaseInstance(
        gl_topology(exec.pipeline->descriptor.primitive.topology),
        static_cast<GLsizei>(index_count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)),
        static_cast<GLsizei>(instance_count), base_vertex, first_instance);
  });
}

// Hands a valid pass to its command list as one closure that runs at submit. An invalid pass is
// dropped, but pass_open is cleared either way.
void RenderPass::end() {
  if (!m_state || m_state->ended)
    return;
  m_state->ended = true;
  auto& list = *m_state->list;
  list.pass_open = false;
  if (!m_state->valid)
    return;
  auto state = std::shared_ptr<State>(std::move(m_state));
  // From here the list holds the pass; the pass holding the list as well would be a cycle that
  // keeps both, and every texture they name, when the list never runs (a lost device, a
  // command buffer dropped unsubmitted).
  state->list.reset();
  list.commands.push_back([state](DeviceImpl& device) {
    // The pipeline and index buffer start null, so draws recorded before a set_pipeline or
    // set_index_buffer are skipped.
    PassExec exec{device, nullptr, {}, {}, nullptr};
    GLuint fbo = 0;
    const detail::SurfaceImpl* surface = nullptr;
    for (const auto& c : state->colors) {
      if (c.view->texture->surface != nullptr)
        surface = c.view->texture->surface;
    }
    // A window pass draws into framebuffer 0. Clip control and sRGB encoding are changed for its
    // duration and restored after the commands.
    if (surface != nullptr) {
      surface->make_current_on(*device.context);
      exec.flip = true;
      exec.fb_height = surface->drawable_size().second;
      glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
      // The surface formats are plain unorm: a window system that picked an sRGB-capable
      // framebuffer must not encode what is written.
      glDisable(GL_FRAMEBUFFER_SRGB);
    } else {
      // Otherwise a framebuffer is built for this run only and deleted at the end.
      glCreateFramebuffers(1, &fbo);
      std::vector<GLenum> buffers;
      for (std::size_t i = 0; i < state->colors.size(); ++i) {
        const auto att = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i);
        attach(fbo, att, *state->colors[i].view);
        buffers.push_back(att);
      }
      if (state->depth) {
        // Depth24PlusStencil8 is attached at the combined depth-stencil point. Other depth formats
        // are attached at depth only.
        const bool stencil =
            state->depth->texture->descriptor.format == TextureFormat::Depth24PlusStencil8;
        attach(fbo, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, *state->depth);
      }
      glNamedFramebufferDrawBuffers(fbo, static_cast<GLsizei>(buffers.size()), buffers.data());
      // An incomplete framebuffer skips the whole pass after being reported.
      if (glCheckNamedFramebufferStatus(fbo, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        device.report(ErrorType::Validation,
                      "render pass \"" + state->label + "\": incomplete framebuffer");
        glDeleteFramebuffers(1, &fbo);
        return;
      }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    // Scissor off and all channels writable, so the clears cover the full attachments whatever an
    // earlier pipeline left set.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (std::size_t i = 0; i < state->colors.size(); ++i) {
      const auto& c = state->colors[i];
      if (c.load != LoadOp::Clear)
        continue;
      const auto format = c.view->format;
      const auto index = static_cast<GLint>(i);
      // Integer formats need the integer clear calls. The double clear values are truncated by the
      // casts, so 3.7 clears to 3.
      if (format == TextureFormat::R32Uint || format == TextureFormat::Rgba8Uint ||
          format == TextureFormat::Rg8Uint) {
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
    // The depth mask is turned on first because clears honour it, and a pipeline may have left it
    // off.
    if (state->depth && state->depth_ops.depth_load_op == LoadOp::Clear &&
        !state->depth_ops.depth_read_only) {
      glDepthMask(GL_TRUE);
      const float d = state->depth_ops.depth_clear_value;
      glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &d);
    }
    // Viewport and scissor start as the whole attachment. For a window they sit at the top of the
    // drawable: with fb_height 600 and a pass height of 500, both start at GL y 100.
    const auto w = static_cast<GLsizei>(state->width), h = static_cast<GLsizei>(state->height);
    glViewportIndexedf(0, 0,
                       exec.flip ? static_cast<float>(exec.fb_height) - static_cast<float>(h) : 0,
                       static_cast<float>(w), static_cast<float>(h));
    glDepthRangef(0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, exec.flip ? static_cast<GLint>(exec.fb_height) - h : 0, w, h);

    for (auto& command : state->commands)
      command(exec);
    glDisable(GL_SCISSOR_TEST);

    // Resolves run after all commands, blitting each multisampled attachment into its
    // single-sampled target.
    for (std::size_t i = 0; i < state->colors.size(); ++i) {
      const auto& c = state->colors[i];
      if (c.resolve == nullptr)
        continue;
      GLuint resolve_fbo = 0;
      glCreateFramebuffers(1, &resolve_fbo);
      attach(resolve_fbo, GL_COLOR_ATTACHMENT0, *c.resolve);
      glNamedFramebufferDrawBuffer(resolve_fbo, GL_COLOR_ATTACHMENT0);
      glNamedFramebufferReadBuffer(fbo, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i));
      glBlitNamedFramebuffer(fbo, resolve_fbo, 0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                             GL_NEAREST);
      glDeleteFramebuffers(1, &resolve_fbo);
    }
    // One barrier covers all the storage writes made by the pass's draws.
    if (exec.storage_used)
      glMemoryBarrier(GL_ALL_BARRIER_BITS);
    if (exec.flip) {
      glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
      glEnable(GL_FRAMEBUFFER_SRGB);
    }
    // Framebuffer 0 is rebound before the temporary framebuffer, if one was made, is deleted.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (fbo != 0)
      glDeleteFramebuffers(1, &fbo);
  });
}

} // namespace platform::gpu
