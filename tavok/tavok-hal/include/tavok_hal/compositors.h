// Three small compositors that work on a frame's rgba8unorm target: an alpha-blended overlay
// of a whole texture into a rectangle, a separable Gaussian blur of a rectangle in place, and
// a 4 × 5 colour matrix applied to a rectangle in place. None submits: each records passes
// into the caller's encoder and writes its uniforms through the queue (applied at submit).
#pragma once

#include <tavok_hal/hal.h>

#include <array>
#include <cstdint>
#include <optional>

namespace tavok_hal {

struct CompositorScratch {
  gpu::Texture texture;
  gpu::TextureView view;
};

class OverlayCompositor {
public:
  // TAVOK_OVERLAY_BLEND="straight" (any case, trimmed) blends straight alpha; otherwise the
  // source is taken as premultiplied.
  static OverlayCompositor create(const gpu::Device& device);

  void composite_ndc(const gpu::Device& device, const gpu::Queue& queue,
                     gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                     const gpu::TextureView& source, float x0, float y0, float x1, float y1) const;
  void composite_rect(const gpu::Device& device, const gpu::Queue& queue,
                      gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                      const gpu::TextureView& source, float x, float y, float width, float height,
                      std::uint32_t target_width, std::uint32_t target_height) const;
  void composite(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                 const gpu::TextureView& target, const gpu::TextureView& source) const;

  bool straight_alpha() const { return m_straight; }

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Sampler m_sampler;
  gpu::BindGroupLayout m_layout;
  bool m_straight = false;
};

class BlurCompositor {
public:
  static BlurCompositor create(const gpu::Device& device);

  void blur(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
            const gpu::TextureView& target, std::uint32_t width, std::uint32_t height, float x,
            float y, float rect_width, float rect_height, float sigma);

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Sampler m_sampler;
  gpu::BindGroupLayout m_layout;
  std::optional<CompositorScratch> m_scratch;
};

class ColorFilterCompositor {
public:
  static ColorFilterCompositor create(const gpu::Device& device);

  // Row k of `matrix`: output channel k (r, g, b, a) over the input's r, g, b, a, then offset.
  void apply(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
             const gpu::TextureView& target, std::uint32_t width, std::uint32_t height, float x,
             float y, float rect_width, float rect_height, const std::array<float, 20>& matrix);

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Sampler m_sampler;
  gpu::BindGroupLayout m_layout;
  std::optional<CompositorScratch> m_scratch;
};

} // namespace tavok_hal
