// Creatures: soft shapes blended from signed-distance primitives, with painted decals. The CPU
// functions here evaluate a creature's field with the same arithmetic as the shader, so code
// without a GPU can measure what will be drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavok_3d::ser {

using Vec3 = std::array<float, 3>;

enum class PrimKind : std::uint8_t {
  Sphere = 0,
  Capsule = 1,
  Ellipsoid = 2,
  DecalSphere = 3,
  DecalCapsule = 4
};

struct SdfPrim {
  Vec3 a{};                     // centre, or first end of a capsule (local coordinates)
  float ra = 0;                 // radius at a; the decal radius
  Vec3 b{};                     // second end of a capsule, or the ellipsoid's semi-axes
  float rb = 0;                 // radius at b (capsule)
  Vec3 color{0.5f, 0.5f, 0.5f}; // a channel above 1.5 glows
  float blend = 0;              // smooth-union radius with the shape built so far
  PrimKind kind = PrimKind::Sphere;

  bool is_decal() const { return kind == PrimKind::DecalSphere || kind == PrimKind::DecalCapsule; }
};

enum class MateriaSer : std::uint8_t { Piel = 0, Barro = 1, Piedra = 2, Cera = 3 };

struct SdfSer {
  std::vector<SdfPrim> prims; // the first geometry primitive starts the shape
  float relieve = 0;          // amplitude of the surface noise
  float grano = 0;            // noise scale in local units
  float grieta = 0;           // crack value, handed to the shader
  float humedad = 0;          // wetness 0..1
  float semilla = 0;          // noise seed
  MateriaSer materia = MateriaSer::Piel;
  Vec3 pos{};    // origin of the local frame, grid space
  float yaw = 0; // about the vertical axis, radians

  bool displaces() const { return materia != MateriaSer::Piel && relieve > 0 && grano > 0; }
  Vec3 to_local(Vec3 world) const;
  Vec3 to_world(Vec3 local) const;

  // +∞ for a creature without geometry.
  float campo_local(Vec3 p) const;
  float campo(Vec3 world) const { return campo_local(to_local(world)); }
  // Local centre and radius of the bounding sphere; all zero without primitives.
  std::pair<Vec3, float> bound() const;
  // The geometry primitives a decal sticks to: none for an index out of range or a non-decal.
  std::pair<std::optional<std::size_t>, std::optional<std::size_t>>
  apoyos_de_decal(std::size_t index) const;
  bool decal_pinta(std::size_t index, Vec3 p) const;
};

// None for decals.
std::optional<float> distancia_prim(const SdfPrim& prim, Vec3 p);
float smin(float a, float b, float k);
float valor3(Vec3 p); // value noise in [0, 1]
float ruido(Vec3 p);  // two octaves in [−1, 1]

inline constexpr std::size_t kMaxCreatures = 40;
inline constexpr std::size_t kMaxPrims = 640;
inline constexpr std::size_t kCreatureBlockBytes =
    16 + kMaxCreatures * 64 + kMaxPrims * 64; // 43536

// The creature block: count, 40 headers, 640 primitives.
std::vector<std::byte> pack_sers(std::span<const SdfSer> sers);
// How many creatures pack_sers takes from the front of the list.
std::size_t packed_count(std::span<const SdfSer> sers);

// How the shader reads the creature block: a uniform block, or a storage block on devices
// whose uniform blocks are smaller than the creature block.
enum class CreatureBlockBinding : std::uint8_t { Uniform, Storage };
// The creature shader code (GLSL) placed in front of the voxel program.
std::string glsl_ser(CreatureBlockBinding binding);

} // namespace tavok_3d::ser
