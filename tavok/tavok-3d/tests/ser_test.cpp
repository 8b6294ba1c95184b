/*
 * Checks the creature signed-distance code, working from the smallest parts up to the packed GPU
 * block and its shader text. The helpers at the top build grey primitives, or red decal ones, that
 * the tests combine. The first tests check one primitive's distance, the smooth minimum and the
 * lattice noise against values worked out by hand. Later tests check the field of a whole
 * creature, which smooth-blends its solid primitives in order, moves points from world to local
 * space and adds noise for some materials. The last tests check the bounding sphere, how decals
 * are supported, the packing limits of the block and the filled-in GLSL constants.
 */
#include <tavok_3d/ser.h>

#include <gtest/gtest.h>

#include "uniform_block.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tavok_3d::ser {
namespace {

using test_support::float_at;

// The second point b repeats the centre and the second radius is 0. The blend is optional.
SdfPrim sphere(Vec3 a, float r, float blend = 0) {
  return {a, r, a, 0, {0.5f, 0.5f, 0.5f}, blend, PrimKind::Sphere};
}
SdfPrim capsule(Vec3 a, float ra, Vec3 b, float rb) {
  return {a, ra, b, rb, {0.5f, 0.5f, 0.5f}, 0, PrimKind::Capsule};
}
// The semi-axes are stored in the second point, b.
SdfPrim ellipsoid(Vec3 a, Vec3 axes) {
  return {a, 0, axes, 0, {0.5f, 0.5f, 0.5f}, 0, PrimKind::Ellipsoid};
}
SdfPrim decal(Vec3 a, float r) {
  return {a, r, a, 0, {1, 0, 0}, 0, PrimKind::DecalSphere};
}

// Capsule middle: at x = 2 the radius tapers from 1 to 3 and gives 2, so a point 5 up is 3 out.
// Past the end: 7 − 4 − 1 = 2. Ellipsoid: 4 on a semi-axis of 2 gives 2. A decal has no distance.
TEST(Creature, PrimitiveDistances) {
  struct Case {
    const char* name;
    SdfPrim prim;
    Vec3 p;
    std::optional<float> d;
  } cases[] = {
      {"sphere outside", sphere({1, 0, 0}, 1), {4, 0, 0}, 2.0f},
      {"sphere centre", sphere({0, 0, 0}, 2), {0, 0, 0}, -2.0f},
      {"capsule middle tapers", capsule({0, 0, 0}, 1, {4, 0, 0}, 3), {2, 5, 0}, 3.0f},
      {"capsule past the end", capsule({0, 0, 0}, 1, {4, 0, 0}, 1), {7, 0, 0}, 2.0f},
      {"degenerate capsule", capsule({1, 1, 1}, 1, {1, 1, 1}, 1), {1, 3, 1}, 1.0f},
      {"ellipsoid on its axis", ellipsoid({0, 0, 0}, {2, 1, 1}), {4, 0, 0}, 2.0f},
      // A zero semi-axis counts as 0.001: a point 1 above is 1 / 0.001 semi-axes out.
      {"flat ellipsoid", ellipsoid({0, 0, 0}, {1, 0, 1}), {0, 1, 0}, 1000.0f * 999.0f / 1e6f},
      {"decal", decal({0, 0, 0}, 1), {0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto d = distancia_prim(c.prim, c.p);
    ASSERT_EQ(d.has_value(), c.d.has_value()) << c.name;
    if (d) {
      // The tolerance grows with the expected value, so the flat-ellipsoid case is compared to
      // within 0.1 %.
      EXPECT_NEAR(*d, *c.d, 1e-3f * std::max(1.0f, std::abs(*c.d))) << c.name;
    }
  }
}

TEST(Creature, SmoothMinimum) {
  EXPECT_FLOAT_EQ(smin(1, 5, 0.5f), 1.0f);                         // far apart: the plain minimum
  EXPECT_FLOAT_EQ(smin(1, 1, 1), 1.0f - 0.25f);                    // equal: dips by k / 4
  EXPECT_FLOAT_EQ(smin(2, 2.00002f, 0), smin(2, 2.00002f, 1e-4f)); // k = 0 acts as 1e-4
}

// Independent twin of the lattice hash.
float corner(std::int32_t x, std::int32_t y, std::int32_t z) {
  // The low 16 bits divided by 65535 put each corner value in [0, 1], and 65535 maps to exactly 1.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 2376512323u ^
                    static_cast<std::uint32_t>(y) * 3625334849u ^
                    static_cast<std::uint32_t>(z) * 3407524639u;
  h ^= h >> 13;
  h *= 2246822507u;
  h ^= h >> 16;
  return static_cast<float>(h % 65536u) / 65535.0f;
}

TEST(Creature, ValueNoiseHitsTheCornerHashAtLatticePoints) {
  const std::array<std::int32_t, 3> points[] = {{0, 0, 0}, {3, -2, 5}, {-7, 11, -1}, {100, 0, -50}};
  // At integer points valor3 must equal the hash exactly. Between them the test only bounds it to
  // [0, 1], and ruido to [−1, 1].
  for (const auto& p : points)
    EXPECT_EQ(
        valor3({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])}),
        corner(p[0], p[1], p[2]));
  for (float x = -3.0f; x < 3.0f; x += 0.37f) {
    const float v = valor3({x, x * 0.5f, 1.3f});
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    const float r = ruido({x, 2.0f, -x});
    EXPECT_GE(r, -1.0f);
    EXPECT_LE(r, 1.0f);
  }
}

TEST(Creature, FieldBlendsPrimitivesInOrderAndIgnoresDecals) {
  SdfSer only_decals;
  only_decals.prims = {decal({0, 0, 0}, 1)};
  // With only decals there is no solid, so the field is infinity.
  EXPECT_EQ(only_decals.campo_local({0, 0, 0}), std::numeric_limits<float>::infinity());

  SdfSer two;
  // The decal at index 1 sits between the spheres and does not change their blend. The second
  // sphere's k = 0.5 sets the dip.
  two.prims = {sphere({-1, 0, 0}, 1), decal({0, 5, 0}, 1), sphere({1, 0, 0}, 1, 0.5f)};
  // At the origin both spheres are at distance 0: the blend dips by k / 4.
  EXPECT_NEAR(two.campo_local({0, 0, 0}), -0.125f, 1e-6f);
  // At (5, 0, 0) the nearer sphere, at x = 1 with radius 1, gives 3 alone.
  EXPECT_NEAR(two.campo_local({5, 0, 0}), 3.0f, 1e-6f);

  // World to local: yaw a quarter turn about y, then the creature's position.
  two.pos = {10, 0, 0};
  two.yaw = 1.5707964f;
  // The quarter turn takes local +x to world −z, and then pos is added.
  const Vec3 w = two.to_world({1, 0, 0});
  EXPECT_NEAR(w[0], 10.0f, 1e-5f);
  EXPECT_NEAR(w[2], -1.0f, 1e-5f);
  EXPECT_NEAR(two.campo(w), two.campo_local({1, 0, 0}), 1e-5f);

  SdfSer rough = two;
  rough.materia = MateriaSer::Piedra;
  rough.relieve = 0.2f;
  rough.grano = 0.5f;
  const Vec3 p{0.3f, 0.9f, 0.1f};
  // The stone material adds relieve × ruido(p / grano) to the smooth field.
  EXPECT_NEAR(rough.campo_local(p),
              two.campo_local(p) + 0.2f * ruido({0.3f / 0.5f, 0.9f / 0.5f, 0.1f / 0.5f}), 1e-6f);
}

TEST(Creature, BoundingSphere) {
  SdfSer one;
  one.prims = {sphere({0, 0, 0}, 2)};
  one.prims[0].b = {0, 0, 0};
  // The radius-2 sphere's box is (−2..2)³, whose half-diagonal is √12. The bound adds 1 to that.
  auto [c, r] = one.bound();
  EXPECT_EQ(c, (Vec3{0, 0, 0}));
  EXPECT_NEAR(r, std::sqrt(12.0f) + 1.0f, 1e-5f);

  SdfSer mixed;
  mixed.prims = {ellipsoid({4, 0, 0}, {1, 2, 3}), capsule({0, 0, 0}, 1, {0, 2, 0}, 0.5f)};
  mixed.prims[1].blend = 0.5f;
  std::tie(c, r) = mixed.bound(); // box (−1, −2, −3) .. (5, 3, 3)
  EXPECT_EQ(c, (Vec3{2, 0.5f, 0}));
  // The centre is the middle of the box. The radius is the half-diagonal plus the blend of 0.5
  // plus 1.
  EXPECT_NEAR(r, std::sqrt(36.0f + 25.0f + 36.0f) / 2 + 0.5f + 1.0f, 1e-5f);

  EXPECT_EQ(SdfSer{}.bound().second, 0.0f);
}

TEST(Creature, DecalSupportsAndCoverage) {
  SdfSer s;
  s.prims = {sphere({0, 0, 0}, 1), sphere({1.5f, 0, 0}, 1), decal({0.2f, 0.9f, 0}, 0.3f),
             decal({0, 3, 0}, 0.5f), decal({0.75f, 1.2f, 0}, 0.7f)};
  using Pair = std::pair<std::optional<std::size_t>, std::optional<std::size_t>>;
  // A decal gets at most two supporting solids. Indices that are not decals, or are out of range,
  // give an empty pair.
  EXPECT_EQ(s.apoyos_de_decal(2), (Pair{0, std::nullopt})); // inside sphere 0, near sphere 1 too
  EXPECT_EQ(s.apoyos_de_decal(3), (Pair{}));                // too far from everything
  EXPECT_EQ(s.apoyos_de_decal(4), (Pair{0, 1}));            // both 0.415 away, in index order
  EXPECT_EQ(s.apoyos_de_decal(0), (Pair{}));                // not a decal
  EXPECT_EQ(s.apoyos_de_decal(9), (Pair{}));

  // decal_pinta is true only inside the decal, and when the decal has supports, only near their
  // surface.
  EXPECT_TRUE(s.decal_pinta(2, {0.2f, 0.95f, 0}));  // near sphere 0's surface
  EXPECT_FALSE(s.decal_pinta(2, {0.2f, 1.25f, 0})); // outside the decal
  EXPECT_TRUE(s.decal_pinta(3, {0, 3.2f, 0}));      // no supports: paints wherever it covers
  EXPECT_FALSE(s.decal_pinta(0, {0, 0, 0}));
}

TEST(Creature, PackingLimitsAndLayout) {
  SdfSer ten;
  for (int i = 0; i < 10; ++i)
    ten.prims.push_back(sphere({static_cast<float>(i), 0, 0}, 1));
  const std::vector<SdfSer> many(41, ten);
  // At most 40 creatures are packed.
  EXPECT_EQ(packed_count(many), 40u);
  const auto block = pack_sers(many);
  // 16 bytes of count, then 40 headers of 64 bytes, then 640 primitives of 64 bytes: 16 + 2560 +
  // 40960 = 43536.
  ASSERT_EQ(block.size(), 43536u);
  EXPECT_EQ(float_at(block, 0), 40.0f);
  EXPECT_EQ(float_at(block, 16 + 64 * 39 + 16), 390.0f); // primitive start of the last

  SdfSer big, small;
  big.prims.assign(600, sphere({0, 0, 0}, 1));
  small.prims.assign(50, sphere({0, 0, 0}, 1));
  // 600 + 50 primitives exceed 640, so the second creature is dropped whole.
  EXPECT_EQ(packed_count(std::vector<SdfSer>{big, small}), 1u);
  SdfSer huge;
  huge.prims.assign(700, sphere({0, 0, 0}, 1));
  const auto one = pack_sers(std::vector<SdfSer>{huge});
  EXPECT_EQ(float_at(one, 0), 1.0f);
  EXPECT_EQ(float_at(one, 16 + 16 + 4), 640.0f); // only the first 640 are taken

  SdfSer mud;
  mud.prims = {sphere({0, 0, 0}, 1), decal({0, 0.9f, 0}, 0.3f)};
  mud.prims[0].blend = -1; // packed as 0.001
  mud.materia = MateriaSer::Barro;
  mud.relieve = 0.1f;
  mud.grano = 0.5f;
  mud.semilla = 7;
  mud.humedad = 0.4f;
  mud.pos = {5, 6, 7};
  const auto b = pack_sers(std::vector<SdfSer>{mud});
  const auto [centre, radius] = mud.bound();
  // The header's first row is the bound's centre moved by pos, and the radius plus relieve. The
  // rows after it hold the count of 2, the seed, pos, grano, the material code 1, relieve and
  // humedad.
  const float header[16] = {5, 6 + centre[1], 7, radius + 0.1f, 0, 2,   0, 7, 5, 6,
                            7, 0.5f,          1, 0.1f,          0, 0.4f};
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(float_at(b, 16 + 4 * i), header[i]) << i;
  const std::size_t prims = 16 + 64 * 40;
  EXPECT_FLOAT_EQ(float_at(b, prims + 48), 0.001f);
  EXPECT_FLOAT_EQ(float_at(b, prims + 64 + 32 + 12), 3.0f); // decal kind
  EXPECT_FLOAT_EQ(float_at(b, prims + 64 + 48 + 4), 1.0f);  // support: primitive 0
  EXPECT_FLOAT_EQ(float_at(b, prims + 128), 0.0f);          // past the packed ones
}

TEST(Creature, ShaderCodeHasItsConstantsFilledIn) {
  const std::string uniform = glsl_ser(CreatureBlockBinding::Uniform);
  // No brace placeholder may be left. The array sizes must match the 40 headers and 640 primitives
  // of the packer.
  EXPECT_EQ(uniform.find('{' + std::string("MAX")), std::string::npos);
  EXPECT_NE(uniform.find("SerHdr hdrs[40]"), std::string::npos);
  EXPECT_NE(uniform.find("SerPrim prims[640]"), std::string::npos);
  EXPECT_NE(uniform.find("CREATURE_SLACK = 0.25"), std::string::npos);
  EXPECT_NE(uniform.find("uniform SerU"), std::string::npos);
  EXPECT_NE(glsl_ser(CreatureBlockBinding::Storage).find("readonly buffer SerU"),
            std::string::npos);
}

} // namespace
} // namespace tavok_3d::ser
