// Copies a texture into a render target of another format with one full-screen draw: how a
// frame drawn in one known format reaches a swapchain of whatever format it offers.
#pragma once

#include <platform/gpu/gpu.h>

namespace platform::gpu {

class TextureBlitter {
public:
  TextureBlitter() = default;
  // `target_format` is the format of the views copy() writes into.
  TextureBlitter(const Device& device, TextureFormat target_format);
  explicit operator bool() const { return static_cast<bool>(m_pipeline); }

  // Records a pass that replaces `target` with `source`, sampled with nearest filtering over
  // the whole target.
  void copy(const Device& device, CommandEncoder& encoder, const TextureView& source,
            const TextureView& target) const;

private:
  RenderPipeline m_pipeline;
  BindGroupLayout m_layout;
  Sampler m_sampler;
};

} // namespace platform::gpu
