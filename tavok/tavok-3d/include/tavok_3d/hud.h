// A flat overlay over a finished 3D frame: coloured rectangles in pixels and text in a
// built-in 5 × 7 pixel font, each lit font pixel one rectangle.
#pragma once

#include <platform/gpu/gpu.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavok_3d::hud {

namespace gpu = platform::gpu;

struct HudQuad {
  std::array<float, 4> color{}; // RGBA, alpha-blended
  float x = 0, y = 0;           // top-left, pixels, y down
  float w = 0, h = 0;

  // The quads of `text` (UTF-8) with its top-left at (x, y), one per lit font pixel of size p.
  static std::vector<HudQuad> text(std::string_view text, float x, float y, float p,
                                   std::array<float, 4> color);
  // Characters × 6 × p; characters are Unicode scalar values, not bytes.
  static float text_width(std::string_view text, float p);

  friend bool operator==(const HudQuad&, const HudQuad&) = default;
};

// The 7 row masks (16 = leftmost column) of a character code; empty outside '%'..'Z'.
std::array<std::uint8_t, 7> glyph(char32_t code);

// Six vertices per quad in normalised device coordinates, (x, y, r, g, b, a) each.
std::vector<float> quad_vertices(std::span<const HudQuad> quads, std::uint32_t width,
                                 std::uint32_t height);

class Hud {
public:
  Hud(const gpu::Device& device, gpu::TextureFormat format);
  void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
              std::span<const HudQuad> quads);
  std::uint64_t capacity() const { return m_capacity; }

private:
  gpu::RenderPipeline m_pipeline;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::Buffer m_vbuf;
  std::uint64_t m_capacity = 9216;
};

} // namespace tavok_3d::hud
