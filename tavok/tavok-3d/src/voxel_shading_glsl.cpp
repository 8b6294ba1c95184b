/*
 * The fragment-stage GLSL source held here shades each pixel of a full-screen ray cast. fs
 * rebuilds the view ray from inv_vp and traces voxels, then entities up to the voxel hit, then
 * creatures up to the nearer of those, so the closest surface wins. A miss draws sky_color,
 * estrellas and the god-ray glow, or is discarded when fog and night are both off. A hit passes
 * its kind, normal, albedo, lustre and compute_ao term to shade, which casts sun and point-light
 * shadow rays before fs applies fog and writes depth. The source calls u, trace, solid, slot_at
 * and major_axis from kVoxelTraceGlsl, so it compiles only where those declarations come before
 * it.
 */
#include "voxel_program.h"

namespace tavok_3d::detail {

// In compute_ao each face corner is 0 when both adjacent side voxels in front of the face are
// solid, else the unsolid share of its two sides and diagonal, so one solid side plus a solid
// diagonal gives 1/3; the corners are blended by the hit's fractional position along the two
// tangents. Sun shadow is all or nothing (0.25 or 1). A soft point light with 4 of its 16 disc
// rays blocked keeps 0.75 of its colour, and a blocking creature ray zeroes it. Lustre 0.75 gives
// shine 0.51, lustre 1 none. Depth is taken after undoing the half-grid offset added to the eye.
const std::string_view kVoxelShadingGlsl = R"GLSL(
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) out vec4 o_color;

const int SOFT_TAPS = 16;
const vec2 SOFT_DISK[16] = vec2[16](
  vec2(0.40, 0.0), vec2(0.28, 0.28), vec2(0.0, 0.40), vec2(-0.28, 0.28),
  vec2(-0.40, 0.0), vec2(-0.28, -0.28), vec2(0.0, -0.40), vec2(0.28, -0.28),
  vec2(0.785, 0.325), vec2(0.325, 0.785), vec2(-0.325, 0.785), vec2(-0.785, 0.325),
  vec2(-0.785, -0.325), vec2(-0.325, -0.785), vec2(0.325, -0.785), vec2(0.785, -0.325));

// Corner-blended occlusion of the layer in front of a voxel face.
float compute_ao(ivec3 vox, vec3 n, vec3 p) {
  vec3 ax = major_axis(n);
  ivec3 t1, t2;
  if (ax.x != 0.0) { t1 = ivec3(0, 1, 0); t2 = ivec3(0, 0, 1); }
  else if (ax.y != 0.0) { t1 = ivec3(1, 0, 0); t2 = ivec3(0, 0, 1); }
  else { t1 = ivec3(1, 0, 0); t2 = ivec3(0, 1, 0); }
  ivec3 base = vox + ivec3(ax);
  // s[0..3]: sides −t1, +t1, −t2, +t2; s[4..7]: corners (−,−), (+,−), (−,+), (+,+).
  float s[8];
  ivec3 home = base >> BRICK_SHIFT;
  uint home_slot = slot_at(home);
  ivec3 home_origin = home_slot != 0u ? slot_origin(home_slot) : ivec3(0);
  for (int k = 0; k < 8; ++k) {
    int a = k < 4 ? ((k & 1) * 2 - 1) : (((k - 4) & 1) * 2 - 1);
    int b = k < 4 ? 0 : ((k - 4) >> 1) * 2 - 1;
    ivec3 off = k < 4 ? (k < 2 ? t1 * a : t2 * a) : t1 * a + t2 * b;
    ivec3 n = base + off;
    // Most neighbours share the face's brick: its slot is looked up once.
    s[k] = (n >> BRICK_SHIFT) == home && in_grid(n)
               ? (home_slot != 0u && texelFetch(pool, home_origin + (n & BRICK_MASK), 0).a > 0.5
                      ? 1.0 : 0.0)
               : solid(n);
  }
  float a00 = (s[0] > 0.5 && s[2] > 0.5) ? 0.0 : (3.0 - (s[0] + s[2] + s[4])) / 3.0;
  float a10 = (s[1] > 0.5 && s[2] > 0.5) ? 0.0 : (3.0 - (s[1] + s[2] + s[5])) / 3.0;
  float a01 = (s[0] > 0.5 && s[3] > 0.5) ? 0.0 : (3.0 - (s[0] + s[3] + s[6])) / 3.0;
  float a11 = (s[1] > 0.5 && s[3] > 0.5) ? 0.0 : (3.0 - (s[1] + s[3] + s[7])) / 3.0;
  float f1 = fract(dot(p, vec3(t1))), f2 = fract(dot(p, vec3(t2)));
  return mix(mix(a00, a10, f1), mix(a01, a11, f1), f2);
}

float hash13(vec3 p) {
  vec3 q = fract(p * 0.1031);
  q += dot(q, q.zyx + 31.32);
  return fract((q.x + q.y) * q.z);
}

float vnoise(vec3 p) {
  vec3 i = floor(p), f = p - i;
  vec3 w = f * f * (3.0 - 2.0 * f);
  float x00 = mix(hash13(i), hash13(i + vec3(1, 0, 0)), w.x);
  float x10 = mix(hash13(i + vec3(0, 1, 0)), hash13(i + vec3(1, 1, 0)), w.x);
  float x01 = mix(hash13(i + vec3(0, 0, 1)), hash13(i + vec3(1, 0, 1)), w.x);
  float x11 = mix(hash13(i + vec3(0, 1, 1)), hash13(i + vec3(1, 1, 1)), w.x);
  return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}

vec3 perturb_normal(vec3 n, vec3 p, float freq, float amp) {
  vec3 sp = p * freq;
  float v0 = vnoise(sp);
  vec3 g = vec3(vnoise(sp + vec3(0.5, 0, 0)) - v0, vnoise(sp + vec3(0, 0.5, 0)) - v0,
                vnoise(sp + vec3(0, 0, 0.5)) - v0) / 0.5;
  vec3 tangential = g - n * dot(g, n);
  return normalize(n - tangential * amp);
}

vec3 sky_color(vec3 rd) {
  vec3 sun = u.sun_dir.xyz;
  float night = u.noche.x;
  float t = clamp(rd.y * 0.5 + 0.5, 0.0, 1.0);
  vec3 c = mix(u.sky_horizon.rgb, u.sky_zenith.rgb, pow(t, 0.55));
  float s = max(dot(rd, sun), 0.0);
  c += (vec3(1.0, 0.96, 0.84) * pow(s, 260.0) * 1.6 + vec3(1.0, 0.90, 0.72) * pow(s, 9.0) * 0.16) *
       (1.0 - night);
#ifdef VOX_NIGHT
  float r = u.noche.z;
  if (night > 0.0 && r > 0.0) {
    float a = acos(clamp(dot(rd, sun), -1.0, 1.0));
    float disc = 1.0 - smoothstep(0.9 * r, r, a);
    float halo = exp(-max(a - r, 0.0) / (2.5 * r)) * 0.22;
    c += vec3(0.55, 0.65, 0.9) * halo * night;
    c = mix(c, vec3(0.97, 0.95, 0.86), disc * night);
  }
#endif
  return c;
}

vec3 estrellas(vec3 rd) {
#ifndef VOX_NIGHT
  return vec3(0.0);
#endif
  float night = u.noche.x, density = u.noche.y, r = u.noche.z;
  if (night <= 0.0 || density <= 0.0 || rd.y <= 0.0) return vec3(0.0);
  vec3 q = rd * 170.0;
  vec3 cell = floor(q);
  if (hash13(cell) > density * 0.14) return vec3(0.0);
  vec3 jitter = vec3(hash13(cell + 7.1), hash13(cell + 3.7), hash13(cell + 1.3)) - 0.5;
  float dist = length(q - (cell + 0.5 + 0.6 * jitter));
  float bright = (1.0 - smoothstep(0.06, 0.24, dist)) * (0.45 + 0.55 * hash13(cell + 11.0));
  float fade = smoothstep(0.0, 0.18, rd.y);
  if (r > 0.0) {
    float a = acos(clamp(dot(rd, u.sun_dir.xyz), -1.0, 1.0));
    fade *= smoothstep(r, 1.6 * r, a);
  }
  return vec3(0.92, 0.94, 1.0) * bright * fade * night;
}

vec3 luz_haces() {
  return mix(vec3(1.0, 0.95, 0.82), vec3(0.62, 0.70, 0.92) * 0.25, u.noche.x);
}

// Sun shafts along the ray up to max_t, as a glow strength.
float god_rays(vec3 ro, vec3 rd, float max_t) {
  float strength = u.sun_dir.w, density = u.sky_zenith.w;
  if (strength <= 0.0 || density <= 0.0) return 0.0;
  float phase = pow(max(dot(rd, u.sun_dir.xyz), 0.0), 6.0);
  if (phase < 0.003) return 0.0;
  float len = min(max_t, 220.0);
  float jitter = fract(sin(dot(rd.xy, vec2(12.9898, 78.233))) * 43758.5453);
  float lit = 0.0;
  for (int i = 0; i < 8; ++i) {
    float t = (float(i) + jitter) * len / 8.0;
    if (t > max_t) break;
    if (!trace(ro + rd * t, u.sun_dir.xyz, true).hit) lit += 1.0;
  }
  return lit / 8.0 * strength * phase * (1.0 - exp(-len * density));
}

// What a shadow ray tests: voxels (glass passing) and entities, those plus creatures, or
// creatures alone (towards a light point the creatures must not hold).
const int RAY_SOLIDS = 0, RAY_ALL = 1, RAY_CREATURES = 2;

// Each kind of trace sits at one call site so that the program stays small enough for a
// software rasteriser to compile quickly.
bool shadow_blocked(vec3 o, vec3 dir, float max_t, int mode, vec3 light) {
  if (mode != RAY_CREATURES) {
    Hit h = trace(o, dir, true);
    if (h.hit && h.t < max_t) return true;
    if (trace_entities(o, dir, max_t).hit) return true;
    if (mode == RAY_SOLIDS) return false;
  }
#ifdef VOX_CREATURES
  return ser_shadow_salvo(o, dir, max_t, light);
#else
  return false;
#endif
}

// kind: 0 voxel, 1 entity, 2 creature. material: the creature's (materia, relieve, grieta,
// humedad). cav: the creature's cavity term.
vec3 shade(int kind, vec3 p, vec3 n, vec3 rd, float t, vec3 albedo, float lustre, float ao,
           vec4 material, float cav) {
  vec3 sun = u.sun_dir.xyz, zenith = u.sky_zenith.rgb;
  float night = u.noche.x;
#ifdef VOX_CREATURES
  bool any_creatures = seru.count.x > 0.5;
#else
  const bool any_creatures = false;
#endif

  // 1. and 7. Shadow rays: index −1 is the sun, then each point light with one ray to its
  // centre or SOFT_TAPS rays to a disc facing it, and a last creature ray to its centre.
  float shadow = 1.0;
  vec3 point_light = vec3(0.0);
#ifdef VOX_LIGHTS
  int count = int(u.n_lights.x);
#else
  const int count = 0;
#endif
  for (int li = -1; li < count; ++li) {
    vec3 o, dir, lpos = vec3(1e18), lcol = vec3(0.0);
    float d = 1e30, area = 0.0, weight = 1.0;
    int taps = 1;
    if (li < 0) {
      float bias = kind == 2 ? 0.25 : (u.sky_horizon.w > 0.0 ? 1.75 : 0.5);
      o = p + n * bias + sun * 0.01;
      dir = sun;
    } else {
      vec4 pr = u.lights[2 * li], ca = u.lights[2 * li + 1];
      vec3 to = pr.xyz - p;
      d = length(to);
      float att = clamp(1.0 - d / max(pr.w, 0.001), 0.0, 1.0);
      dir = to / max(d, 0.001);
      float ndl = max(dot(n, dir), 0.0);
      weight = att * att * ndl;
      lpos = pr.xyz;
      lcol = ca.rgb;
      area = ca.w;
      o = p + n * 0.5 + dir * 0.01;
      if (!(u.n_lights.y > 0.5 && weight > 0.0)) {
        point_light += lcol * weight;
        continue;
      }
      taps = area > 0.0 ? SOFT_TAPS : 1;
    }
    vec3 upv = abs(dir.y) > 0.9 ? vec3(1, 0, 0) : vec3(0, 1, 0);
    vec3 tx = normalize(cross(upv, dir)), ty = cross(dir, tx);
    float blocked = 0.0;
    bool creatures_blocked = false;
    int rays = taps + (li >= 0 && any_creatures ? 1 : 0);
    for (int k = 0; k < rays; ++k) {
      if (li < 0) {
        bool hit = shadow_blocked(o, sun, 1e30, kind != 2 && any_creatures ? RAY_ALL : RAY_SOLIDS,
                                  vec3(1e18));
        blocked += hit ? 1.0 : 0.0;
      } else if (k == taps) {
        creatures_blocked = blocked < float(taps) && shadow_blocked(o, dir, d, RAY_CREATURES, lpos);
      } else if (area <= 0.0) {
        blocked += shadow_blocked(o, dir, d - 0.75, RAY_SOLIDS, lpos) ? 1.0 : 0.0;
      } else {
        vec2 off = SOFT_DISK[k] * area;
        vec3 to = lpos + tx * off.x + ty * off.y - o;
        float dk = length(to);
        blocked += shadow_blocked(o, to / max(dk, 0.001), dk - 0.75, RAY_SOLIDS, lpos) ? 1.0 : 0.0;
      }
    }
    if (li < 0) {
      shadow = blocked > 0.0 ? 0.25 : 1.0;
    } else {
      float vis = creatures_blocked ? 0.0 : 1.0 - blocked / float(taps);
      point_light += lcol * weight * vis;
    }
  }

  float diff = max(dot(n, sun), 0.0);
  // 2. Ambient occlusion.
  float ao_term = 1.0 - u.n_lights.w * 0.65 * (1.0 - ao);
  // 3. Sun and ambient colours, with night.
  vec3 sun_col = mix(vec3(1.0, 0.52, 0.24), vec3(1.0, 0.97, 0.9), clamp(sun.y, 0.0, 1.0));
  vec3 ambient = mix(vec3(0.45), zenith, 0.45) * 0.70;
  if (night > 0.0) {
    sun_col = mix(sun_col, vec3(0.46, 0.54, 0.78), night);
    ambient = mix(ambient, mix(vec3(0.20, 0.24, 0.38), zenith, 0.35), night);
  }
  // 4.-6. Base light, with the creature materials.
  vec3 light = ambient + sun_col * 0.78 * diff * shadow;
  vec3 gloss = vec3(0.0);
  if (kind == 2 && material.x > 0.5) {
    float w = material.x > 2.5 ? 0.75 : 0.35;
    float wd = clamp((dot(n, sun) + w) / (1.0 + w), 0.0, 1.0);
    light = ambient * (0.45 + 0.55 * cav) + sun_col * 0.92 * wd * shadow * (0.55 + 0.45 * cav);
    float m = material.w;
    if (m > 0.0)
      gloss = sun_col * pow(max(dot(n, normalize(sun - rd)), 0.0), mix(18.0, 60.0, m)) * m *
              shadow * 0.55;
  } else if (kind == 2) {
    float wrap = diff * 0.5 + 0.5;
    float dsh = clamp(wrap * wrap * shadow, 0.0, 1.0);
    float band = 0.46 + 0.24 * smoothstep(0.30, 0.40, dsh) + 0.28 * smoothstep(0.62, 0.72, dsh);
    light = ambient * 0.85 + sun_col * 0.95 * band;
    light += mix(zenith, vec3(1.0), 0.35) * pow(1.0 - max(dot(n, -rd), 0.0), 3.5) * 0.45;
  }
  light += point_light;
  // 8. Surface colour; very bright creature parts glow.
  vec3 col = albedo * light * ao_term + gloss;
  float top = max(max(albedo.r, albedo.g), albedo.b);
  if (kind == 2 && top > 1.5) col = max(col, albedo / top);
  // 9. Lustre.
  float shine = clamp((1.0 - lustre) * 2.04, 0.0, 1.0);
  if (shine > 0.0) {
    vec3 v = -rd;
    vec3 hv = normalize(sun + v);
    float spec = pow(max(dot(n, hv), 0.0), mix(2.0, 9.0, shine)) * shine * shadow * 3.0;
    float fres = pow(1.0 - max(dot(n, v), 0.0), 4.0) * shine * 0.45;
    col += sun_col * spec + mix(sun_col, zenith, 0.6) * fres;
  }
  return col;
}

void fs() {
  vec4 pn = u.inv_vp * vec4(v_ndc, 0.0, 1.0);
  vec4 pf = u.inv_vp * vec4(v_ndc, 1.0, 1.0);
  vec3 rd = normalize(pf.xyz / pf.w - pn.xyz / pn.w);
  vec3 ro = u.cam_eye.xyz + u.grid_dim.xyz * 0.5;
  float fog = u.sky_zenith.w;

#ifdef VOX_SMOOTH
  Hit vh = u.sky_horizon.w > 0.0 ? trace_smooth(ro, rd) : trace(ro, rd, false);
#else
  Hit vh = trace(ro, rd, false);
#endif
  EntHit eh = trace_entities(ro, rd, vh.hit ? vh.t : 1e30);
  CreatureHit sh = CreatureHit(false, 0.0, -1, vec3(0));
#ifdef VOX_CREATURES
  if (seru.count.x > 0.5) sh = trace_sers(ro, rd, eh.hit ? eh.t : (vh.hit ? vh.t : 1e30));
#endif

  bool missed = !sh.hit && !eh.hit && !vh.hit;
  if (missed && fog <= 0.0 && u.noche.x <= 0.0) discard;
#ifdef VOX_GOD_RAYS
  float glow = god_rays(ro, rd, sh.hit ? sh.t : (eh.hit ? eh.t : vh.t));
#else
  const float glow = 0.0;
#endif
  if (missed) {
    o_color = vec4(sky_color(rd) + estrellas(rd) + luz_haces() * glow, 1.0);
    gl_FragDepth = 1.0;
    return;
  }

  int kind;
  float t;
  vec3 n, albedo;
  float lustre = 1.0, ao = 1.0, cav = 1.0;
  vec4 material = vec4(0.0);
#ifdef VOX_CREATURES
  if (sh.hit) {
    kind = 2;
    t = sh.t;
    int i = sh.idx;
    vec3 lp = ser_local(i, sh.p);
    creature_normal_and_cavity(i, sh.p, n, cav);
    albedo = ser_color(i, lp);
    material = seru.hdrs[i].barro;
    float grain = seru.hdrs[i].pos.w;
    if (material.x > 0.5 && grain > 0.0)
      albedo *= 0.86 + 0.14 * ser_valor3(lp * (0.5 / grain) + (seru.hdrs[i].rango.w + 31.0));
  } else
#endif
  if (eh.hit) {
    kind = 1;
    t = eh.t;
    n = eh.n;
    albedo = eh.color;
  } else {
    kind = 0;
    t = vh.t;
    n = vh.n;
    vec4 tx = voxel_at(vh.vox);
    albedo = tx.rgb;
    lustre = tx.a;
    vec3 p0 = ro + rd * t;
    ao = compute_ao(vh.vox, n, p0);
#ifdef VOX_BUMP
    vec3 dt = pv_detail(vh.vox);
    float amp = dt.x > 0.5 ? dt.y : u.cdim.w;
    float matte = clamp((tx.a - 0.62) / 0.38, 0.0, 1.0);
    if (amp > 0.0 && matte > 0.0)
      n = perturb_normal(n, p0, max(u.atlas.w, 0.001), amp * matte);
#endif
  }
  vec3 p = ro + rd * t;
  vec3 col = shade(kind, p, n, rd, t, albedo, lustre, ao, material, cav);
  if (fog > 0.0) {
    col = mix(col, sky_color(rd), 1.0 - exp(-t * fog));
    col += luz_haces() * glow;
  }
  if (u.scroll.w > 0.5) col = n * 0.5 + 0.5;
  o_color = vec4(col, 1.0);
  vec4 clip = u.vp * vec4(p - u.grid_dim.xyz * 0.5, 1.0);
  gl_FragDepth = clip.z / clip.w;
}
#endif
)GLSL";

} // namespace tavok_3d::detail
