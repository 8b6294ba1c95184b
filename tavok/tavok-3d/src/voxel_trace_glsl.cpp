/*
 * The GLSL source held here covers both stages of a full-screen voxel ray cast, with the
 * declarations the shading source relies on. The vertex stage emits one oversized triangle from
 * gl_VertexID and passes the box around all entities as flat varyings, which trace_entities uses
 * to skip its loop. The world is stored sparsely: indir maps a coarse cell, shifted through the
 * toroidal scroll window, to slot + 1, and slot_origin turns that value into the brick's texel
 * origin in pool (colour, alpha) and dpool (detail). trace walks coarse cells and then voxels,
 * trace_smooth samples and bisects a trilinear field, and trace_entities intersects boxes.
 */
#include "voxel_program.h"

namespace tavok_3d::detail {

// The triangle from vertex ids 0, 1 and 2 spans (−1,−1), (3,−1) and (−1,3), covering the whole
// screen. slot_at wraps once: with cdim 16, cell 10 plus scroll 9 reads indir at 3. slot_origin
// with 4 slots per axis maps value 7 to slot 6, row 1, layer 0, so texel (16, 8, 0). In trace the
// voxel march runs straight across occupied bricks and returns to the coarse march only at an
// empty one; a hit needs alpha above 0.5, and shadow rays pass alpha below 0.62. trace_smooth
// narrows its 0.5 step to a 0.5/64 interval, then mixes major_axis(sn) towards the gradient normal
// by the bevel, 0 giving the axis.
const std::string_view kVoxelTraceGlsl = R"GLSL(
struct Entity { vec4 pos; vec4 half_ext; vec4 color; };
layout(std140, binding = 3) uniform EntU {
  vec4 count;
  Entity ents[64];
} ent;

#ifdef GPU_STAGE_VERTEX
layout(location = 0) out vec2 v_ndc;
// The box around every entity, so that rays that miss it skip the entity loop.
layout(location = 1) flat out vec3 v_ent_lo;
layout(location = 2) flat out vec3 v_ent_hi;
void vs() {
  vec2 c = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(c, 0.0, 1.0);
  v_ndc = c;
  vec3 lo = vec3(1e30), hi = vec3(-1e30);
  int n = int(ent.count.x);
  for (int i = 0; i < n; ++i) {
    lo = min(lo, ent.ents[i].pos.xyz - ent.ents[i].half_ext.xyz);
    hi = max(hi, ent.ents[i].pos.xyz + ent.ents[i].half_ext.xyz);
  }
  v_ent_lo = lo;
  v_ent_hi = hi;
}
#endif

#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 v_ndc;
layout(location = 1) flat in vec3 v_ent_lo;
layout(location = 2) flat in vec3 v_ent_hi;
layout(std140, binding = 2) uniform U {
  mat4 inv_vp;      // clip to world
  vec4 cam_eye;     // xyz eye (world)
  vec4 grid_dim;    // xyz fine dimensions, w brick size
  vec4 sun_dir;     // xyz towards the sun, w god-ray strength
  vec4 cdim;        // xyz coarse dimensions, w roughness amplitude
  vec4 atlas;       // xyz slots per axis, w roughness frequency
  vec4 sky_zenith;  // rgb, w fog density
  vec4 sky_horizon; // rgb, w bevel
  mat4 vp;          // world to clip
  vec4 scroll;      // xyz brick origin of the window, w debug normals
  vec4 n_lights;    // count, shadows, silhouette, AO amount
  vec4 lights[8];   // per light: (pos, range), (colour, area radius)
  vec4 noche;       // night, stars, moon radius
} u;



layout(binding = 0) uniform sampler3D pool;
layout(binding = 1) uniform usampler3D indir;
layout(binding = 4) uniform usampler3D dpool;

// Bricks are 8³ (grid_dim.w): coarse cells and offsets come from shifts and masks, since
// integer division does not vectorise on software rasterisers.
const int BRICK = 8, BRICK_SHIFT = 3, BRICK_MASK = 7;

int brick() { return BRICK; }
ivec3 gdim() { return ivec3(u.grid_dim.xyz); }

bool in_grid(ivec3 v) {
  return all(greaterThanEqual(v, ivec3(0))) && all(lessThan(v, gdim()));
}

// Slot + 1 of a coarse cell through the toroidal window, 0 when empty or outside.
uint slot_at(ivec3 cc) {
  ivec3 cd = ivec3(u.cdim.xyz);
  if (any(lessThan(cc, ivec3(0))) || any(greaterThanEqual(cc, cd))) return 0u;
  // The cell and the window origin both lie in [0, cdim): one subtraction wraps their sum.
  ivec3 pc = cc + ivec3(u.scroll.xyz);
  pc -= cd * ivec3(greaterThanEqual(pc, cd));
  return texelFetch(indir, pc, 0).r;
}

// Texel of the brick origin of a slot value (non-zero). Float division is exact for slot
// numbers far below 2^22.
ivec3 slot_origin(uint value) {
  float s = float(value - 1u);
  float q = floor((s + 0.5) / u.atlas.x);
  float z = floor((q + 0.5) / u.atlas.y);
  return ivec3(s - q * u.atlas.x, q - z * u.atlas.y, z) * BRICK;
}

vec4 voxel_at(ivec3 v) {
  if (!in_grid(v)) return vec4(0.0);
  uint value = slot_at(v >> BRICK_SHIFT);
  if (value == 0u) return vec4(0.0);
  return texelFetch(pool, slot_origin(value) + (v & BRICK_MASK), 0);
}

uvec2 detail_raw(ivec3 v) {
  if (!in_grid(v)) return uvec2(0u);
  uint value = slot_at(v >> BRICK_SHIFT);
  if (value == 0u) return uvec2(0u);
  return texelFetch(dpool, slot_origin(value) + (v & BRICK_MASK), 0).rg;
}

// (has detail, roughness 0..1.5, bevel 0..1).
vec3 pv_detail(ivec3 v) {
#ifndef VOX_DETAIL
  return vec3(0.0); // no brick carries authored detail
#endif
  uvec2 r = detail_raw(v);
  if (r.x == 0u && r.y == 0u) return vec3(0.0);
  return vec3(1.0, max((float(r.x) - 1.0) / 254.0 * 1.5, 0.0),
              clamp((float(r.y) - 1.0) / 254.0, 0.0, 1.0));
}

float solid(ivec3 v) { return voxel_at(v).a > 0.5 ? 1.0 : 0.0; }

struct Hit { bool hit; ivec3 vox; vec3 n; float t; };

vec3 safe_dir(vec3 d) {
  return vec3(abs(d.x) < 1e-6 ? 1e-6 : d.x, abs(d.y) < 1e-6 ? 1e-6 : d.y,
              abs(d.z) < 1e-6 ? 1e-6 : d.z);
}

// Clips the ray to the grid box: entry t (never negative) and its face normal.
bool enter_grid(vec3 ro, vec3 d, out float t_entry, out vec3 n_entry) {
  vec3 inv = 1.0 / d;
  vec3 t0 = -ro * inv, t1 = (u.grid_dim.xyz - ro) * inv;
  vec3 tmin = min(t0, t1), tmax = max(t0, t1);
  float tn = max(max(tmin.x, tmin.y), tmin.z);
  float tf = min(min(tmax.x, tmax.y), tmax.z);
  t_entry = max(tn, 0.0);
  vec3 stp = sign(d);
  n_entry = tn == tmin.x ? vec3(-stp.x, 0, 0) : tn == tmin.y ? vec3(0, -stp.y, 0)
                                                            : vec3(0, 0, -stp.z);
  return tn <= tf && tf >= 0.0;
}

// One DDA step: a unit mask of the axis whose boundary is nearest (x only when strictly
// nearest, then y when nearer than z, else z). A mask avoids per-lane component indexing.
vec3 dda_mask(vec3 tm) {
  bool x = tm.x < tm.y && tm.x < tm.z;
  bool y = !x && tm.y < tm.z;
  return vec3(x, y, !x && !y);
}

// Two-level DDA. Shadow rays pass through glass (alpha below 0.62).
Hit trace(vec3 ro, vec3 rd, bool shadow) {
  Hit h = Hit(false, ivec3(0), vec3(0, 1, 0), 1e30);
  vec3 d = safe_dir(rd);
  float t_cell;
  vec3 n_cell;
  if (!enter_grid(ro, d, t_cell, n_cell)) return h;
  vec3 inv = 1.0 / d;
  ivec3 stp = ivec3(sign(d));
  vec3 up = max(vec3(stp), vec3(0.0));
  float fb = u.grid_dim.w;
  int b = brick();
  ivec3 cd = ivec3(u.cdim.xyz);
  ivec3 c = clamp(ivec3(floor((ro + d * t_cell) / fb)), ivec3(0), cd - 1);
  vec3 tmc = ((vec3(c) + up) * fb - ro) * inv;
  vec3 tdc = abs(fb * inv), tdf = abs(inv);
  int coarse_steps = cd.x + cd.y + cd.z + 3;
  int fine_steps = gdim().x + gdim().y + gdim().z + 3;
  for (int i = 0; i < coarse_steps; ++i) {
    uint value = slot_at(c);
    if (value != 0u) {
      ivec3 base = slot_origin(value) - c * b;
      // The first voxel is taken inside this cell: far from the origin, or with the ray
      // grazing the face it crossed, the nudged point can round back into the cell it left,
      // and the whole brick would be skipped.
      ivec3 v = clamp(ivec3(floor(ro + d * (t_cell + 1e-4))), c * b,
                      min(c * b + (b - 1), gdim() - 1));
      vec3 tmf = ((vec3(v) + up) - ro) * inv;
      float tf = t_cell;
      vec3 nf = n_cell;
      // From one occupied brick into the next the voxel march goes on as it is: starting it
      // again from a rounded point could start it below a surface it has just crossed, which
      // showed as seams of side faces along brick edges. Bricks are zero past the grid's
      // edge, so leaving the brick also covers leaving the grid.
      for (int j = 0; j < fine_steps; ++j) {
        if ((v >> BRICK_SHIFT) != c) {
          c = v >> BRICK_SHIFT;
          if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, cd))) return h;
          tmc = ((vec3(c) + up) * fb - ro) * inv;
          t_cell = tf;
          n_cell = nf;
          value = slot_at(c);
          if (value == 0u) break;
          base = slot_origin(value) - c * b;
        }
        vec4 tx = texelFetch(pool, base + v, 0);
        if (tx.a > 0.5 && !(shadow && tx.a < 0.62)) return Hit(true, v, nf, tf);
        vec3 m = dda_mask(tmf);
        tf = dot(tmf, m);
        tmf += m * tdf;
        v += ivec3(m) * stp;
        nf = -m * vec3(stp);
      }
      // An empty cell, reached by the voxel march: the coarse march goes on from it.
      if (value != 0u) return h;
    }
    vec3 m = dda_mask(tmc);
    t_cell = dot(tmc, m);
    tmc += m * tdc;
    c += ivec3(m) * stp;
    n_cell = -m * vec3(stp);
    if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, cd))) return h;
  }
  return h;
}

// Trilinear occupancy around p − 0.5 (the surface is the level 0.5), optionally pulled
// towards the blocky occupancy by the authored bevel of the solid corners.
float smooth_field(vec3 p) {
  vec3 q = p - 0.5;
  ivec3 i = ivec3(floor(q));
  vec3 f = q - floor(q);
  float tri = 0.0, s_sum = 0.0, s_w = 0.0;
  for (int k = 0; k < 8; ++k) {
    ivec3 o = ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    vec3 w3 = mix(1.0 - f, f, vec3(o));
    float w = w3.x * w3.y * w3.z;
    float occ = solid(i + o);
    tri += occ * w;
#ifdef VOX_SILHOUETTE
    if (u.n_lights.z > 0.5 && occ > 0.5) {
      vec3 dt = pv_detail(i + o);
      s_sum += w * (dt.x > 0.5 ? dt.z : 1.0);
      s_w += w;
    }
#endif
  }
  if (u.n_lights.z <= 0.5) return tri;
  float s = s_w > 0.0 ? s_sum / s_w : 1.0;
  if (s >= 0.999) return tri;
  return mix(solid(ivec3(floor(p))), tri, s);
}

float tri_field(vec3 p) {
  vec3 q = p - 0.5;
  ivec3 i = ivec3(floor(q));
  vec3 f = q - floor(q);
  float tri = 0.0;
  for (int k = 0; k < 8; ++k) {
    ivec3 o = ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    vec3 w3 = mix(1.0 - f, f, vec3(o));
    tri += solid(i + o) * w3.x * w3.y * w3.z;
  }
  return tri;
}

// Signed unit axis of the largest component, ties to x then y.
vec3 major_axis(vec3 v) {
  vec3 a = abs(v);
  if (a.x >= a.y && a.x >= a.z) return vec3(sign(v.x) < 0.0 ? -1.0 : 1.0, 0, 0);
  if (a.y >= a.z) return vec3(0, sign(v.y) < 0.0 ? -1.0 : 1.0, 0);
  return vec3(0, 0, sign(v.z) < 0.0 ? -1.0 : 1.0);
}

// Smoothed iso-surface trace for primary rays when the bevel is on.
Hit trace_smooth(vec3 ro, vec3 rd) {
  Hit h = Hit(false, ivec3(0), vec3(0, 1, 0), 1e30);
  vec3 d = safe_dir(rd);
  float t_cell;
  vec3 n_cell;
  if (!enter_grid(ro, d, t_cell, n_cell)) return h;
  vec3 inv = 1.0 / d;
  ivec3 stp = ivec3(sign(d));
  vec3 up = max(vec3(stp), vec3(0.0));
  float fb = u.grid_dim.w;
  int b = brick();
  ivec3 cd = ivec3(u.cdim.xyz);
  ivec3 c = clamp(ivec3(floor((ro + d * t_cell) / fb)), ivec3(0), cd - 1);
  vec3 tmc = ((vec3(c) + up) * fb - ro) * inv;
  vec3 tdc = abs(fb * inv);
  float prev_t = t_cell;
  float prev = smooth_field(ro + d * t_cell);
  int coarse_steps = cd.x + cd.y + cd.z + 3;
  float t_hit = -1.0;
  for (int i = 0; i < coarse_steps && t_hit < 0.0; ++i) {
    float t_exit = min(min(tmc.x, tmc.y), tmc.z);
    if (slot_at(c) != 0u) {
      // Samples every 0.5 up to the cell's exit; the first rise through 0.5 is refined by
      // six bisections in the same loop, so the field is evaluated at a single place.
      float ts = t_cell, lo = 0.0, hi = 0.0;
      int samples = 0, halvings = -1;
      for (int j = 0; j < 4 * b + 10; ++j) {
        float tq = halvings < 0 ? ts : 0.5 * (lo + hi);
        float f = smooth_field(ro + d * tq);
        if (halvings >= 0) {
          if (f >= 0.5) hi = tq; else lo = tq;
          if (++halvings == 6) { t_hit = 0.5 * (lo + hi); break; }
          continue;
        }
        if (prev < 0.5 && f >= 0.5) { lo = prev_t; hi = ts; halvings = 0; continue; }
        prev = f;
        prev_t = ts;
        if (ts >= t_exit || ++samples >= 4 * b + 4) break;
        ts = min(ts + 0.5, t_exit);
      }
      if (t_hit >= 0.0) break;
    }
    vec3 m = dda_mask(tmc);
    t_cell = dot(tmc, m);
    tmc += m * tdc;
    c += ivec3(m) * stp;
    if (any(lessThan(c, ivec3(0))) || any(greaterThanEqual(c, cd))) return h;
  }
  if (t_hit < 0.0) return h;

  vec3 ph = ro + d * t_hit;
  // Central differences at radii 1.0 and 2.2, added: twelve samples at one call site.
  vec3 g = vec3(0.0);
  for (int k = 0; k < 12; ++k) {
    vec3 off = vec3(0.0);
    float sgn = k < 6 ? 1.0 : -1.0;
    off[k % 3] = (k % 6) < 3 ? 1.0 : 2.2;
    g[k % 3] += sgn * tri_field(ph + sgn * off);
  }
  vec3 sn = length(g) < 1e-5 ? vec3(0, 1, 0) : normalize(-g);
  ivec3 base = ivec3(floor(ph - 0.5));
  ivec3 vox = ivec3(-1);
  float best = 1e30;
  for (int k = 0; k < 8; ++k) {
    ivec3 cell = base + ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    if (solid(cell) < 0.5) continue;
    float dist = length(vec3(cell) + 0.5 - ph);
    if (dist < best) { best = dist; vox = cell; }
  }
  if (best >= 1e30) vox = clamp(ivec3(floor(ph - sn * 0.5)), ivec3(0), gdim() - 1);
  vec3 dt = pv_detail(vox);
  float bev = dt.x > 0.5 ? dt.z : u.sky_horizon.w;
  return Hit(true, vox, normalize(mix(major_axis(sn), sn, bev)), t_hit);
}

struct EntHit { bool hit; float t; vec3 n; vec3 color; };

// Box entities nearer than max_t; a box holding the ray origin is not hit.
EntHit trace_entities(vec3 ro, vec3 rd, float max_t) {
  EntHit r = EntHit(false, max_t, vec3(0, 1, 0), vec3(0));
  vec3 inv = 1.0 / safe_dir(rd);
  // Rays that miss the box around all entities (or meet it only past max_t) run no
  // iterations: a software rasteriser stops a loop once no pixel of a group needs it.
  vec3 b0 = (v_ent_lo - ro) * inv, b1 = (v_ent_hi - ro) * inv;
  vec3 bmin = min(b0, b1), bmax = max(b0, b1);
  float bn = max(max(bmin.x, bmin.y), bmin.z), bf = min(min(bmax.x, bmax.y), bmax.z);
  bool near_any = bn <= bf && bf > 0.001 && bn < max_t;
  int n = near_any ? int(ent.count.x) : 0;
  for (int i = 0; i < n; ++i) {
    // The y slab alone rejects most boxes (rays to the sky, boxes behind); it is exact: a
    // hit needs the y interval to overlap (0.001, best).
    float cy = ent.ents[i].pos.y, hy = ent.ents[i].half_ext.y;
    float tcy = (cy - ro.y) * inv.y, thy = hy * abs(inv.y);
    if (tcy + thy <= 0.001 || tcy - thy >= r.t) continue;
    vec3 c = ent.ents[i].pos.xyz, hx = ent.ents[i].half_ext.xyz;
    vec3 tc = (c - ro) * inv, th = hx * abs(inv);
    vec3 tmin = tc - th, tmax = tc + th;
    float tn = max(max(tmin.x, tmin.y), tmin.z), tf = min(min(tmax.x, tmax.y), tmax.z);
    if (tn <= tf && tn > 0.001 && tn < r.t) {
      vec3 q = (ro + rd * tn - c) / max(hx, vec3(1e-4));
      r = EntHit(true, tn, major_axis(q), ent.ents[i].color.rgb);
    }
  }
  return r;
}
#endif
)GLSL";

} // namespace tavok_3d::detail
