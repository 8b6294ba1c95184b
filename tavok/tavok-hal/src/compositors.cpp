// The overlay, blur and colour-filter compositors.
#include <tavok_hal/compositors.h>

#include <platform/gpu/blit.h>

#include "environment.h"
#include "steps.h"
#include "shaders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace tavok_hal {
namespace {

// Debug labels for the five objects that build_pieces creates, in this order: shader module, bind
// group layout, pipeline layout, render pipeline and sampler.
struct Labels {
  const char* shader;
  const char* bgl;
  const char* pl;
  const char* pipe;
  const char* sampler;
};

// What a compositor keeps from build_pieces. The pipeline layout and the shader module stay local
// to that function.
struct Pieces {
  gpu::RenderPipeline pipeline;
  gpu::Sampler sampler;
  gpu::BindGroupLayout layout;
};

// `ahead`: the pipeline is built on the device's compile thread and drawn there once, with
// an RGBA texture and the compositor's sampler bound, so that a frame does not wait for a
// driver that builds a program's code at its first draw.
Pieces build_pieces(const gpu::Device& device, const Labels& e, std::string glsl,
                    std::uint32_t uniform_visible, std::optional<gpu::BlendState> blend,
                    gpu::FilterMode filter, bool ahead = false) {
  Pieces p;
  // The three bindings every compositor here shares: 0 is the source texture, 1 is a filtering
  // sampler, and 2 is a uniform buffer. The caller picks the uniform's stage: Vertex for the
  // overlay's corner rectangle, Fragment for the blur and colour-filter parameters.
  p.layout = device.create_bind_group_layout(
      {e.bgl,
       {{0, gpu::ShaderStage::Fragment, gpu::TextureBindingLayout{}},
        {1, gpu::ShaderStage::Fragment,
         gpu::SamplerBindingLayout{gpu::SamplerBindingType::Filtering}},
        {2, uniform_visible, gpu::BufferBindingLayout{gpu::BufferBindingType::Uniform}}}});
  auto pipeline_layout = device.create_pipeline_layout({e.pl, {&p.layout}});
  auto module = device.create_shader_module({e.shader, std::move(glsl)});
  gpu::RenderPipelineDescriptor d;
  d.label = e.pipe;
  d.layout = &pipeline_layout;
  // The GLSL must define both "vs" and "fs". The single colour target is Rgba8Unorm, so each pass
  // drawn with these pipelines must target an Rgba8Unorm view, such as the scratch textures below.
  d.vertex = {&module, "vs", {}};
  d.fragment = gpu::FragmentState{
      &module, "fs", {{gpu::TextureFormat::Rgba8Unorm, blend, gpu::ColorWrites::All}}};
  // A single filter is used for both magnification and minification. The lod range is clamped from
  // 0 to 32.
  p.sampler = device.create_sampler({.label = e.sampler,
                                     .mag_filter = filter,
                                     .min_filter = filter,
                                     .mipmap_filter = gpu::FilterMode::Nearest,
                                     .lod_min_clamp = 0.0f,
                                     .lod_max_clamp = 32.0f});
  // Blur and colour filter take this synchronous path. Only the overlay passes ahead = true.
  if (!ahead) {
    p.pipeline = device.create_render_pipeline(d);
    return p;
  }
  // The warm-up group is built on this compositor's own layout and sampler, so it matches the
  // pipeline's one bind-group layout.
  const gpu::BindGroup warm[] = {gpu::sampling_warm_group(device, p.layout, p.sampler, 256)};
  p.pipeline = device.create_render_pipeline_async(d, warm);
  return p;
}

// Makes a fresh buffer on each call, sized exactly to `values`; four floats give 16 bytes. CopyDst
// is there so that queue.write_buffer may fill it.
gpu::Buffer uniform(const gpu::Device& device, const gpu::Queue& queue, const char* report_label,
                     std::span<const float> values) {
  auto buffer = device.create_buffer(
      {report_label, values.size_bytes(), gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  queue.write_buffer(buffer, 0, std::as_bytes(values));
  return buffer;
}

// Truncates toward zero and saturates: negative and NaN give 0.
std::uint32_t a_u32(float v) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also lands
  // here. Example: -3.5 gives 0, and 12.9 gives 12.
  if (!(v > 0.0f))
    return 0;
  // As a float, 4294967295.0f rounds up to 2^32. This test therefore catches every value that the
  // cast below could not hold; 5e9, for example, saturates.
  if (v >= 4294967295.0f)
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

void ensure_scratch(std::optional<CompositorScratch>& scratch, const gpu::Device& device,
                      const char* report_label, std::uint32_t W, std::uint32_t H) {
  // The scratch is reused while it matches the target's size and rebuilt on any change. Keeping it
  // at full target size lets the same scissor coordinates address both textures.
  if (scratch && scratch->texture.width() == W && scratch->texture.height() == H)
    return;
  auto texture = device.create_texture(
      {report_label,
       {W, H, 1},
       1,
       1,
       gpu::TextureDimension::D2,
       gpu::TextureFormat::Rgba8Unorm,
       gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment});
  auto view = texture.create_view();
  scratch = CompositorScratch{std::move(texture), std::move(view)};
}

// One full-target triangle from `source` into `target`, limited to the scissor rectangle.
void render_pass(gpu::CommandEncoder& encoder, const char* report_label, const gpu::RenderPipeline& pipeline,
            const gpu::BindGroup& group, const gpu::TextureView& target, std::uint32_t x,
            std::uint32_t y, std::uint32_t w, std::uint32_t h) {
  // LoadOp::Load keeps the destination's existing pixels, and the scissor limits writes to the
  // rectangle. Together they leave everything outside the rectangle unchanged. Callers pass only
  // rectangles that are not empty.
  auto pass = encoder.begin_render_pass(
      {report_label, {{&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}}});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  pass.set_scissor_rect(x, y, w, h);
  pass.draw(3);
  pass.end();
}

} // namespace

// Gives the corners x0, y0, x1, y1 in whole pixels. Example with W = 800 and H = 600: x = -10, y =
// 20, width 50, height 1000 gives (0, 20, 40, 600). Only the far corner is clamped to W and H, so
// a rectangle lying wholly past the right edge gives x0 > x1.
ClippedRect clip_rect(float x, float y, float width, float height, std::uint32_t W,
                            std::uint32_t H) {
  const auto fw = static_cast<float>(W), fh = static_cast<float>(H);
  return {a_u32(std::fmax(x, 0.0f)), a_u32(std::fmax(y, 0.0f)),
          a_u32(std::fmax(std::fmin(x + width, fw), 0.0f)),
          a_u32(std::fmax(std::fmin(y + height, fh), 0.0f))};
}

// Three sigmas rounded up, capped at 32. sigma 2.2 gives ceil(6.6) = 7, and sigma 20 gives 32. The
// blur calls this only after checking that sigma is positive.
std::uint32_t blur_radius(float sigma) {
  return static_cast<std::uint32_t>(std::min(std::ceil(3.0f * sigma), 32.0f));
}

// ---------------------------------------------------------------------------------------------

OverlayCompositor OverlayCompositor::create(const gpu::Device& device) {
  OverlayCompositor c;
  // Only the exact value "straight", after trimming and lower-casing, selects straight alpha; any
  // other value, or none, means premultiplied. Straight scales the source colour by its alpha: red
  // at alpha 0.5 over opaque blue gives (0.5, 0, 0.5). The alpha channel blends the same way in
  // both modes.
  c.m_straight = environment::read_switch("TAVOK_OVERLAY_BLEND") == "straight";
  const auto color_src = c.m_straight ? gpu::BlendFactor::SrcAlpha : gpu::BlendFactor::One;
  const gpu::BlendState blend{
      {color_src, gpu::BlendFactor::OneMinusSrcAlpha, gpu::BlendOperation::Add},
      {gpu::BlendFactor::One, gpu::BlendFactor::OneMinusSrcAlpha, gpu::BlendOperation::Add}};
  // The uniform is visible to the vertex stage because it holds the quad's corners. Sampling is
  // nearest, and this is the one pipeline built ahead.
  auto p = build_pieces(device,
                        {"tavok-overlay-composite", "tavok-overlay-bgl", "tavok-overlay-pl",
                         "tavok-overlay-pipe", "tavok-overlay-sampler"},
                        shaders::kOverlay, gpu::ShaderStage::Vertex, blend,
                        gpu::FilterMode::Nearest, true);
  c.m_pipeline = std::move(p.pipeline);
  c.m_sampler = std::move(p.sampler);
  c.m_layout = std::move(p.layout);
  return c;
}

// The corners are in normalized device coordinates, top-left (x0, y0) and bottom-right (x1, y1).
// There is no scissor: the six-vertex draw covers only the quad the corners define.
void OverlayCompositor::composite_ndc(const gpu::Device& device, const gpu::Queue& queue,
                                      gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                      const gpu::TextureView& source, float x0, float y0, float x1,
                                      float y1) const {
  // A buffer of its own per call: composites recorded before one submit keep their rectangles.
  const std::array<float, 4> corners = {x0, y0, x1, y1};
  auto buffer = uniform(device, queue, "tavok-overlay-uniforms", corners);
  auto group =
      device.create_bind_group({"tavok-overlay-bg",
                                &m_layout,
                                {{0, &source}, {1, &m_sampler}, {2, gpu::BufferBinding{&buffer}}}});
  auto pass =
      encoder.begin_render_pass({"tavok-overlay-composite-pass",
                                 {{&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}}});
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, group);
  pass.draw(6, 1);
  pass.end();
}

void OverlayCompositor::composite_rect(const gpu::Device& device, const gpu::Queue& queue,
                                       gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                       const gpu::TextureView& source, float x, float y,
                                       float width, float height, std::uint32_t target_width,
                                       std::uint32_t target_height) const {
  // Clamping the size to at least 1 avoids dividing by zero for an empty target.
  const auto W = static_cast<float>(std::max(target_width, 1u));
  const auto H = static_cast<float>(std::max(target_height, 1u));
  // Pixels map to NDC with y flipped, because pixel rows grow downward. Example with W = 800 and H
  // = 600: the rectangle (200, 150, 400, 300) becomes (-0.5, 0.5, 0.5, -0.5).
  composite_ndc(device, queue, encoder, target, source, 2.0f * x / W - 1.0f, 1.0f - 2.0f * y / H,
                2.0f * (x + width) / W - 1.0f, 1.0f - 2.0f * (y + height) / H);
}

void OverlayCompositor::composite(const gpu::Device& device, const gpu::Queue& queue,
                                  gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                  const gpu::TextureView& source) const {
  // The whole target, from (-1, 1) at top-left to (1, -1) at bottom-right.
  composite_ndc(device, queue, encoder, target, source, -1.0f, 1.0f, 1.0f, -1.0f);
}

// ---------------------------------------------------------------------------------------------

BlurCompositor BlurCompositor::create(const gpu::Device& device) {
  BlurCompositor c;
  // There is no blend state, so each pass overwrites its pixels. The sampler is linear, and the
  // uniform is read only by the fragment stage.
  auto p = build_pieces(device,
                        {"tavok-blur-shader", "tavok-blur-bgl", "tavok-blur-pl", "tavok-blur-pipe",
                         "tavok-blur-sampler"},
                        std::string(gpu::kFullScreenVertexStage) + shaders::kBlur,
                        gpu::ShaderStage::Fragment, std::nullopt, gpu::FilterMode::Linear);
  c.m_pipeline = std::move(p.pipeline);
  c.m_sampler = std::move(p.sampler);
  c.m_layout = std::move(p.layout);
  return c;
}

void BlurCompositor::blur(const gpu::Device& device, const gpu::Queue& queue,
                          gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                          std::uint32_t W, std::uint32_t H, float x, float y, float rect_width,
                          float rect_height, float sigma) {
  // 1: nothing to do (a NaN sigma counts as none).
  if (W == 0 || H == 0 || !(sigma > 0.0f))
    return;
  const auto r = clip_rect(x, y, rect_width, rect_height, W, H);
  if (r.empty())
    return;
  // 2–3
  ensure_scratch(m_scratch, device, "tavok-blur-scratch", W, H);
  // The radius is both sent to the shader and used to size the band of rows that the horizontal
  // pass fills.
  const std::uint32_t radius = blur_radius(sigma);
  // 4: uniform buffers of this call.
  const float px = 1.0f / static_cast<float>(W), py = 1.0f / static_cast<float>(H);
  const auto radius_f = static_cast<float>(radius);
  // Uniform layout: direction (1,0) for horizontal or (0,1) for vertical, then the size of one
  // texel in UV, then sigma and radius. Two zeros fill out the eight floats, 32 bytes in all.
  const std::array<float, 8> h = {1, 0, px, py, sigma, radius_f, 0, 0};
  const std::array<float, 8> v = {0, 1, px, py, sigma, radius_f, 0, 0};
  auto ubo_h = uniform(device, queue, "tavok-blur-ubo-h", h);
  auto ubo_v = uniform(device, queue, "tavok-blur-ubo-v", v);
  // 5: the horizontal pass also fills the `radius` rows above and below the rectangle, which
  // the vertical pass reads: left as they were, they would hold whatever an earlier blur of
  // another place wrote into the scratch and bleed it into the rectangle's edges.
  const std::uint32_t band_y0 = r.y0 > radius ? r.y0 - radius : 0;
  // Example with radius 7 and H = 600: a rectangle covering rows 5 to 595 gives a band from 0,
  // since the subtraction is guarded against underflow, to 600, clamped by min.
  const std::uint32_t band_y1 = std::min(r.y1 + radius, H);
  auto bg_h =
      device.create_bind_group({"tavok-blur-bg-h",
                                &m_layout,
                                {{0, &target}, {1, &m_sampler}, {2, gpu::BufferBinding{&ubo_h}}}});
  // The target is first blurred horizontally into the scratch, so that the pass reads from one
  // texture and writes to another.
  render_pass(encoder, "tavok-blur-pass-h", m_pipeline, bg_h, m_scratch->view, r.x0, band_y0,
         r.x1 - r.x0, band_y1 - band_y0);
  // 6
  auto bg_v = device.create_bind_group(
      {"tavok-blur-bg-v",
       &m_layout,
       {{0, &m_scratch->view}, {1, &m_sampler}, {2, gpu::BufferBinding{&ubo_v}}}});
  // The vertical pass reads the scratch band and writes back into the target, within the rectangle
  // only.
  render_pass(encoder, "tavok-blur-pass-v", m_pipeline, bg_v, target, r.x0, r.y0, r.x1 - r.x0,
         r.y1 - r.y0);
}

// ---------------------------------------------------------------------------------------------

ColorFilterCompositor ColorFilterCompositor::create(const gpu::Device& device) {
  // Nearest sampling is used because the filter reads texels one for one and does no
  // interpolation.
  ColorFilterCompositor c;
  auto p =
      build_pieces(device,
                   {"tavok-color-filter-shader", "tavok-color-filter-bgl", "tavok-color-filter-pl",
                    "tavok-color-filter-pipe", "tavok-color-filter-sampler"},
                   std::string(gpu::kFullScreenVertexStage) + shaders::kColorFilter,
                   gpu::ShaderStage::Fragment, std::nullopt, gpu::FilterMode::Nearest);
  c.m_pipeline = std::move(p.pipeline);
  c.m_sampler = std::move(p.sampler);
  c.m_layout = std::move(p.layout);
  return c;
}

void ColorFilterCompositor::apply(const gpu::Device& device, const gpu::Queue& queue,
                                  gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                                  std::uint32_t W, std::uint32_t H, float x, float y,
                                  float rect_width, float rect_height,
                                  const std::array<float, 20>& m) {
  if (W == 0 || H == 0)
    return;
  const auto r = clip_rect(x, y, rect_width, rect_height, W, H);
  if (r.empty())
    return;
  ensure_scratch(m_scratch, device, "tavok-color-filter-scratch", W, H);
  // `m` is read as four rows of five. The four coefficients of each row come first, in order, and
  // the fifth column (indices 4, 9, 14, 19) moves to the end. For example, red's offset m[4] lands
  // at position 16.
  const std::array<float, 20> matrix = {m[0],  m[1],  m[2],  m[3],  m[5],  m[6],  m[7],
                                        m[8],  m[10], m[11], m[12], m[13], m[15], m[16],
                                        m[17], m[18], m[4],  m[9],  m[14], m[19]};
  // A 4×4 identity with zero offsets, so the copy pass moves the scratch back into the target
  // unchanged.
  const std::array<float, 20> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                          1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  auto ubo_apply = uniform(device, queue, "tavok-color-filter-ubo-apply", matrix);
  auto ubo_copy = uniform(device, queue, "tavok-color-filter-ubo-copy", identity);
  auto bg_apply = device.create_bind_group(
      {"tavok-color-filter-bg-apply",
       &m_layout,
       {{0, &target}, {1, &m_sampler}, {2, gpu::BufferBinding{&ubo_apply}}}});
  // The apply pass writes the filtered rectangle into the scratch, and the copy pass then returns
  // it to the target. Both use the same scissor.
  render_pass(encoder, "tavok-color-filter-pass-apply", m_pipeline, bg_apply, m_scratch->view, r.x0,
         r.y0, r.x1 - r.x0, r.y1 - r.y0);
  auto bg_copy = device.create_bind_group(
      {"tavok-color-filter-bg-copy",
       &m_layout,
       {{0, &m_scratch->view}, {1, &m_sampler}, {2, gpu::BufferBinding{&ubo_copy}}}});
  render_pass(encoder, "tavok-color-filter-pass-copy", m_pipeline, bg_copy, target, r.x0, r.y0,
         r.x1 - r.x0, r.y1 - r.y0);
}

} // namespace tavok_hal
