#pragma once
// The user's scenario file: parameters, height weights and concepts in "pack.json" of the
// application's configuration folder. Reading never fails loudly: every outcome is one line
// on standard error and an absent scenario falls back to the caller's defaults.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json.h"
#include "velmorin_app_tavok/builtin_scenarios.h"
#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_iso/iso.h"

namespace velmorin_app_tavok::packs {

struct Escenario {
  std::optional<velmorin_core::SimParams> params;
  std::optional<velmorin_iso::ZWeights> weights;
  velmorin_core::Conceptos conceptos;
  bool operator==(const Escenario&) const = default;
};

// Limits on what a file from elsewhere may ask of the program. Beyond them a tick's work
// (agents, concept reach) or the reading itself would grow without bound.
inline constexpr std::size_t kMaxFileBytes = 8u << 20;
inline constexpr std::size_t kMaxConceptos = 256;
inline constexpr float kMaxConceptoRadius = 20.0f;
inline constexpr std::uint32_t kMaxPopulation = 20000;

// {"params", "weights", "conceptos"} (or the three as an array), only whitespace after it.
[[nodiscard]] platform::json::Result<Escenario> parse_escenario(std::string_view text);
// Pretty-printed, keys in the order params, weights, conceptos; no final line feed.
[[nodiscard]] std::string write_escenario(const Escenario& escenario);

// Brings a scenario read from a file within the limits above; returns one line per change
// (empty when nothing changed). Parameters with a value that is not finite are dropped.
[[nodiscard]] std::vector<std::string> sanitize_escenario(Escenario& escenario);

// "pack.json" in the configuration folder of "velmorin"; none without a home folder.
[[nodiscard]] std::optional<std::filesystem::path> user_escenario_path();

// Why a scenario file gave no scenario.
enum class NotLoaded {
  Absent,  // no configuration folder, no file, or an empty one
  Corrupt, // a file that does not read as a scenario (too large, unreadable or malformed)
};

// Reads `path` as a scenario or, failing that, as a bare concept pack.
[[nodiscard]] std::expected<Escenario, NotLoaded>
read_escenario_from(const std::filesystem::path& path);
[[nodiscard]] std::expected<Escenario, NotLoaded> read_user_escenario();
[[nodiscard]] std::optional<Escenario> load_escenario_from(const std::filesystem::path& path);
[[nodiscard]] std::optional<Escenario> load_user_escenario();
// Writes the scenario through a temporary file and a rename, creating the folder private
// (0700) when it is missing; a file there that does not load is first renamed to
// "<name>.corrupt". False (reported on standard error) when nothing was written.
bool save_escenario_to(const std::filesystem::path& path, const velmorin_core::SimParams& params,
                       const velmorin_iso::ZWeights& weights,
                       const velmorin_core::Conceptos& conceptos);
bool save_user_escenario(const velmorin_core::SimParams& params,
                         const velmorin_iso::ZWeights& weights,
                         const velmorin_core::Conceptos& conceptos);

// The built-in "default" pack.
[[nodiscard]] velmorin_core::Conceptos default_conceptos();
// The built-in scenario at `index` (0..3) as a concept pack.
[[nodiscard]] std::optional<velmorin_core::Conceptos> builtin_conceptos(std::size_t index);

} // namespace velmorin_app_tavok::packs
