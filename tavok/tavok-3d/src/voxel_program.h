// The voxel ray-marching program (GLSL), in two halves: tracing and shading.
#pragma once

#include <string_view>

namespace tavok_3d::detail {

// Bindings, uniform blocks, the vertex stage, texel lookups, the voxel and entity traces.
extern const std::string_view kVoxelTraceGlsl;
// Ambient occlusion, bump, lights, sky, stars, god rays, fog and the fragment entry.
extern const std::string_view kVoxelShadingGlsl;

} // namespace tavok_3d::detail
