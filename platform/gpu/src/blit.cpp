// A full-screen triangle that samples the source texture: a copy between formats.
#include <platform/gpu/blit.h>

#include <string>

namespace platform::gpu {

// Vertex 0 lands at (-1,-1), vertex 1 at (3,-1) and vertex 2 at (-1,3), so one triangle covers the
// whole clip square and no vertex buffer is needed. The uv flips y: p=(-1,1), the top-left corner,
// gives uv (0,0), and p=(1,-1) gives (1,1), so uv runs 0..1 across the target with v growing
// downward.
const char* const kFullScreenVertexStage = R"(
#ifdef GPU_STAGE_VERTEX
layout(location = 0) out vec2 uv;
void vs() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
  uv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5);
}
#endif
)";

namespace {

// Both fragment entry points share one source, and each is compiled only under its own GPU_ENTRY_
// define. fs_bgra swaps red and blue through the .bgra swizzle. The texture is declared at binding
// 0, matching the layout the constructor builds.
constexpr const char* kBlitFragmentStages = R"(
layout(binding = 0) uniform sampler2D source_texture;
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
#ifdef GPU_ENTRY_fs
void fs() { color = texture(source_texture, uv); }
#endif
#ifdef GPU_ENTRY_fs_bgra
void fs_bgra() { color = texture(source_texture, uv).bgra; }
#endif
#endif
)";

} // namespace

// The target format and the channel order are fixed here, so every target view passed to copy or
// copy_rects must have the format the pipeline was built for.
TextureBlitter::TextureBlitter(const Device& device, TextureFormat target_format,
                               ChannelOrder source_order) {
  // Binding 0 holds the source texture and binding 1 a filtering sampler, both seen only by the
  // fragment stage; blit fills them in that order.
  m_layout = device.create_bind_group_layout(
      {"gpu-blit-bgl",
       {{0, ShaderStage::Fragment, TextureBindingLayout{}},
        {1, ShaderStage::Fragment, SamplerBindingLayout{SamplerBindingType::Filtering}}}});
  auto pipeline_layout = device.create_pipeline_layout({"gpu-blit-pl", {&m_layout}});
  // The vertex and fragment text are joined into one module, and the pipeline picks its entry
  // points from it by name.
  auto module = device.create_shader_module(
      {"gpu-blit-shader", std::string(kFullScreenVertexStage) + kBlitFragmentStages});
  RenderPipelineDescriptor descriptor;
  descriptor.label = "gpu-blit-pipe";
  descriptor.layout = &pipeline_layout;
  // The vertex state has no buffers, because positions come from gl_VertexID and blit draws three
  // vertices.
  descriptor.vertex = {&module, "vs", {}};
  // A Bgra source selects fs_bgra; any other order selects the plain fs.
  descriptor.fragment =
      FragmentState{&module,
                    source_order == ChannelOrder::Bgra ? "fs_bgra" : "fs",
                    {{target_format, std::nullopt, ColorWrites::All}}};
  m_pipeline = device.create_render_pipeline(descriptor);
  // Only a label is given, so the sampler keeps the device's default filtering and addressing.
  m_sampler = device.create_sampler({.label = "gpu-blit-sampler"});
}

void TextureBlitter::copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
                          const TextureView& target) const {
  // With no rectangles the pass clears the whole target and then draws over all of it.
  blit(device, encoder, source, target, std::nullopt);
}

void TextureBlitter::copy_rects(const Device& device, CommandEncoder& encoder,
                                const TextureView& source, const TextureView& target,
                                std::span<const geom::PixelBox> rects) const {
  // An empty list returns before any bind group or pass is created, so the target is left as it
  // was.
  if (!rects.empty())
    blit(device, encoder, source, target, rects);
}

void TextureBlitter::blit(const Device& device, CommandEncoder& encoder, const TextureView& source,
                          const TextureView& target,
                          std::optional<std::span<const geom::PixelBox>> rects) const {
  // The bind group names this call's source view, so it is built again on each call instead of
  // being cached.
  auto group =
      device.create_bind_group({"gpu-blit-bg", &m_layout, {{0, &source}, {1, &m_sampler}}});
  RenderPassDescriptor pass_descriptor;
  pass_descriptor.label = rects ? "gpu-blit-rects-pass" : "gpu-blit-pass";
  pass_descriptor.color_attachments.push_back(
      {&target, nullptr, rects ? LoadOp::Load : LoadOp::Clear, StoreOp::Store, {}});
  auto pass = encoder.begin_render_pass(pass_descriptor);
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, group);
  if (!rects) {
    pass.draw(3);
  } else {
    // The same full-screen triangle is clipped to each rectangle by the scissor, and uv still
    // spans the whole target, so each box samples the matching normalized area of the source. A
    // rectangle outside the target invalidates the whole pass in set_scissor_rect.
    for (const geom::PixelBox& r : *rects) {
      pass.set_scissor_rect(r.x, r.y, r.width, r.height);
      pass.draw(3);
    }
  }
  pass.end();
}

} // namespace platform::gpu
