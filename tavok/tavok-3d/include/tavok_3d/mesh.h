// Mesh vertices and builders for the lit-mesh renderer: the unit colour cube, transformed
// cubes appended to a growing mesh, and the positions of a UV sphere.
#pragma once

#include <glm/mat4x4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavok_3d::mesh {

struct Vertex3d {
  std::array<float, 3> position{}; // model space
  std::array<float, 3> color{};    // linear RGB 0..1

  // Appends the 24 bytes of the GPU layout: position, then colour, little-endian f32.
  void write_to(std::vector<std::byte>& out) const;
};

inline constexpr std::size_t kVertexStride = 24;

struct Mesh {
  std::vector<Vertex3d> vertices;
  std::vector<std::uint16_t> indices; // three per triangle
};

// The unit cube centred on the origin, coloured by position + 0.5: 8 vertices, 36 indices.
Mesh cube();
// Appends the cube transformed by `transform`, in one colour. Returns false (and appends
// nothing) when its vertices would not be addressable by 16-bit indices.
bool push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices,
               const glm::mat4& transform, std::array<float, 3> color);

struct SpherePositions {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::uint16_t> indices;
};
// A unit sphere of at least 2 stacks and 3 slices; stacks and slices are capped so that every
// vertex stays addressable by 16-bit indices.
SpherePositions uv_sphere(std::uint32_t stacks, std::uint32_t slices);

} // namespace tavok_3d::mesh
