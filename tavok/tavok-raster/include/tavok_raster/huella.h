#pragma once
// Fingerprints of a scene's encoded content, to tell whether a frame's scene is the same
// as the previous one. Equal scenes give equal values within one build.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vector/hash.h"
#include "platform/vector/scene.h"

namespace tavok_raster::huella {

using platform::vector::Hasher;
using platform::vector::Scene;

// One pass over every stream, the resources and the counters; allocates nothing.
[[nodiscard]] std::optional<std::uint64_t> huella_escena(const Scene& scene);

// Fingerprints of "path_tags", "path_data", "draw_tags", "draw_data", "transforms" and
// "resources", in that order, each with a fresh hasher.
[[nodiscard]] std::array<std::pair<std::string_view, std::uint64_t>, 6>
huella_por_tramo(const Scene& scene);

// The path-data words read as floats, in order (a copy, for diagnostics).
[[nodiscard]] std::vector<float> coords_de_paths(const Scene& scene);

void hash_resources(const platform::vector::Resources& resources, Hasher& hasher);
void hash_transform(const platform::vector::Transform32& transform, Hasher& hasher);

} // namespace tavok_raster::huella
