// Reading and writing the user's scenario file. Whatever is found in the file's place (a
// malformed file, a folder, a FIFO, a device, a link) is told apart and reported, and a save
// never loses a file the user or another window wrote: it moves or copies it aside first.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "platform/dirs/private_folder.h"
#include "platform/dirs/read_file.h"
#include "platform/dirs/write_file.h"
#include "velmorin_app_tavok/packs.h"
#include "velmorin_core/concepts_json.h"

namespace velmorin_app_tavok::packs {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "velmorin \xc2\xb7 ";
// The kernel's own limit on links followed while resolving one name.
constexpr int kMaxLinkHops = 40;

enum class Report : bool { No, Yes };

SeenText seen_of(std::string_view bytes) {
  return SeenText{true, std::hash<std::string_view>{}(bytes)};
}

// Why the file's bytes could not be read, from the errno of `read_regular_file`.
NotLoaded cause_of(int error, const fs::path& path, Report report) {
  const bool say = report == Report::Yes;
  switch (error) {
  case ENOENT:
    return NotLoaded::Absent;
  case EFBIG:
    if (say)
      std::fprintf(stderr, "%sescenario demasiado grande (más de %zu bytes): %s\n", kTag,
                   kMaxFileBytes, path.c_str());
    return NotLoaded::TooLarge;
  case EISDIR:
    if (say)
      std::fprintf(stderr, "%sescenario ilegible: %s es una carpeta\n", kTag, path.c_str());
    return NotLoaded::Folder;
  case EINVAL:
    if (say)
      std::fprintf(stderr, "%sescenario ilegible: %s no es un archivo regular\n", kTag,
                   path.c_str());
    return NotLoaded::NotAFile;
  default:
    if (say)
      std::fprintf(stderr, "%sescenario ilegible: %s: %s\n", kTag, path.c_str(),
                   std::strerror(error));
    return NotLoaded::Unreadable;
  }
}

// The scenario in `text`: as a scenario when it names the key, else (or when that fails) as a
// bare concept pack. `report` prints every outcome and brings what was read within the limits.
std::expected<Escenario, NotLoaded> scenario_from_text(std::string_view text, const fs::path& path,
                                                       Report report) {
  const bool say = report == Report::Yes;
  std::optional<Escenario> loaded;
  if (text.find("\"conceptos\"") != std::string_view::npos) {
    auto e = parse_scenario(text);
    if (e)
      loaded = std::move(*e);
    else if (say)
      std::fprintf(stderr, "%sescenario malformado: %s\n", kTag, e.error().to_string().c_str());
  }
  if (!loaded) {
    auto pack = velmorin_core::parse_conceptos(text);
    if (!pack) {
      if (say)
        std::fprintf(stderr, "%spack corrupto: %s\n", kTag, pack.error().to_string().c_str());
      return std::unexpected(NotLoaded::Malformed);
    }
    loaded = Escenario{std::nullopt, std::nullopt, std::move(*pack)};
  }
  if (say) {
    std::fprintf(stderr, "%sescenario cargado desde %s\n", kTag, path.c_str());
    for (const auto& note : sanitize_scenario(*loaded))
      std::fprintf(stderr, "%sescenario: %s\n", kTag, note.c_str());
  }
  return std::move(*loaded);
}

// The end of the chain of symbolic links that starts at `path` (`path` itself when it is no
// link); that name need not exist. The errno when the chain loops or cannot be followed.
std::expected<fs::path, int> end_of_links(const fs::path& path) {
  fs::path at = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno == ENOENT)
        return at;
      return std::unexpected(errno);
    }
    if (!S_ISLNK(info.st_mode))
      return at;
    std::error_code error;
    const fs::path to = fs::read_symlink(at, error);
    if (error)
      return std::unexpected(error.value());
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return std::unexpected(ELOOP);
}

// Whether `path` is a link whose chain ends in a folder that does not exist: nothing can be
// read there, and a save there would fail for ever.
bool links_nowhere(const fs::path& path, const std::expected<fs::path, int>& end) {
  if (!end || *end == path)
    return false;
  struct stat info {};
  return ::stat(end->parent_path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

// Only a regular file is read, checked on the descriptor that is read (a FIFO or device put in
// its place between a check by name and the open would hold the reader or never end), and
// never past the size limit, even while it grows.
ScenarioReading read_scenario(const fs::path& path, Report report) {
  auto bytes = platform::dirs::read_regular_file(path, kMaxFileBytes);
  if (!bytes && bytes.error() == ENOENT) {
    if (const auto end = end_of_links(path); links_nowhere(path, end)) {
      if (report == Report::Yes)
        std::fprintf(stderr, "%sescenario ilegible: %s apunta a %s, cuya carpeta no existe\n", kTag,
                     path.c_str(), end->c_str());
      return {std::unexpected(NotLoaded::NoTargetFolder), {}};
    }
  }
  if (!bytes)
    return {std::unexpected(cause_of(bytes.error(), path, report)), {}};
  if (bytes->empty())
    return {std::unexpected(NotLoaded::Absent), {}};
  return {scenario_from_text(*bytes, path, report), seen_of(*bytes)};
}

// Moves `entry`, which did not load for `why`, to a unique name beside it; false (reported)
// when it stays.
bool move_aside(const fs::path& entry, NotLoaded why, Saved& saved) {
  auto aside = platform::dirs::move_aside(entry, "corrupt");
  if (!aside) {
    std::fprintf(stderr, "%sno pude apartar %s: %s\n", kTag, entry.c_str(),
                 aside.error().message().c_str());
    return false;
  }
  // A link into a missing folder is no corrupt pack: it is named as start-up names it.
  if (why == NotLoaded::NoTargetFolder)
    std::fprintf(stderr, "%s%s apunta a una carpeta que no existe; el enlace queda aparte en %s\n",
                 kTag, entry.c_str(), aside->c_str());
  else
    std::fprintf(stderr, "%spack corrupto guardado aparte en %s\n", kTag, aside->c_str());
  saved.aside = Aside{std::move(*aside), why};
  return true;
}

// Decides where the new text goes (`written`) and keeps what is there when the write would
// lose it: a file that does not load is moved aside; one that loads but is not what this
// window last saw is copied to "<name>.bak". Whatever does not end in a regular file (a FIFO,
// a device, a loop of links, a link to a folder or into a folder that does not exist) is the
// entry's own fault: the entry at `path` is moved aside and a regular file written in its
// place. A folder at `path` is never replaced (its content may be anyone's).
std::expected<Saved, NotSaved> keep_what_is_there(const fs::path& path,
                                                  const std::optional<SeenText>& last_seen) {
  Saved saved;
  const auto entry_aside = [&](NotLoaded why) -> std::expected<Saved, NotSaved> {
    saved.written = path;
    if (!move_aside(path, why, saved))
      return std::unexpected(NotSaved::NotKept);
    return saved;
  };
  const auto target = end_of_links(path);
  if (!target)
    return entry_aside(cause_of(target.error(), path, Report::No));
  saved.written = *target;
  auto bytes = platform::dirs::read_regular_file(*target, kMaxFileBytes);
  if (!bytes) {
    switch (bytes.error()) {
    case ENOENT:
      if (links_nowhere(path, target))
        return entry_aside(NotLoaded::NoTargetFolder);
      return saved;
    case EISDIR:
      if (*target != path)
        return entry_aside(NotLoaded::Folder);
      std::fprintf(stderr, "%sno se guarda el escenario: %s es una carpeta\n", kTag, path.c_str());
      return std::unexpected(NotSaved::Folder);
    case EINVAL:
      return entry_aside(NotLoaded::NotAFile);
    default:
      if (!move_aside(*target, cause_of(bytes.error(), *target, Report::No), saved))
        return std::unexpected(NotSaved::NotKept);
      return saved;
    }
  }
  if (bytes->empty())
    return saved;
  if (const auto loaded = scenario_from_text(*bytes, *target, Report::No); !loaded) {
    if (!move_aside(*target, loaded.error(), saved))
      return std::unexpected(NotSaved::NotKept);
    return saved;
  }
  if (last_seen && *last_seen != seen_of(*bytes)) {
    const fs::path backup = target->string() + ".bak";
    if (auto copied =
            platform::dirs::write_atomically(backup, *bytes, platform::dirs::FileAccess::Private);
        !copied) {
      std::fprintf(stderr, "%sno pude copiar %s a %s: %s\n", kTag, target->c_str(), backup.c_str(),
                   copied.error().message().c_str());
      return std::unexpected(NotSaved::NotKept);
    }
    std::fprintf(stderr,
                 "%s%s cambió desde que esta ventana lo leyó o escribió; el anterior queda en %s\n",
                 kTag, target->c_str(), backup.c_str());
    saved.backup = backup;
  }
  return saved;
}

} // namespace

ScenarioReading read_scenario_file(const std::filesystem::path& path) {
  return read_scenario(path, Report::Yes);
}

ScenarioReading read_user_scenario_file() {
  const auto path = user_scenario_path();
  if (!path)
    return {std::unexpected(NotLoaded::Absent), {}};
  return read_scenario_file(*path);
}

std::expected<Escenario, NotLoaded> read_scenario_from(const std::filesystem::path& path) {
  return read_scenario_file(path).scenario;
}

std::expected<Escenario, NotLoaded> read_user_scenario() {
  return read_user_scenario_file().scenario;
}

std::optional<Escenario> load_scenario_from(const std::filesystem::path& path) {
  auto e = read_scenario_from(path);
  return e ? std::optional(std::move(*e)) : std::nullopt;
}

std::optional<Escenario> load_user_escenario() {
  auto e = read_user_scenario();
  return e ? std::optional(std::move(*e)) : std::nullopt;
}

std::expected<Saved, NotSaved> save_scenario_file(const std::filesystem::path& path,
                                                  const Escenario& scenario,
                                                  const std::optional<SeenText>& last_seen) {
  // 1. The folder.
  if (const auto ec = platform::dirs::create_private_folders(path.parent_path())) {
    std::fprintf(stderr, "%sno pude crear %s: %s\n", kTag, path.parent_path().c_str(),
                 ec.message().c_str());
    return std::unexpected(NotSaved::NoFolder);
  }
  // 2. The text.
  const std::string text = write_scenario(scenario);
  // 3. Where it goes, keeping what is there.
  auto saved = keep_what_is_there(path, last_seen);
  if (!saved)
    return saved;
  // 4. Through a temporary file renamed over the target: a crash or a full disk leaves the
  // previous scenario whole, and the next save removes the temporary a killed one left.
  if (auto written = platform::dirs::write_atomically(saved->written, text,
                                                      platform::dirs::FileAccess::Private);
      !written) {
    std::fprintf(stderr, "%serror escribiendo %s: %s\n", kTag, saved->written.c_str(),
                 written.error().message().c_str());
    return std::unexpected(NotSaved::NotWritten);
  }
  std::fprintf(stderr, "%sescenario guardado en %s\n", kTag, saved->written.c_str());
  saved->seen = seen_of(text);
  return saved;
}

std::expected<Saved, NotSaved> save_user_scenario_file(const Escenario& scenario,
                                                       const std::optional<SeenText>& last_seen) {
  const auto path = user_scenario_path();
  if (!path) {
    std::fprintf(stderr, "%sno hay carpeta de configuración del usuario en esta plataforma\n",
                 kTag);
    return std::unexpected(NotSaved::NoConfigFolder);
  }
  return save_scenario_file(*path, scenario, last_seen);
}

bool save_scenario_to(const std::filesystem::path& path, const velmorin_core::SimParams& params,
                      const velmorin_iso::ZWeights& weights,
                      const velmorin_core::Conceptos& conceptos) {
  return save_scenario_file(path, Escenario{params, weights, conceptos}, std::nullopt).has_value();
}

bool save_user_escenario(const velmorin_core::SimParams& params,
                         const velmorin_iso::ZWeights& weights,
                         const velmorin_core::Conceptos& conceptos) {
  return save_user_scenario_file(Escenario{params, weights, conceptos}, std::nullopt).has_value();
}

} // namespace velmorin_app_tavok::packs
