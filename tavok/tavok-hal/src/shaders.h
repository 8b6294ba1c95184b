// GLSL of the compositors, with the uniform layouts and entry points ("vs", "fs") of their
// WGSL originals. Group 0: binding 0 the texture, 1 its sampler, 2 the uniform block. The
// blur and the colour filter are fragment stages: their vertex stage is the GPU layer's
// full-screen triangle (platform::gpu::kFullScreenVertexStage).
#pragma once

namespace tavok_hal::shaders {

inline constexpr const char* kOverlay = R"(
layout(binding = 0) uniform sampler2D source_texture;
layout(std140, binding = 2) uniform Overlay {
  vec4 dst;  // x0, y0 (top-left), x1, y1 (bottom-right), normalised device coordinates
};
#ifdef GPU_STAGE_VERTEX
layout(location = 0) out vec2 uv;
void vs() {
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
  vec2 c = corners[gl_VertexID];
  gl_Position = vec4(mix(dst.x, dst.z, c.x), mix(dst.y, dst.w, c.y), 0.0, 1.0);
  uv = c;
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
void fs() { color = texture(source_texture, uv); }
#endif
)";

inline constexpr const char* kBlur = R"(
layout(binding = 0) uniform sampler2D source_texture;
layout(std140, binding = 2) uniform Blur {
  vec2 direction;   // offset 0
  vec2 pixel_size;  // offset 8: 1 / width, 1 / height
  float sigma;      // offset 16
  float radius;     // offset 20: a whole number
  vec2 _pad;        // offset 24
};
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
void fs() {
  vec2 step_uv = direction * pixel_size;
  int r = int(radius);
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int i = -r; i <= r; ++i) {
    float w = exp(-float(i * i) / (2.0 * sigma * sigma));
    sum += texture(source_texture, uv + step_uv * float(i)) * w;
    weights += w;
  }
  color = sum / weights;
}
#endif
)";

inline constexpr const char* kColorFilter = R"(
layout(binding = 0) uniform sampler2D source_texture;
layout(std140, binding = 2) uniform ColorFilter {
  vec4 r;     // offset 0
  vec4 g;     // offset 16
  vec4 b;     // offset 32
  vec4 a;     // offset 48
  vec4 bias;  // offset 64
};
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
void fs() {
  vec4 c = texture(source_texture, uv);
  color = clamp(vec4(dot(r, c) + bias.r, dot(g, c) + bias.g, dot(b, c) + bias.b,
                     dot(a, c) + bias.a), 0.0, 1.0);
}
#endif
)";

} // namespace tavok_hal::shaders
