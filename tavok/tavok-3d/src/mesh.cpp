/*
 * Builds CPU-side geometry for 16-bit indexed drawing: a unit cube centered on the origin,
 * transformed cubes appended into shared vertex and index arrays, and a UV sphere of positions.
 * Two shared tables drive both cube builders, 8 corners and 36 indices that form 12 triangles.
 * Vertex3d::write_to serializes one vertex into a byte stream for upload. The sphere builder
 * clamps its subdivision so every index fits in 16 bits.
 */
#include <tavok_3d/mesh.h>

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavok_3d::mesh {
namespace {

// Corners 0 to 3 lie on the z = -0.5 face and 4 to 7 repeat them at z = +0.5; kCubeIndices depends
// on this order.
constexpr std::array<std::array<float, 3>, 8> kCorners = {{{-0.5f, -0.5f, -0.5f},
                                                           {0.5f, -0.5f, -0.5f},
                                                           {0.5f, 0.5f, -0.5f},
                                                           {-0.5f, 0.5f, -0.5f},
                                                           {-0.5f, -0.5f, 0.5f},
                                                           {0.5f, -0.5f, 0.5f},
                                                           {0.5f, 0.5f, 0.5f},
                                                           {-0.5f, 0.5f, 0.5f}}};

constexpr std::array<std::uint16_t, 36> kCubeIndices = {
    0, 2, 1, 0, 3, 2, // z = −0.5
    4, 5, 6, 4, 6, 7, // z = +0.5
    0, 4, 7, 0, 7, 3, // x = −0.5
    1, 2, 6, 1, 6, 5, // x = +0.5
    0, 1, 5, 0, 5, 4, // y = −0.5
    3, 7, 6, 3, 6, 2, // y = +0.5
};

} // namespace

// Appends one stride of bytes: position at offset 0 and color at offset 12, 12 bytes each. Any
// remaining bytes of the stride stay zero from resize.
void Vertex3d::write_to(std::vector<std::byte>& out) const {
  const std::size_t at = out.size();
  out.resize(at + kVertexStride);
  std::memcpy(out.data() + at, position.data(), 12);
  std::memcpy(out.data() + at + 12, color.data(), 12);
}

Mesh cube() {
  Mesh m;
  for (const auto& c : kCorners)
    m.vertices.push_back({c, {c[0] + 0.5f, c[1] + 0.5f, c[2] + 0.5f}});
  m.indices.assign(kCubeIndices.begin(), kCubeIndices.end());
  return m;
}

bool push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices,
               const glm::mat4& transform, std::array<float, 3> color) {
  const std::size_t base = vertices.size();
  // The total may reach 65536 vertices so that the highest index, 65535, still fits uint16. For
  // example, base 65528 is accepted and base 65529 is rejected. On rejection both vectors are left
  // untouched.
  if (base + kCorners.size() > 65536)
    return false;
  for (const auto& c : kCorners) {
    // w = 1 lets the transform's translation apply; the result's w is not divided out.
    const glm::vec4 p = transform * glm::vec4(c[0], c[1], c[2], 1.0f);
    vertices.push_back({{p.x, p.y, p.z}, color});
  }
  for (std::uint16_t i : kCubeIndices)
    indices.push_back(static_cast<std::uint16_t>(base + i));
  return true;
}

SpherePositions uv_sphere(std::uint32_t stacks, std::uint32_t slices) {
  stacks = std::max(stacks, 2u);
  slices = std::max(slices, 3u);
  // (stacks + 1) × (slices + 1) vertices must fit 16-bit indices.
  slices = std::min(slices, 65535u / 3 - 1);
  // For example, slices 255 allows at most 65536 / 256 - 1 = 255 stacks, giving 256 × 256 = 65536
  // vertices.
  stacks = std::min(stacks, 65536u / (slices + 1) - 1);
  SpherePositions out;
  constexpr float kPi = 3.14159265358979f;
  // Theta runs from 0 to pi, so row 0 sits at y = 1 and the last row at y = -1. Column j = slices
  // repeats the position of j = 0.
  for (std::uint32_t i = 0; i <= stacks; ++i) {
    const float theta = static_cast<float>(i) / static_cast<float>(stacks) * kPi;
    for (std::uint32_t j = 0; j <= slices; ++j) {
      const float phi = static_cast<float>(j) / static_cast<float>(slices) * 2.0f * kPi;
      out.positions.push_back(
          {std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)});
    }
  }
  for (std::uint32_t k = 0; k < stacks; ++k)
    for (std::uint32_t j = 0; j < slices; ++j) {
      // a is a vertex on ring k and b is the same column on ring k + 1; each quad between them
      // becomes two triangles.
      const auto a = static_cast<std::uint16_t>(k * (slices + 1) + j);
      const auto b = static_cast<std::uint16_t>(a + slices + 1);
      for (std::uint16_t i :
           {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
            static_cast<std::uint16_t>(b + 1)})
        out.indices.push_back(i);
    }
  return out;
}

} // namespace tavok_3d::mesh
