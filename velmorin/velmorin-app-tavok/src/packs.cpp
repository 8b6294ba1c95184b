#include "velmorin_app_tavok/packs.h"

#include <unistd.h>
#include <cstdlib>
#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <expected>
#include <iterator>
#include <system_error>
#include <variant>

#include "nurel_config/atomic_file.h"
#include "platform/dirs/dirs.h"
#include "platform/dirs/private_folder.h"
#include "platform/dirs/read_file.h"
#include "velmorin_app_tavok/slots.h"
#include "velmorin_core/conceptos_json.h"
#include "velmorin_core/params_json.h"
#include "velmorin_iso/zweights_json.h"

namespace velmorin_app_tavok::packs {

namespace json = platform::json;

namespace {

constexpr const char* kTag = "velmorin \xc2\xb7 ";

json::Result<Escenario> read_escenario_object(json::Reader& r) {
  if (auto ok = r.begin_object(); !ok)
    return std::unexpected(ok.error());
  Escenario e;
  bool seen_params = false, seen_weights = false, seen_conceptos = false;
  for (;;) {
    auto key = r.next_key();
    if (!key)
      return std::unexpected(key.error());
    if (!*key)
      break;
    const auto duplicate = [&](bool& seen) -> bool {
      if (seen)
        return true;
      seen = true;
      return false;
    };
    if (**key == "params") {
      if (duplicate(seen_params))
        return std::unexpected(r.error(json::messages::duplicate_field("params")));
      auto p = velmorin_core::read_optional_sim_params(r);
      if (!p)
        return std::unexpected(p.error());
      e.params = *p;
    } else if (**key == "weights") {
      if (duplicate(seen_weights))
        return std::unexpected(r.error(json::messages::duplicate_field("weights")));
      auto w = velmorin_iso::read_optional_zweights(r);
      if (!w)
        return std::unexpected(w.error());
      e.weights = *w;
    } else if (**key == "conceptos") {
      if (duplicate(seen_conceptos))
        return std::unexpected(r.error(json::messages::duplicate_field("conceptos")));
      auto c = velmorin_core::read_conceptos(r);
      if (!c)
        return std::unexpected(c.error());
      e.conceptos = std::move(*c);
    } else if (auto ok = r.skip_value(); !ok) {
      return std::unexpected(ok.error());
    }
  }
  if (!seen_conceptos)
    return std::unexpected(r.error(json::messages::missing_field("conceptos")));
  return e;
}

json::Result<Escenario> read_escenario_array(json::Reader& r) {
  if (auto ok = r.begin_array(); !ok)
    return std::unexpected(ok.error());
  Escenario e;
  const auto next = [&](std::size_t got) -> json::Result<void> {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      return std::unexpected(
          r.error(json::messages::invalid_length(got, "struct Escenario with 3 elements")));
    return {};
  };
  if (auto ok = next(0); !ok)
    return std::unexpected(ok.error());
  auto p = velmorin_core::read_optional_sim_params(r);
  if (!p)
    return std::unexpected(p.error());
  e.params = *p;
  if (auto ok = next(1); !ok)
    return std::unexpected(ok.error());
  auto w = velmorin_iso::read_optional_zweights(r);
  if (!w)
    return std::unexpected(w.error());
  e.weights = *w;
  if (auto ok = next(2); !ok)
    return std::unexpected(ok.error());
  auto c = velmorin_core::read_conceptos(r);
  if (!c)
    return std::unexpected(c.error());
  e.conceptos = std::move(*c);
  if (auto ok = r.end_array(); !ok)
    return std::unexpected(ok.error());
  return e;
}

// The text of a scenario file; Absent when there is no file or it is empty, Corrupt when one
// is there that cannot be read whole. Only a regular file is read, checked on the descriptor
// that is read (a FIFO or device put in its place between a check by name and the open would
// hold the reader or never end), and never past the size limit, even while it grows.
// `report` prints why a file is refused.
std::expected<std::string, NotLoaded> read_text(const std::filesystem::path& path, bool report) {
  auto text = platform::dirs::read_regular_file(path, kMaxFileBytes);
  if (!text) {
    if (text.error() == ENOENT)
      return std::unexpected(NotLoaded::Absent);
    if (text.error() == EFBIG && report)
      std::fprintf(stderr, "%sescenario demasiado grande (más de %zu bytes): %s\n", kTag,
                   kMaxFileBytes, path.c_str());
    return std::unexpected(NotLoaded::Corrupt);
  }
  if (text->empty())
    return std::unexpected(NotLoaded::Absent);
  return std::move(*text);
}

// Reads `path` as a scenario or, failing that, as a bare concept pack; `report` prints every
// outcome and brings what was read within the limits.
std::expected<Escenario, NotLoaded> read_escenario(const std::filesystem::path& path,
                                                   bool report) {
  auto text = read_text(path, report);
  if (!text)
    return std::unexpected(text.error());
  std::optional<Escenario> loaded;
  if (text->find("\"conceptos\"") != std::string::npos) {
    auto e = parse_escenario(*text);
    if (e)
      loaded = std::move(*e);
    else if (report)
      std::fprintf(stderr, "%sescenario malformado: %s\n", kTag, e.error().to_string().c_str());
  }
  if (!loaded) {
    auto pack = velmorin_core::parse_conceptos(*text);
    if (!pack) {
      if (report)
        std::fprintf(stderr, "%spack corrupto: %s\n", kTag, pack.error().to_string().c_str());
      return std::unexpected(NotLoaded::Corrupt);
    }
    loaded = Escenario{std::nullopt, std::nullopt, std::move(*pack)};
  }
  if (report) {
    std::fprintf(stderr, "%sescenario cargado desde %s\n", kTag, path.c_str());
    for (const auto& note : sanitize_escenario(*loaded))
      std::fprintf(stderr, "%sescenario: %s\n", kTag, note.c_str());
  }
  return std::move(*loaded);
}

bool finite_params(const velmorin_core::SimParams& p) {
  json::PrettyWriter w;
  velmorin_core::write_sim_params(w, p);
  // The writer spells every non-finite number as null.
  return w.text().find("null") == std::string::npos;
}

} // namespace

json::Result<Escenario> parse_escenario(std::string_view text) {
  json::Reader r(text);
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  json::Result<Escenario> e = std::unexpected(json::Error{});
  if (*kind == json::Kind::Object)
    e = read_escenario_object(r);
  else if (*kind == json::Kind::Array)
    e = read_escenario_array(r);
  else
    return std::unexpected(r.invalid_type("struct Escenario"));
  if (!e)
    return e;
  if (auto ok = r.expect_end(); !ok)
    return std::unexpected(ok.error());
  return e;
}

std::string write_escenario(const Escenario& escenario) {
  json::PrettyWriter w;
  w.begin_object();
  velmorin_core::write_sim_params_entry(w, "params", escenario.params);
  velmorin_iso::write_zweights_entry(w, "weights", escenario.weights);
  velmorin_core::write_conceptos_entry(w, "conceptos", escenario.conceptos);
  w.end_object();
  return w.text();
}

std::vector<std::string> sanitize_escenario(Escenario& e) {
  std::vector<std::string> notes;
  if (e.conceptos.items.size() > kMaxConceptos) {
    notes.push_back("se conservan los primeros " + std::to_string(kMaxConceptos) + " de " +
                    std::to_string(e.conceptos.items.size()) + " conceptos");
    e.conceptos.items.resize(kMaxConceptos);
  }
  bool changed = false;
  const auto place = [&](float& v, float lo, float hi) {
    const float fixed = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (fixed != v || std::isnan(v)) {
      v = fixed;
      changed = true;
    }
  };
  std::size_t moved = 0;
  for (auto& c : e.conceptos.items) {
    changed = false;
    place(c.pos_x, 0.0f, 239.0f);
    place(c.pos_y, 0.0f, 239.0f);
    place(c.radius, 0.0f, kMaxConceptoRadius);
    moved += changed ? 1 : 0;
  }
  if (moved > 0)
    notes.push_back(std::to_string(moved) + " conceptos llevados dentro del mapa (posición en " +
                    "[0, 239], radio en [0, " + std::to_string(int(kMaxConceptoRadius)) + "])");
  // The concept editor's ranges: a modifier of 1e38 is finite, yet drives a field to infinity
  // within a few ticks. A persuasion (which the editor does not set) pulls at most all the way
  // to a profile within the traits' range, so the pull never overshoots.
  std::size_t reined = 0;
  for (auto& c : e.conceptos.items) {
    changed = false;
    for (float* v : {&c.mods.materia, &c.mods.psique, &c.mods.poder, &c.mods.oro})
      place(*v, -1.0f, 1.0f);
    if (c.hack) {
      auto& hack = *c.hack;
      if (auto* energy = std::get_if<velmorin_core::trigger::EnergiaBajo>(&hack.trigger))
        place(energy->value, 0.0f, 100.0f);
      if (auto* age = std::get_if<velmorin_core::trigger::EdadSobre>(&hack.trigger);
          age && age->value > 1000) {
        age->value = 1000;
        changed = true;
      }
      if (const auto d = std::clamp<std::uint32_t>(hack.duration, 1, 500); d != hack.duration) {
        hack.duration = d;
        changed = true;
      }
    }
    if (c.persuasion) {
      for (float& t : c.persuasion->target_psi)
        place(t, 0.0f, 1.0f);
      place(c.persuasion->rate, 0.0f, 1.0f);
    }
    reined += changed ? 1 : 0;
  }
  if (reined > 0)
    notes.push_back(std::to_string(reined) +
                    " conceptos llevados a los rangos del editor (modificadores en [-1, 1], " +
                    "umbral de energía en [0, 100], edad en [0, 1000], duración en [1, 500], " +
                    "persuasión en [0, 1])");
  if (e.weights) {
    // The same range as the weight sliders.
    auto& w = *e.weights;
    changed = false;
    for (float* v : {&w.materia, &w.psique, &w.poder, &w.oro, &w.degradacion})
      place(*v, -2.0f, 2.0f);
    if (changed)
      notes.push_back("pesos de altura llevados a [-2, 2]");
  }
  if (e.params) {
    auto& p = *e.params;
    if (!finite_params(p)) {
      notes.push_back("parámetros con valores no finitos descartados");
      e.params.reset();
    } else {
      for (std::size_t i = 0; i < kParamSlotCount; ++i) {
        const auto slot = static_cast<ParamSlot>(i);
        const float v = param_value(p, slot);
        set_param_value(p, slot, v);
        if (param_value(p, slot) != v)
          notes.push_back(std::string(param_key(slot)) + " llevado a " +
                          std::to_string(param_value(p, slot)));
      }
      if (p.max_population == 0 || p.max_population > kMaxPopulation) {
        notes.push_back("max_population llevado a " + std::to_string(kMaxPopulation));
        p.max_population = kMaxPopulation;
      }
    }
  }
  return notes;
}

std::optional<std::filesystem::path> user_escenario_path() {
  const auto folders = platform::dirs::for_application("velmorin");
  if (!folders)
    return std::nullopt;
  return folders->config / "pack.json";
}

std::expected<Escenario, NotLoaded> read_escenario_from(const std::filesystem::path& path) {
  return read_escenario(path, true);
}

std::expected<Escenario, NotLoaded> read_user_escenario() {
  const auto path = user_escenario_path();
  if (!path)
    return std::unexpected(NotLoaded::Absent);
  return read_escenario_from(*path);
}

std::optional<Escenario> load_escenario_from(const std::filesystem::path& path) {
  auto e = read_escenario_from(path);
  return e ? std::optional(std::move(*e)) : std::nullopt;
}

std::optional<Escenario> load_user_escenario() {
  auto e = read_user_escenario();
  return e ? std::optional(std::move(*e)) : std::nullopt;
}

bool save_escenario_to(const std::filesystem::path& path, const velmorin_core::SimParams& params,
                       const velmorin_iso::ZWeights& weights,
                       const velmorin_core::Conceptos& conceptos) {
  if (const auto ec = platform::dirs::create_private_folders(path.parent_path())) {
    std::fprintf(stderr, "%sno pude crear %s: %s\n", kTag, path.parent_path().c_str(),
                 ec.message().c_str());
    return false;
  }
  const std::string text = write_escenario(Escenario{params, weights, conceptos});
  // A file there that does not load is the user's too: it is kept beside the new one (the
  // newest such file only) rather than replaced, so whatever it still holds can be recovered.
  std::error_code kind_error;
  const bool regular =
      std::filesystem::is_regular_file(std::filesystem::symlink_status(path, kind_error));
  if (const auto there = read_escenario(path, false);
      regular && !there && there.error() == NotLoaded::Corrupt) {
    const std::filesystem::path aside = path.string() + ".corrupt";
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      std::fprintf(stderr, "%sno pude apartar %s: %s\n", kTag, path.c_str(),
                   std::generic_category().message(errno).c_str());
      return false;
    }
    std::fprintf(stderr, "%spack corrupto guardado aparte en %s\n", kTag, aside.c_str());
  }
  // Through a temporary file renamed over the target: a crash or a full disk leaves the
  // previous scenario whole, and the next save removes the temporary a killed one left.
  if (auto written =
          nurel_config::detail::write_atomically(path, text, nurel_config::detail::FileAccess::Private);
      !written) {
    std::fprintf(stderr, "%serror escribiendo %s: %s\n", kTag, path.c_str(),
                 written.error().message().c_str());
    return false;
  }
  std::fprintf(stderr, "%sescenario guardado en %s\n", kTag, path.c_str());
  return true;
}

bool save_user_escenario(const velmorin_core::SimParams& params,
                         const velmorin_iso::ZWeights& weights,
                         const velmorin_core::Conceptos& conceptos) {
  const auto path = user_escenario_path();
  if (!path) {
    std::fprintf(stderr, "%sno hay carpeta de configuración del usuario en esta plataforma\n",
                 kTag);
    return false;
  }
  return save_escenario_to(*path, params, weights, conceptos);
}

velmorin_core::Conceptos default_conceptos() {
  return builtin_conceptos(0).value_or(velmorin_core::Conceptos{});
}

std::optional<velmorin_core::Conceptos> builtin_conceptos(std::size_t index) {
  if (index >= BUILTIN_SCENARIOS.size())
    return std::nullopt;
  auto pack = velmorin_core::parse_conceptos(BUILTIN_SCENARIOS[index].json);
  if (!pack)
    return std::nullopt;
  return std::move(*pack);
}

} // namespace velmorin_app_tavok::packs
