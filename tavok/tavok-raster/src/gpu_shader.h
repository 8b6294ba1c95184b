/*
 * Holds one GLSL source for every batch pipeline; each stage is built by defining
 * `GPU_STAGE_VERTEX` or `GPU_STAGE_FRAGMENT` plus one `GPU_ENTRY_` name, which keeps only that
 * entry's inputs and outputs. Vertex entries other than `vs_composite` map pixel positions to clip
 * space through the `BatchU` origin and size, flipping y; `vs_composite` uses its own uniform at
 * binding 2. The rect, line, disc, quad and composite entries expand each primitive into six
 * vertices chosen by `gl_VertexID`. Fragment entries emit the flat colour, antialiased disc
 * coverage, colour scaled by atlas coverage, or a plain copy of the scratch texture.
 */
#pragma once
// The batch's shader: one source, ten entry points (GLSL 4.50 for the GPU layer).

namespace tavok_raster::gpu::detail {

// In `to_clip`, a 800×600 target with origin 0 maps (400, 150) to q = (0.5, 0.25) and then to clip
// (0, 0.5). A line becomes a quad offset by half its width along the unit normal, so a zero-length
// segment collapses to nothing. A disc's quad reaches 1.5 pixels past the radius so the smoothed
// edge, about `fwidth(d)` wide, still fits. A positive stroke also fades out the inside: radius 10
// with stroke 2 leaves a ring from 8 to 10. Fragments with no coverage are discarded rather than
// blended as zero alpha.
inline constexpr const char* kBatchShader = R"(
const vec2 RECT_CORNERS[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                     vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
#ifdef GPU_STAGE_VERTEX
#ifdef GPU_ENTRY_vs_composite
layout(std140, binding = 2) uniform CompositeU { vec4 rect; vec2 target_size; vec2 pad; } cu;
layout(location = 0) out vec2 v_uv;
void vs_composite() {
  vec2 c = RECT_CORNERS[gl_VertexID];
  vec2 p = cu.rect.xy + c * cu.rect.zw;
  gl_Position = vec4(p.x / cu.target_size.x * 2.0 - 1.0, 1.0 - p.y / cu.target_size.y * 2.0, 0.0, 1.0);
  v_uv = c;
}
#else
layout(std140, binding = 0) uniform BatchU { vec2 dst_size; vec2 origin; vec4 pad; } bu;
layout(location = 0) out vec4 v_color;
vec4 to_clip(vec2 p) {
  vec2 q = (p - bu.origin) / bu.dst_size;
  return vec4(q.x * 2.0 - 1.0, 1.0 - q.y * 2.0, 0.0, 1.0);
}
#endif

#ifdef GPU_ENTRY_vs_tris
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
void vs_tris() {
  gl_Position = to_clip(a_pos);
  v_color = a_color;
}
#endif

#ifdef GPU_ENTRY_vs_rects
layout(location = 0) in vec2 a_xy;
layout(location = 1) in vec2 a_size;
layout(location = 2) in vec4 a_color;
void vs_rects() {
  gl_Position = to_clip(a_xy + RECT_CORNERS[gl_VertexID] * a_size);
  v_color = a_color;
}
#endif

#ifdef GPU_ENTRY_vs_lines
layout(location = 0) in vec4 a_seg;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_width;
void vs_lines() {
  vec2 p0 = a_seg.xy;
  vec2 p1 = a_seg.zw;
  vec2 d = p1 - p0;
  float len = length(d);
  d = len > 0.0 ? d / len : vec2(0.0);
  vec2 n = vec2(-d.y, d.x);
  float h = max(a_width, 0.0) * 0.5;
  vec2 pts[6] = vec2[6](p0 - n * h, p0 + n * h, p1 + n * h, p0 - n * h, p1 + n * h, p1 - n * h);
  gl_Position = to_clip(pts[gl_VertexID]);
  v_color = a_color;
}
#endif

#ifdef GPU_ENTRY_vs_discs
layout(location = 0) in vec2 a_center;
layout(location = 1) in vec2 a_rs;
layout(location = 2) in vec4 a_color;
layout(location = 1) out vec2 v_offset;
layout(location = 2) out vec2 v_rs;
void vs_discs() {
  vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                            vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
  vec2 off = corners[gl_VertexID] * (a_rs.x + 1.5);
  gl_Position = to_clip(a_center + off);
  v_offset = off;
  v_rs = a_rs;
  v_color = a_color;
}
#endif

#ifdef GPU_ENTRY_vs_quads
layout(location = 0) in vec4 a_rect;
layout(location = 1) in vec4 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 1) out vec2 v_uv;
void vs_quads() {
  vec2 c = RECT_CORNERS[gl_VertexID];
  gl_Position = to_clip(a_rect.xy + c * a_rect.zw);
  v_uv = mix(a_uv.xy, a_uv.zw, c);
  v_color = a_color;
}
#endif
#endif

#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) out vec4 o_color;

#ifdef GPU_ENTRY_fs
layout(location = 0) in vec4 v_color;
void fs() { o_color = v_color; }
#endif

#ifdef GPU_ENTRY_fs_disc
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_offset;
layout(location = 2) in vec2 v_rs;
void fs_disc() {
  float d = length(v_offset);
  float a = fwidth(d);
  float radius = v_rs.x;
  float stroke = v_rs.y;
  float coverage = 1.0 - smoothstep(radius - a, radius + a, d);
  if (stroke > 0.0) {
    float inner = max(radius - stroke, 0.0);
    coverage *= smoothstep(inner - a, inner + a, d);
  }
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

#ifdef GPU_ENTRY_fs_quad
layout(binding = 8) uniform sampler2D atlas;
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;
void fs_quad() {
  float coverage = texture(atlas, v_uv).r;
  if (coverage <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * coverage);
}
#endif

#ifdef GPU_ENTRY_fs_composite
layout(binding = 0) uniform sampler2D scratch;
layout(location = 0) in vec2 v_uv;
void fs_composite() { o_color = texture(scratch, v_uv); }
#endif
#endif
)";

} // namespace tavok_raster::gpu::detail
