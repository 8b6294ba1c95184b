#include "velmorin_app_tavok/packs.h"

#include <unistd.h>
#include <cstdlib>
#include <cerrno>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/dirs/dirs.h"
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

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec)
    return std::nullopt;
  if (size > kMaxFileBytes) {
    std::fprintf(stderr, "%sescenario demasiado grande (%ju bytes): %s\n", kTag,
                 static_cast<std::uintmax_t>(size), path.c_str());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return text;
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

std::optional<Escenario> load_escenario_from(const std::filesystem::path& path) {
  auto text = read_text(path);
  if (!text || text->empty())
    return std::nullopt;
  std::optional<Escenario> loaded;
  if (text->find("\"conceptos\"") != std::string::npos) {
    auto e = parse_escenario(*text);
    if (e)
      loaded = std::move(*e);
    else
      std::fprintf(stderr, "%sescenario malformado: %s\n", kTag, e.error().to_string().c_str());
  }
  if (!loaded) {
    auto pack = velmorin_core::parse_conceptos(*text);
    if (!pack) {
      std::fprintf(stderr, "%spack corrupto: %s\n", kTag, pack.error().to_string().c_str());
      return std::nullopt;
    }
    loaded = Escenario{std::nullopt, std::nullopt, std::move(*pack)};
  }
  std::fprintf(stderr, "%sescenario cargado desde %s\n", kTag, path.c_str());
  for (const auto& note : sanitize_escenario(*loaded))
    std::fprintf(stderr, "%sescenario: %s\n", kTag, note.c_str());
  return loaded;
}

std::optional<Escenario> load_user_escenario() {
  const auto path = user_escenario_path();
  if (!path)
    return std::nullopt;
  return load_escenario_from(*path);
}

bool save_escenario_to(const std::filesystem::path& path, const velmorin_core::SimParams& params,
                       const velmorin_iso::ZWeights& weights,
                       const velmorin_core::Conceptos& conceptos) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    std::fprintf(stderr, "%sno pude crear %s: %s\n", kTag, path.parent_path().c_str(),
                 ec.message().c_str());
    return false;
  }
  const std::string text = write_escenario(Escenario{params, weights, conceptos});
  // A fresh file beside the target, renamed over it once complete: a crash or a full disk
  // leaves the previous scenario whole.
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  auto fail = [&](int err) {
    std::fprintf(stderr, "%serror escribiendo %s: %s\n", kTag, path.c_str(),
                 std::generic_category().message(err).c_str());
    return false;
  };
  if (fd < 0)
    return fail(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(err);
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
