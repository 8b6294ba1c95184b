#pragma once
// The user's scenario file: parameters, height weights and concepts in "pack.json" of the
// application's configuration folder. Reading never fails loudly: every outcome is one line
// on standard error and an absent scenario falls back to the caller's defaults.
#include <cstddef>
#include <cstdint>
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
[[nodiscard]] platform::json::Result<Escenario> parse_scenario(std::string_view text);
// Pretty-printed, keys in the order params, weights, conceptos; no final line feed.
[[nodiscard]] std::string write_scenario(const Escenario& scenario);

// Brings a scenario read from a file within the limits above; returns one line per change
// (empty when nothing changed). Parameters with a value that is not finite are dropped.
[[nodiscard]] std::vector<std::string> sanitize_scenario(Escenario& scenario);

// "pack.json" in the configuration folder of "velmorin"; none without a home folder.
[[nodiscard]] std::optional<std::filesystem::path> user_scenario_path();

// Why a scenario file gave no scenario. Every cause but Absent is a file that is there and
// unusable: it is reported when read and kept aside by the next save.
enum class NotLoaded {
  Absent,         // no configuration folder, no file, or an empty one
  Malformed,      // neither a scenario nor a bare concept pack (truncated, not JSON, too deep)
  TooLarge,       // more than kMaxFileBytes
  Folder,         // a folder in the file's place
  NotAFile,       // a FIFO, device or socket in the file's place (a link to one too)
  Unreadable,     // it could not be opened or read (permissions, I/O, a loop of links)
  NoTargetFolder, // a symbolic link into a folder that does not exist: no save could go there
};

// The file's bytes as this window last read or wrote them, so that a save can tell whether
// another writer (a second window, an editor) replaced the file meanwhile. A hash rather than
// the text: the model that holds it is copied with every message.
struct SeenText {
  bool present = false;   // false: there was no file, or an empty or unreadable one
  std::uint64_t hash = 0; // of the bytes, when present
  bool operator==(const SeenText&) const = default;
};

struct ScenarioReading {
  std::expected<Escenario, NotLoaded> scenario;
  SeenText seen;
};

// Reads `path` as a scenario or, failing that, as a bare concept pack. Every outcome but an
// absent file is one line on standard error.
[[nodiscard]] ScenarioReading read_scenario_file(const std::filesystem::path& path);
[[nodiscard]] ScenarioReading read_user_scenario_file();
[[nodiscard]] std::expected<Escenario, NotLoaded>
read_scenario_from(const std::filesystem::path& path);
[[nodiscard]] std::expected<Escenario, NotLoaded> read_user_scenario();
[[nodiscard]] std::optional<Escenario> load_scenario_from(const std::filesystem::path& path);
[[nodiscard]] std::optional<Escenario> load_user_escenario();

// A file that did not load, moved aside by a save, and why it did not load.
struct Aside {
  std::filesystem::path file; // its new name ("<name>.corrupt-XXXXXXXXXX")
  NotLoaded why;
};

// What a save kept of the file it replaced, beside writing.
struct Saved {
  std::filesystem::path written; // the file written: `path`, or the end of its chain of links
  SeenText seen;                 // what the file holds now
  // The file replaced, which loaded but had changed since `last_seen`: "<name>.bak" beside it.
  std::optional<std::filesystem::path> backup;
  // The file that did not load, under a name of its own.
  std::optional<Aside> aside;
};

// Why a save wrote nothing; each is reported on standard error.
enum class NotSaved {
  NoConfigFolder, // no per-user configuration folder on this platform
  NoFolder,       // the file's folder could not be created
  Folder,         // a folder in the file's place (never replaced: its content may be anyone's)
  NotKept,        // what was there could not be kept (moved aside or copied)
  NotWritten,     // writing or renaming the new file failed
};

// Writes the scenario through a temporary file and a rename, creating the folder private
// (0700) when it is missing. A symbolic link at `path` stays: the file at the end of its
// chain is replaced, in that file's folder. Nothing there is lost: a file that does not load
// is first moved aside under a name of its own (a link to something that is no regular file,
// or into a folder that does not exist, is moved aside itself), and when `last_seen` is
// given, a file that loads and whose bytes differ from it is copied to "<name>.bak" (the
// newest such copy is kept). A folder at `path` is never replaced: the save fails.
[[nodiscard]] std::expected<Saved, NotSaved>
save_scenario_file(const std::filesystem::path& path, const Escenario& scenario,
                   const std::optional<SeenText>& last_seen);
[[nodiscard]] std::expected<Saved, NotSaved>
save_user_scenario_file(const Escenario& scenario, const std::optional<SeenText>& last_seen);
// The same without a last reading: only a file that does not load is kept.
bool save_scenario_to(const std::filesystem::path& path, const velmorin_core::SimParams& params,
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
