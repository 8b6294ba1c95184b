/*
 * Draws an overlay of flat-coloured rectangles. Text is turned into one square quad per lit pixel
 * of a 5×7 bitmap font, indexed from '%' to 'Z'. Quads in pixel space become two clip-space
 * triangles each. `Hud::render` uploads them into a vertex buffer that grows to the next power of
 * two. It then draws them with alpha blending in a pass that keeps the target's existing contents.
 */
#include <tavok_3d/hud.h>

#include <bit>

namespace tavok_3d::hud {
namespace {

using Rows = std::array<std::uint8_t, 7>;

// Glyphs of the codes 37 ('%') to 90 ('Z'); the empty ones are all zero.
constexpr std::array<Rows, 54> kFont = {{
    {25, 25, 2, 4, 8, 19, 19},    // %
    {},                           // &
    {},                           // '
    {6, 8, 8, 8, 8, 8, 6},        // (
    {12, 2, 2, 2, 2, 2, 12},      // )
    {},                           // *
    {0, 4, 4, 31, 4, 4, 0},       // +
    {0, 0, 0, 0, 4, 4, 8},        // ,
    {0, 0, 0, 31, 0, 0, 0},       // -
    {0, 0, 0, 0, 0, 4, 4},        // .
    {1, 2, 2, 4, 8, 8, 16},       // /
    {14, 17, 19, 21, 25, 17, 14}, // 0
    {4, 12, 4, 4, 4, 4, 14},      // 1
    {14, 17, 1, 2, 4, 8, 31},     // 2
    {31, 2, 4, 2, 1, 17, 14},     // 3
    {2, 6, 10, 18, 31, 2, 2},     // 4
    {31, 16, 30, 1, 1, 17, 14},   // 5
    {6, 8, 16, 30, 17, 17, 14},   // 6
    {31, 1, 2, 4, 8, 8, 8},       // 7
    {14, 17, 17, 14, 17, 17, 14}, // 8
    {14, 17, 17, 15, 1, 2, 12},   // 9
    {0, 4, 0, 0, 4, 0, 0},        // :
    {},                           // ;
    {},                           // <
    {},                           // =
    {},                           // >
    {},                           // ?
    {},                           // @
    {14, 17, 17, 31, 17, 17, 17}, // A
    {30, 17, 17, 30, 17, 17, 30}, // B
    {14, 17, 16, 16, 16, 17, 14}, // C
    {30, 17, 17, 17, 17, 17, 30}, // D
    {31, 16, 16, 30, 16, 16, 31}, // E
    {31, 16, 16, 30, 16, 16, 16}, // F
    {14, 17, 16, 23, 17, 17, 14}, // G
    {17, 17, 17, 31, 17, 17, 17}, // H
    {14, 4, 4, 4, 4, 4, 14},      // I
    {7, 2, 2, 2, 18, 18, 12},     // J
    {17, 18, 20, 24, 20, 18, 17}, // K
    {16, 16, 16, 16, 16, 16, 31}, // L
    {17, 27, 21, 21, 17, 17, 17}, // M
    {17, 25, 21, 21, 19, 17, 17}, // N
    {14, 17, 17, 17, 17, 17, 14}, // O
    {30, 17, 17, 30, 16, 16, 16}, // P
    {14, 17, 17, 17, 21, 18, 13}, // Q
    {30, 17, 17, 30, 20, 18, 17}, // R
    {15, 16, 16, 14, 1, 1, 30},   // S
    {31, 4, 4, 4, 4, 4, 4},       // T
    {17, 17, 17, 17, 17, 17, 14}, // U
    {17, 17, 17, 17, 17, 10, 4},  // V
    {17, 17, 17, 21, 21, 27, 17}, // W
    {17, 17, 10, 4, 10, 17, 17},  // X
    {17, 17, 10, 4, 4, 4, 4},     // Y
    {31, 1, 2, 4, 8, 16, 31},     // Z
}};

// Decodes UTF-8 into scalar values; a malformed byte counts as one replacement character.
std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The sequence length comes from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx
    // gives 3, 11110xxx gives 4. Anything else, such as a stray continuation byte, gives 0.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // An invalid lead byte, or a sequence cut off by the end of the text, gives U+FFFD and skips
    // one byte.
    if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // 0x7F>>len keeps the lead byte's payload bits: 5 for len 2, 4 for len 3, 3 for len 4. For
    // example, C3 A9 gives 0x03, then (0x03<<6)|0x29 = 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = ok && (cont >> 6) == 2;
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(ok ? c : 0xFFFD);
    // After a bad continuation byte only one byte is consumed, so the next byte is read again as a
    // possible lead.
    i += ok ? static_cast<std::size_t>(len) : 1;
  }
  return out;
}

constexpr const char* kHudGlsl = R"GLSL(
#ifdef GPU_STAGE_VERTEX
layout(location = 0) in vec2 pos;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;
void vs() { gl_Position = vec4(pos, 0.0, 1.0); v_color = color; }
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 o_color;
void fs() { o_color = v_color; }
#endif
)GLSL";

} // namespace

// Lowercase ASCII folds to uppercase. Codes outside '%'..'Z' give all-zero rows, which draw
// nothing.
std::array<std::uint8_t, 7> glyph(char32_t code) {
  if (code >= 97 && code <= 122)
    code -= 32;
  if (code < 37 || code > 90)
    return {};
  return kFont[code - 37];
}

std::vector<HudQuad> HudQuad::text(std::string_view text, float x, float y, float p,
                                   std::array<float, 4> color) {
  std::vector<HudQuad> out;
  float pen = x;
  // Each scalar, even an unknown or blank one, advances the pen by 6 pixels of size p: 5 columns
  // plus a gap. Bit 16>>k is column k, so bit 4 is the leftmost, and rows go downward.
  for (char32_t c : scalars(text)) {
    if (c != U' ') {
      const Rows rows = glyph(c);
      for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[static_cast<std::size_t>(r)] & (16 >> k))
            out.push_back(
                {color, pen + static_cast<float>(k) * p, y + static_cast<float>(r) * p, p, p});
    }
    pen += 6 * p;
  }
  return out;
}

// Uses the same 6·p advance as `text`, trailing gap included, so it matches where the pen ends.
float HudQuad::text_width(std::string_view text, float p) {
  return static_cast<float>(scalars(text).size()) * 6 * p;
}

// Pixel coordinates map to clip space with y flipped: on an 800-wide target, x=0 becomes -1 and
// x=400 becomes 0. Each quad is 6 vertices of 2 position and 4 colour floats, hence 36 floats.
std::vector<float> quad_vertices(std::span<const HudQuad> quads, std::uint32_t width,
                                 std::uint32_t height) {
  std::vector<float> v;
  v.reserve(quads.size() * 36);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  for (const HudQuad& q : quads) {
    const float x0 = q.x / w * 2 - 1, x1 = (q.x + q.w) / w * 2 - 1;
    const float y0 = 1 - q.y / h * 2, y1 = 1 - (q.y + q.h) / h * 2;
    for (auto [px, py] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
      v.insert(v.end(), {px, py, q.color[0], q.color[1], q.color[2], q.color[3]});
  }
  return v;
}

Hud::Hud(const gpu::Device& device, gpu::TextureFormat format) {
  const gpu::ShaderModule module = device.create_shader_module({"tavok-3d-hud-shader", kHudGlsl});
  m_pipeline_layout = device.create_pipeline_layout({"tavok-3d-hud-pl", {}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-hud-pipeline";
  pd.layout = &m_pipeline_layout;
  // The 24-byte stride is 2+4 floats, read at locations 0 and 1. The pipeline layout is empty
  // because the shader uses no bindings.
  pd.vertex = {&module,
               "vs",
               {gpu::VertexBufferLayout{
                   24,
                   gpu::VertexStepMode::Vertex,
                   {{gpu::VertexFormat::Float32x2, 0, 0}, {gpu::VertexFormat::Float32x4, 8, 1}}}}};
  pd.fragment = gpu::FragmentState{
      &module, "fs", {gpu::ColorTargetState{format, gpu::BlendState::alpha_blending()}}};
  m_pipeline = device.create_render_pipeline(pd);
  m_vbuf = device.create_buffer(
      {"tavok-3d-hud-vbuf", m_capacity, gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
}

void Hud::render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                 const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                 std::span<const HudQuad> quads) {
  if (width == 0 || height == 0 || quads.empty())
    return;
  const std::vector<float> vertices = quad_vertices(quads, width, height);
  const std::uint64_t bytes = vertices.size() * sizeof(float);
  // The buffer grows to the next power of two and never shrinks. For example, 100 quads take 14400
  // bytes, giving a 16384-byte buffer.
  if (bytes > m_capacity) {
    m_capacity = std::bit_ceil(bytes);
    m_vbuf = device.create_buffer(
        {"tavok-3d-hud-vbuf", m_capacity, gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
  }
  // The upload is queued before the pass records its draw, which reads the buffer as the frame's
  // vertices.
  queue.write_buffer(m_vbuf, 0, std::as_bytes(std::span(vertices)));
  gpu::RenderPassDescriptor rp;
  rp.label = "tavok-3d-hud-pass";
  rp.color_attachments.push_back({&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}});
  gpu::RenderPass pass = encoder.begin_render_pass(rp);
  pass.set_pipeline(m_pipeline);
  pass.set_vertex_buffer(0, m_vbuf);
  pass.draw(static_cast<std::uint32_t>(6 * quads.size()), 1);
  pass.end();
}

} // namespace tavok_3d::hud
