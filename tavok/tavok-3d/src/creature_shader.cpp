// The creature shader code: the field, colour, normal and cavity of each creature and the
// sphere traces that find them. It reads the creature block at binding 5 of group 0.
#include <tavok_3d/ser.h>

#include <string_view>

namespace tavok_3d::ser {
namespace {

constexpr std::string_view kTemplate = R"GLSL(
#ifdef GPU_STAGE_FRAGMENT
struct SerHdr { vec4 c; vec4 rango; vec4 pos; vec4 barro; };
struct SerPrim { vec4 pa; vec4 pb; vec4 col; vec4 ext; };
{CREATURE_BLOCK} {
  vec4 count;
  SerHdr hdrs[{MAX_SERS}];
  SerPrim prims[{MAX_PRIMS}];
} seru;

const float CREATURE_SLACK = {HOLGURA};
const float CREATURE_NOISE_LIP = {RUIDO_LIP};

vec3 ser_local(int i, vec3 w) {
  vec3 d = w - seru.hdrs[i].pos.xyz;
  float c = cos(seru.hdrs[i].rango.z), s = sin(seru.hdrs[i].rango.z);
  return vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

float ser_hash3(ivec3 i) {
  uint h = (uint(i.x) * 0x8da6b343u) ^ (uint(i.y) * 0xd8163841u) ^ (uint(i.z) * 0xcb1ab31fu);
  h ^= h >> 13u;
  h *= 0x85ebca6bu;
  h ^= h >> 16u;
  return float(h & 0xffffu) / 65535.0;
}

float ser_valor3(vec3 p) {
  vec3 fl = floor(p);
  ivec3 i = ivec3(fl);
  vec3 f = p - fl;
  vec3 w = f * f * (3.0 - 2.0 * f);
  float x00 = mix(ser_hash3(i), ser_hash3(i + ivec3(1, 0, 0)), w.x);
  float x10 = mix(ser_hash3(i + ivec3(0, 1, 0)), ser_hash3(i + ivec3(1, 1, 0)), w.x);
  float x01 = mix(ser_hash3(i + ivec3(0, 0, 1)), ser_hash3(i + ivec3(1, 0, 1)), w.x);
  float x11 = mix(ser_hash3(i + ivec3(0, 1, 1)), ser_hash3(i + ivec3(1, 1, 1)), w.x);
  return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}

float ser_ruido(vec3 p) {
  return (ser_valor3(p) * 0.65 + ser_valor3(p * 2.03 + vec3(17.0, 5.0, 11.0)) * 0.35) * 2.0 - 1.0;
}

bool ser_desplaza(int i) {
  return seru.hdrs[i].barro.x > 0.5 && seru.hdrs[i].barro.y > 0.0 && seru.hdrs[i].pos.w > 0.0;
}

float ser_paso(int i) {
  return ser_desplaza(i) ? 0.8 / (1.0 + seru.hdrs[i].barro.y * CREATURE_NOISE_LIP / seru.hdrs[i].pos.w)
                         : 0.8;
}

float ser_seg_t(vec3 p, vec3 a, vec3 b) {
  vec3 pa = p - a, ba = b - a;
  return clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
}

float ser_prim_d(int k, vec3 p) {
  vec4 pa = seru.prims[k].pa, pb = seru.prims[k].pb;
  float kind = seru.prims[k].col.w;
  if (kind < 0.5) return length(p - pa.xyz) - pa.w;
  if (kind < 1.5) {
    float t = ser_seg_t(p, pa.xyz, pb.xyz);
    return length(p - mix(pa.xyz, pb.xyz, t)) - mix(pa.w, pb.w, t);
  }
  if (kind < 2.5) {
    vec3 r = max(pb.xyz, vec3(0.001));
    vec3 q = p - pa.xyz;
    float k0 = length(q / r), k1 = length(q / (r * r));
    return k0 * (k0 - 1.0) / max(k1, 1e-6);
  }
  return 1e9;
}

float ser_smin(float a, float b, float k) {
  float h = clamp(0.5 + 0.5 * (b - a) / max(k, 1e-4), 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

// Field at a local point.
float ser_map(int i, vec3 p) {
  int s = int(seru.hdrs[i].rango.x), n = int(seru.hdrs[i].rango.y);
  float d = 1e9;
  bool first = true;
  for (int k = s; k < s + n; ++k) {
    if (seru.prims[k].col.w > 2.5) continue;
    float di = ser_prim_d(k, p);
    if (first) { d = di; first = false; }
    else d = ser_smin(di, d, seru.prims[k].ext.x);
  }
  if (!first && ser_desplaza(i))
    d += seru.hdrs[i].barro.y * ser_ruido(p / seru.hdrs[i].pos.w + seru.hdrs[i].rango.w);
  return d;
}

float creature_field_world(int i, vec3 w) { return ser_map(i, ser_local(i, w)); }

// Colour at a local point: the blended primitives, then the decals in order.
vec3 ser_color(int i, vec3 p) {
  int s = int(seru.hdrs[i].rango.x), n = int(seru.hdrs[i].rango.y);
  vec3 col = vec3(0.5);
  float d = 1e9;
  bool first = true;
  for (int k = s; k < s + n; ++k) {
    if (seru.prims[k].col.w > 2.5) continue;
    float di = ser_prim_d(k, p);
    if (first) { d = di; col = seru.prims[k].col.rgb; first = false; continue; }
    float kb = seru.prims[k].ext.x;
    float h = clamp(0.5 + 0.5 * (d - di) / max(kb, 1e-4), 0.0, 1.0);
    float hc = clamp((h - 0.5) * 6.0 + 0.5, 0.0, 1.0);
    col = mix(col, seru.prims[k].col.rgb, hc);
    d = mix(d, di, h) - kb * h * (1.0 - h);
  }
  float aa = max(seru.hdrs[i].c.w * 0.01, 0.001);
  for (int k = s; k < s + n; ++k) {
    float kind = seru.prims[k].col.w;
    if (kind < 2.5) continue;
    vec4 pa = seru.prims[k].pa, pb = seru.prims[k].pb;
    float dd = kind < 3.5 ? length(p - pa.xyz) - pa.w
                          : length(p - mix(pa.xyz, pb.xyz, ser_seg_t(p, pa.xyz, pb.xyz))) - pa.w;
    float w = clamp(0.5 - dd / aa, 0.0, 1.0);
    vec4 ext = seru.prims[k].ext;
    if (w > 0.0 && (ext.y > 0.5 || ext.z > 0.5)) {
      float ds = 1e9;
      if (ext.y > 0.5) ds = min(ds, ser_prim_d(s + int(ext.y) - 1, p));
      if (ext.z > 0.5) ds = min(ds, ser_prim_d(s + int(ext.z) - 1, p));
      w *= clamp(0.5 - (ds - pa.w * CREATURE_SLACK) / aa, 0.0, 1.0);
    }
    col = mix(col, seru.prims[k].col.rgb, w);
  }
  return col;
}

// The normal at a world point (tetrahedron gradient) and then the cavity term along it
// (1 open, towards 0 in creases), from one loop so that the field is inlined only once.
void creature_normal_and_cavity(int i, vec3 p, out vec3 n, out float cav) {
  const vec3 taps[4] = vec3[4](vec3(1, -1, -1), vec3(-1, -1, 1), vec3(-1, 1, -1), vec3(1, 1, 1));
  float e = max(seru.hdrs[i].c.w * 0.0015, 0.001);
  float ec = max(seru.hdrs[i].c.w * 0.025, 0.001);
  vec3 g = vec3(0.0);
  n = vec3(0, 1, 0);
  float sum = 0.0, w = 1.0;
  for (int k = 0; k < 9; ++k) {
    float h = ec * float(k - 3);
    float f = creature_field_world(i, k < 4 ? p + taps[k] * e : p + n * h);
    if (k < 4) {
      g += taps[k] * f;
      if (k == 3) n = length(g) < 1e-6 ? vec3(0, 1, 0) : normalize(g);
    } else {
      sum += (h - f) * w;
      w *= 0.6;
    }
  }
  cav = clamp(1.0 - sum / (2.2 * ec), 0.0, 1.0);
}

// Entry and exit of the ray with a creature's bounding sphere; false when it misses.
bool ser_sphere(int i, vec3 ro, vec3 rd, out float t0, out float t1) {
  vec3 oc = ro - seru.hdrs[i].c.xyz;
  float r = seru.hdrs[i].c.w;
  float b = dot(oc, rd);
  float disc = b * b - (dot(oc, oc) - r * r);
  if (disc < 0.0) return false;
  float q = sqrt(disc);
  t0 = -b - q;
  t1 = -b + q;
  return true;
}

struct CreatureHit { bool hit; float t; int idx; vec3 p; };

CreatureHit trace_sers(vec3 ro, vec3 rd, float max_t) {
  CreatureHit r = CreatureHit(false, max_t, -1, vec3(0));
  int n = int(seru.count.x);
  for (int i = 0; i < n; ++i) {
    float rad = seru.hdrs[i].c.w;
    if (rad <= 0.0) continue;
    float e0, e1;
    if (!ser_sphere(i, ro, rd, e0, e1) || e1 <= 0.0) continue;
    float t = max(e0, 0.001);
    if (t >= r.t) continue;
    float eps = max(rad * 0.0009, 0.0005), march = ser_paso(i), end_t = min(e1, r.t);
    for (int k = 0; k < 80; ++k) {
      vec3 p = ro + rd * t;
      float d = creature_field_world(i, p);
      if (d < eps) {
        if (t < r.t) r = CreatureHit(true, t, i, p);
        break;
      }
      t += d * march;
      if (t > end_t) break;
    }
  }
  return r;
}

// Whether a creature blocks the segment towards a light; creatures holding the light do not.
bool ser_shadow_salvo(vec3 ro, vec3 rd, float max_t, vec3 light) {
  int n = int(seru.count.x);
  for (int i = 0; i < n; ++i) {
    float rad = seru.hdrs[i].c.w;
    if (rad <= 0.0 || length(light - seru.hdrs[i].c.xyz) < rad) continue;
    float e0, e1;
    if (!ser_sphere(i, ro, rd, e0, e1)) continue;
    float t = max(e0, 0.05), end_t = min(e1, max_t);
    if (t >= end_t) continue;
    float eps = max(rad * 0.00125, 0.0007);
    float k = ser_desplaza(i) ? 0.9 * ser_paso(i) / 0.8 : 0.9;
    for (int s = 0; s < 48; ++s) {
      float d = creature_field_world(i, ro + rd * t);
      if (d < eps) return true;
      t += max(d * k, 0.6 * eps);
      if (t > end_t) break;
    }
  }
  return false;
}

bool ser_shadow(vec3 ro, vec3 rd, float max_t) {
  return ser_shadow_salvo(ro, rd, max_t, vec3(1e18));
}
#endif
)GLSL";

// The search restarts after the inserted text. A value that itself contains the key is therefore
// not expanded again.
void replace_all(std::string& text, std::string_view key, std::string_view value) {
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

} // namespace

// Returns the template with the block declaration, array sizes and the two tuning constants filled
// in.
std::string glsl_ser(CreatureBlockBinding binding) {
  std::string text(kTemplate);
  // Both variants sit at binding 5 of group 0. Every member is a vec4, so `count`, the headers (64
  // bytes each) and the primitives (64 bytes each) have the same offsets under std430 and std140.
  replace_all(text, "{CREATURE_BLOCK}",
              binding == CreatureBlockBinding::Storage
                  ? "layout(std430, binding = 5) readonly buffer SerU"
                  : "layout(std140, binding = 5) uniform SerU");
  // Caps the header array. The traces loop over count.x entries, so that count must stay within
  // this size.
  replace_all(text, "{MAX_SERS}", "40");
  // Caps the primitive array. Each creature's range rango.x..rango.x+rango.y, and any decal mask
  // index, must fall inside it.
  replace_all(text, "{MAX_PRIMS}", "640");
  // A decal is faded out where its masking primitives lie more than pa.w·0.25 outside it. This
  // keeps spots from spilling past the limbs they sit on.
  replace_all(text, "{HOLGURA}", "0.25");
  // Shortens the march step of creatures with noise displacement: step = 0.8/(1 +
  // amplitude·3.2/scale). For example, amplitude 0.1 and scale 0.5 give 0.8/1.64 ≈ 0.49, since the
  // noise can change the field faster than the distance bound assumes.
  replace_all(text, "{RUIDO_LIP}", "3.2");
  return text;
}

} // namespace tavok_3d::ser
