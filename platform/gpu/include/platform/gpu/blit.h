// Copies a texture into a render target of another format with one full-screen draw: how a
// frame drawn in one known format reaches a swapchain of whatever format it offers.
#pragma once

#include <platform/geom/pixel_box.h>
#include <platform/gpu/gpu.h>

#include <cstdint>
#include <optional>
#include <span>

namespace platform::gpu {

// The vertex stage ("vs") of one triangle over the whole target, as GLSL for a shader
// module. It writes `uv` (location 0): 0,0 at the target's top-left pixel, 1,1 at its
// bottom-right. Every pass that samples a texture over the whole target shares it and adds
// its own fragment stage.
extern const char* const kFullScreenVertexStage;

// The order of the colour channels in the source texture's memory.
enum class ChannelOrder { Rgba, Bgra };

class TextureBlitter {
public:
  TextureBlitter() = default;
  // `target_format` is the format of the views copy() writes into. A Bgra source (bytes laid
  // out as B, G, R, A, uploaded into an RGBA texture) is swizzled back while it is copied.
  TextureBlitter(const Device& device, TextureFormat target_format,
                 ChannelOrder source_order = ChannelOrder::Rgba);
  explicit operator bool() const { return static_cast<bool>(m_pipeline); }

  // Records a pass that replaces `target` with `source`, sampled with nearest filtering over
  // the whole target.
  void copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
            const TextureView& target) const;

  // The same copy inside `rects` only (each inside the target); the rest of `target` keeps
  // its pixels. Source and target have the same size.
  void copy_rects(const Device& device, CommandEncoder& encoder, const TextureView& source,
                  const TextureView& target, std::span<const geom::PixelBox> rects) const;

private:
  // One pass over `target`: the whole of it cleared and drawn, or drawn inside `rects` only.
  void blit(const Device& device, CommandEncoder& encoder, const TextureView& source,
            const TextureView& target, std::optional<std::span<const geom::PixelBox>> rects) const;

  RenderPipeline m_pipeline;
  BindGroupLayout m_layout;
  Sampler m_sampler;
};

} // namespace platform::gpu
