/*
 * Evaluates creature shapes as signed distance fields built from primitives and packs them into
 * one GPU data block. distancia_prim gives the distance to each solid primitive, while decals give
 * none. campo_local smooth-unions those distances in the creature's local frame and adds value
 * noise, and bound encloses all primitives in a sphere. Decal primitives paint only near the
 * solids that apoyos_de_decal finds for them, which decal_pinta checks. pack_sers takes the
 * leading creatures that packed_count admits and writes a count, per-creature headers and a shared
 * primitive table into a zeroed float block.
 */
#include <tavok_3d/ser.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavok_3d::ser {
namespace {

Vec3 sub(Vec3 a, Vec3 b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 add(Vec3 a, Vec3 b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 scale(Vec3 a, float s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
float dot(Vec3 a, Vec3 b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
float length(Vec3 a) {
  return std::sqrt(dot(a, a));
}
float mix(float a, float b, float t) {
  return a * (1.0f - t) + b * t;
}

// The segment distance shared by capsules and decal capsules: t along a–b and the distance.
std::pair<float, float> segment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 pa = sub(p, a), ba = sub(b, a);
  // t is p projected onto a–b and clamped to the segment; the floored denominator keeps a == b
  // from dividing by zero. For example, a = (0,0,0), b = (2,0,0) and p = (1,1,0) give t = 2/4 =
  // 0.5 and a distance of 1.
  const float t = std::clamp(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f), 0.0f, 1.0f);
  return {t, length(sub(pa, scale(ba, t)))};
}

std::uint32_t corner_hash(std::int32_t x, std::int32_t y, std::int32_t z) {
  // Unsigned multiplies wrap instead of overflowing a signed int. The shifts and the multiply then
  // fold high bits into the low 16 bits that valor3 reads.
  std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^
                    (static_cast<std::uint32_t>(y) * 0xd8163841u) ^
                    (static_cast<std::uint32_t>(z) * 0xcb1ab31fu);
  h ^= h >> 13;
  h *= 0x85ebca6bu;
  h ^= h >> 16;
  return h;
}

// -2147483648.0f is exact and 2147483648.0f is one past the int32 maximum, so both ends saturate
// instead of making an undefined cast. For example, 1e10 gives INT32_MAX.
std::int32_t floor_saturating(float v) {
  const float f = std::floor(v);
  if (std::isnan(f))
    return 0;
  if (f <= -2147483648.0f)
    return std::numeric_limits<std::int32_t>::min();
  if (f >= 2147483648.0f)
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

Vec3 decal_reference(const SdfPrim& p) {
  // A decal capsule is referenced at its midpoint, and a decal sphere at its centre.
  return p.kind == PrimKind::DecalCapsule ? scale(add(p.a, p.b), 0.5f) : p.a;
}

} // namespace

std::optional<float> distancia_prim(const SdfPrim& prim, Vec3 p) {
  switch (prim.kind) {
  case PrimKind::Sphere:
    return length(sub(p, prim.a)) - prim.ra;
  case PrimKind::Capsule: {
    const auto [t, d] = segment(p, prim.a, prim.b);
    // The radius runs from ra at a to rb at b; for example, ra 1 and rb 3 at t 0.5 give radius 2.
    return d - mix(prim.ra, prim.rb, t);
  }
  case PrimKind::Ellipsoid: {
    // The semi-axes come from b and are floored at 0.001, so the divisions below stay finite.
    const Vec3 r{std::max(prim.b[0], 0.001f), std::max(prim.b[1], 0.001f),
                 std::max(prim.b[2], 0.001f)};
    const Vec3 q = sub(p, prim.a);
    const float k0 = length({q[0] / r[0], q[1] / r[1], q[2] / r[2]});
    const float k1 = length({q[0] / (r[0] * r[0]), q[1] / (r[1] * r[1]), q[2] / (r[2] * r[2])});
    // This is an approximate ellipsoid distance. With equal semi-axes r and distance L from the
    // centre, k0 = L/r and k1 = L/r², which gives exactly L − r.
    return k0 * (k0 - 1.0f) / std::max(k1, 1e-6f);
  }
  case PrimKind::DecalSphere:
  case PrimKind::DecalCapsule:
    // Decals have no volume of their own; callers skip the empty result.
    return std::nullopt;
  }
  return std::nullopt;
}

// Polynomial smooth minimum. When b − a ≥ k, h becomes 1 and a is returned exactly. For a = b = 0
// and k = 1, it gives 0 − 0.25 = −0.25.
float smin(float a, float b, float k) {
  const float kk = std::max(k, 1e-4f);
  const float h = std::clamp(0.5f + 0.5f * (b - a) / kk, 0.0f, 1.0f);
  return mix(b, a, h) - kk * h * (1.0f - h);
}

// Value noise: hashes the eight lattice corners around p and blends them trilinearly with
// smoothstep weights, giving a result in [0, 1].
float valor3(Vec3 p) {
  const std::int32_t ix = floor_saturating(p[0]), iy = floor_saturating(p[1]),
                     iz = floor_saturating(p[2]);
  const Vec3 f{p[0] - static_cast<float>(ix), p[1] - static_cast<float>(iy),
               p[2] - static_cast<float>(iz)};
  const auto corner = [&](std::int32_t dx, std::int32_t dy, std::int32_t dz) {
    // Corner offsets are added in unsigned arithmetic, so a cell at INT32_MAX wraps instead of
    // overflowing.
    const std::uint32_t h = corner_hash(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(ix) + static_cast<std::uint32_t>(dx)),
        static_cast<std::int32_t>(static_cast<std::uint32_t>(iy) + static_cast<std::uint32_t>(dy)),
        static_cast<std::int32_t>(static_cast<std::uint32_t>(iz) + static_cast<std::uint32_t>(dz)));
    return static_cast<float>(h & 0xffffu) / 65535.0f;
  };
  // u = 3f² − 2f³ has zero slope at f = 0 and f = 1, so the noise has no creases at cell faces.
  const Vec3 u{f[0] * f[0] * (3.0f - 2.0f * f[0]), f[1] * f[1] * (3.0f - 2.0f * f[1]),
               f[2] * f[2] * (3.0f - 2.0f * f[2])};
  const float x00 = mix(corner(0, 0, 0), corner(1, 0, 0), u[0]);
  const float x10 = mix(corner(0, 1, 0), corner(1, 1, 0), u[0]);
  const float x01 = mix(corner(0, 0, 1), corner(1, 0, 1), u[0]);
  const float x11 = mix(corner(0, 1, 1), corner(1, 1, 1), u[0]);
  return mix(mix(x00, x10, u[1]), mix(x01, x11, u[1]), u[2]);
}

float ruido(Vec3 p) {
  const Vec3 q{p[0] * 2.03f + 17.0f, p[1] * 2.03f + 5.0f, p[2] * 2.03f + 11.0f};
  // Two octaves, the second at 2.03 times the frequency and offset. The weights 0.65 + 0.35 = 1
  // keep the sum in [0, 1] before it is mapped to [−1, 1].
  return (valor3(p) * 0.65f + valor3(q) * 0.35f) * 2.0f - 1.0f;
}

// Subtracts pos and rotates by yaw about the y axis. to_world applies the reverse rotation and
// adds pos back, so the two undo each other.
Vec3 SdfSer::to_local(Vec3 world) const {
  const Vec3 d = sub(world, pos);
  const float c = std::cos(yaw), s = std::sin(yaw);
  return {c * d[0] - s * d[2], d[1], s * d[0] + c * d[2]};
}

Vec3 SdfSer::to_world(Vec3 l) const {
  const float c = std::cos(yaw), s = std::sin(yaw);
  return add(pos, {c * l[0] + s * l[2], l[1], -s * l[0] + c * l[2]});
}

float SdfSer::campo_local(Vec3 p) const {
  // With no solid primitive, the field stays at +infinity.
  float d = std::numeric_limits<float>::infinity();
  bool first = true;
  for (const SdfPrim& prim : prims) {
    const auto di = distancia_prim(prim, p);
    if (!di)
      continue;
    // The first solid distance is taken as it is; each later one is smooth-unioned into the total
    // with its own blend width.
    if (first) {
      d = *di;
      first = false;
      continue;
    }
    const float k = std::max(std::max(prim.blend, 0.001f), 1e-4f);
    // This is the same blend as smin, with the running distance as a and this primitive as b.
    const float h = std::clamp(0.5f + 0.5f * (d - *di) / k, 0.0f, 1.0f);
    d = mix(d, *di, h) - k * h * (1.0f - h);
  }
  // Noise is added only to a finite distance, so an empty or all-decal creature stays infinitely
  // far away.
  if (displaces() && std::isfinite(d)) {
    const Vec3 q{p[0] / grano + semilla, p[1] / grano + semilla, p[2] / grano + semilla};
    d += relieve * ruido(q);
  }
  return d;
}

// Encloses every primitive, decals included, in an axis-aligned box. Ellipsoids use centre ±
// semi-axes; the others use the span of a and b widened by their larger radius. The sphere adds
// the largest blend and 1. For example, one capsule from (0,0,0) to (2,0,0) with radii 1 and blend
// 0 gives centre (1,0,0) and radius √24/2 + 1 ≈ 3.45.
std::pair<Vec3, float> SdfSer::bound() const {
  if (prims.empty())
    return {{0, 0, 0}, 0.0f};
  Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
          std::numeric_limits<float>::max()};
  Vec3 hi{-lo[0], -lo[1], -lo[2]};
  float blend = 0;
  for (const SdfPrim& p : prims) {
    for (int i = 0; i < 3; ++i) {
      if (p.kind == PrimKind::Ellipsoid) {
        lo[i] = std::min(lo[i], p.a[i] - p.b[i]);
        hi[i] = std::max(hi[i], p.a[i] + p.b[i]);
      } else {
        const float r = std::max({p.ra, p.rb, 0.0f});
        lo[i] = std::min(lo[i], std::min(p.a[i], p.b[i]) - r);
        hi[i] = std::max(hi[i], std::max(p.a[i], p.b[i]) + r);
      }
    }
    blend = std::max(blend, p.blend);
  }
  const Vec3 centre = scale(add(lo, hi), 0.5f);
  return {centre, length(sub(hi, lo)) * 0.5f + blend + 1.0f};
}

// Finds the solids a decal clings to, from their distances to its reference point. If one solid
// contains the point, it is the only support. Otherwise the nearest solid within ra counts, plus
// the second nearest if it is also within ra; else there is none. An index past the end, or one
// naming a solid, gives none.
std::pair<std::optional<std::size_t>, std::optional<std::size_t>>
SdfSer::apoyos_de_decal(std::size_t index) const {
  if (index >= prims.size() || !prims[index].is_decal())
    return {};
  const SdfPrim& decal = prims[index];
  const Vec3 ref = decal_reference(decal);
  std::vector<std::pair<float, std::size_t>> near;
  for (std::size_t i = 0; i < prims.size(); ++i)
    if (const auto d = distancia_prim(prims[i], ref))
      near.emplace_back(*d, i);
  if (near.empty())
    return {};
  // IEEE total order keeps NaN distances last instead of breaking the sort.
  const auto total_key = [](float v) {
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // An arithmetic shift gives all ones for negatives, so their lower 31 bits are flipped. More
    // negative floats then get smaller keys: −2.0f maps below −1.0f.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
  };
  // The sort is stable, so among equal distances the lower index comes first.
  std::stable_sort(near.begin(), near.end(), [&](const auto& x, const auto& y) {
    return total_key(x.first) < total_key(y.first);
  });
  if (near[0].first <= 0.0f)
    return {near[0].second, std::nullopt};
  // Also rejects a NaN distance.
  if (!(near[0].first <= decal.ra))
    return {};
  std::optional<std::size_t> second;
  if (near.size() > 1 && near[1].first <= decal.ra)
    second = near[1].second;
  return {near[0].second, second};
}

// A point is painted only strictly inside the decal's shape. If the decal has supports, the point
// must also lie within a quarter of the decal radius of a support's surface; a decal with no
// supports paints its whole shape.
bool SdfSer::decal_pinta(std::size_t index, Vec3 p) const {
  if (index >= prims.size())
    return false;
  const SdfPrim& decal = prims[index];
  switch (decal.kind) {
  case PrimKind::DecalSphere:
    if (!(decal.ra > length(sub(p, decal.a))))
      return false;
    break;
  case PrimKind::DecalCapsule:
    if (!(decal.ra > segment(p, decal.a, decal.b).second))
      return false;
    break;
  case PrimKind::Sphere:
  case PrimKind::Capsule:
  case PrimKind::Ellipsoid:
    return false;
  }
  const auto [s1, s2] = apoyos_de_decal(index);
  if (!s1 && !s2)
    return true;
  const float slack = decal.ra * 0.25f;
  // Supports come only from primitives that gave a distance, so the optional holds a value.
  for (const auto& s : {s1, s2})
    if (s && *distancia_prim(prims[*s], p) <= slack)
      return true;
  return false;
}

// Counts the leading creatures that fit: at most kMaxCreatures, and each one after the first must
// fit its whole primitive list into what is left of kMaxPrims. The first always counts, clipped to
// kMaxPrims. Were kMaxPrims 6, sizes 3 then 5 would give 1.
std::size_t packed_count(std::span<const SdfSer> sers) {
  std::size_t n = 0, used = 0;
  for (const SdfSer& s : sers) {
    if (n == kMaxCreatures)
      break;
    if (n > 0 && used + s.prims.size() > kMaxPrims)
      break;
    used += std::min(s.prims.size(), kMaxPrims);
    ++n;
  }
  return n;
}

// Byte 0 holds the creature count. Creature i has four vec4 at 16 + 64i: bounding sphere, table
// start/count/yaw/seed, position/grain and material. Primitive j of the shared table has four vec4
// placed after all kMaxCreatures headers.
std::vector<std::byte> pack_sers(std::span<const SdfSer> sers) {
  // The block starts zeroed, so unused headers, unused primitives and a skipped material vec4 read
  // as 0.
  std::vector<float> block(kCreatureBlockBytes / 4, 0.0f);
  const auto put = [&](std::size_t byte_offset, std::array<float, 4> v) {
    std::copy(v.begin(), v.end(), block.begin() + static_cast<std::ptrdiff_t>(byte_offset / 4));
  };
  const std::size_t n = packed_count(sers);
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const SdfSer& s = sers[i];
    // Only the first creature can be clipped here, since packed_count keeps the others whole.
    const std::size_t count = std::min(s.prims.size(), kMaxPrims - start);
    auto [centre, radius] = s.bound();
    // The bounding radius grows by the noise amplitude, so the surface campo_local displaces stays
    // inside it.
    if (s.displaces())
      radius += s.relieve;
    const Vec3 c = s.to_world(centre);
    // MateriaSer::Piel writes zero seed and grain and leaves the material vec4 at zero.
    const bool matter = s.materia != MateriaSer::Piel;
    const std::size_t h = 16 + 64 * i;
    put(h, {c[0], c[1], c[2], radius});
    put(h + 16,
        {static_cast<float>(start), static_cast<float>(count), s.yaw, matter ? s.semilla : 0.0f});
    put(h + 32, {s.pos[0], s.pos[1], s.pos[2], matter ? s.grano : 0.0f});
    if (matter)
      put(h + 48, {static_cast<float>(s.materia), s.relieve > 0 && s.grano > 0 ? s.relieve : 0.0f,
                   s.grieta, s.humedad});
    for (std::size_t k = 0; k < count; ++k) {
      const SdfPrim& p = s.prims[k];
      // Supports are stored 1-based within this creature, with 0 meaning none or outside the
      // packed count; support index 2 is written as 3.0.
      const auto [s1, s2] = s.apoyos_de_decal(k);
      const auto support = [&](const std::optional<std::size_t>& x) {
        return x && *x < count ? static_cast<float>(*x + 1) : 0.0f;
      };
      const std::size_t o = 16 + 64 * kMaxCreatures + 64 * (start + k);
      put(o, {p.a[0], p.a[1], p.a[2], p.ra});
      put(o + 16, {p.b[0], p.b[1], p.b[2], p.rb});
      put(o + 32, {p.color[0], p.color[1], p.color[2], static_cast<float>(p.kind)});
      // The blend is floored at 0.001, as campo_local does.
      put(o + 48, {std::max(p.blend, 0.001f), support(s1), support(s2), 0.0f});
    }
    start += count;
  }
  put(0, {static_cast<float>(n), 0, 0, 0});
  // Copies the float block out as exactly kCreatureBlockBytes bytes.
  std::vector<std::byte> out(kCreatureBlockBytes);
  std::memcpy(out.data(), block.data(), kCreatureBlockBytes);
  return out;
}

} // namespace tavok_3d::ser
