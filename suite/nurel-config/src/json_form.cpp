// JSON form of the configuration record and its sections.
//
// Sections: tree helpers, writers, readers (one template per record, run over the text
// reader or over a parsed tree), entry points.

#include "nurel_config/json_form.h"

#include "decode.h"

#include <array>

namespace nurel_config {

namespace json = platform::json;
using detail::read_field;
using detail::read_struct;
using detail::Shape;
using json::Result;
using json::Value;

// ---------------------------------------------------------------------------------------
// Tree helpers

namespace {

void sort_object(json::Object& o) {
  std::sort(o.begin(), o.end(),
            [](const json::Member& a, const json::Member& b) { return a.first < b.first; });
}

Value text(const std::string& s) {
  return Value(s);
}
Value unsigned_number(std::uint64_t v) {
  return Value(json::Number::from_u64(v));
}

template <class T> Value map_value(const std::map<std::string, T>& m) {
  json::Object o;
  for (const auto& [k, v] : m)
    o.emplace_back(k, Value(v));
  return Value(std::move(o));
}

Value string_list(const std::vector<std::string>& items) {
  json::Array a;
  for (const auto& s : items)
    a.emplace_back(s);
  return Value(std::move(a));
}

Value sorted(json::Object o) {
  sort_object(o);
  return Value(std::move(o));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writers

Value to_json(const EntradaConfig& e) {
  return sorted({{"rueda_raton", text(e.rueda_raton)}, {"rueda_touchpad", text(e.rueda_touchpad)}});
}

Value to_json(const VintrelSettings& v) {
  return sorted({{"reactiva", Value(v.reactiva)}, {"titila_idle", Value(v.titila_idle)}});
}

Value to_json(const VozSettings& v) {
  return sorted({{"stt", text(v.stt)},
                 {"tts", text(v.tts)},
                 {"llamado", text(v.llamado)},
                 {"wake", Value(v.wake)},
                 {"manos_libres", Value(v.manos_libres)}});
}

Value to_json(const SemanticSettings& s) {
  return sorted(
      {{"enabled", Value(s.enabled)}, {"socket", text(s.socket)}, {"dim", unsigned_number(s.dim)}});
}

Value to_json(const CuotaSettings& c) {
  return sorted({{"certificador_bin", text(c.certificador_bin)},
                 {"historias", unsigned_number(c.historias)}});
}

namespace {

void put_llm(json::Object& o, const LlmSettings& l) {
  o.emplace_back("backend", text(l.backend));
  o.emplace_back("model", text(l.model));
  o.emplace_back("api_key", text(l.api_key));
  o.emplace_back("endpoint", text(l.endpoint));
  o.emplace_back("alcance", text(l.alcance));
}

} // namespace

Value to_json(const LlmSettings& l) {
  json::Object o;
  put_llm(o, l);
  return sorted(std::move(o));
}

Value to_json(const NamedLlm& n) {
  json::Object o;
  o.emplace_back("nombre", text(n.nombre));
  put_llm(o, n.settings);
  return sorted(std::move(o));
}

Value to_json(const AiConfig& a) {
  json::Object o;
  o.emplace_back("llm", to_json(a.llm));
  o.emplace_back("principal_nombre", text(a.principal_nombre));
  if (!a.ias.empty()) {
    json::Array items;
    for (const auto& n : a.ias)
      items.push_back(to_json(n));
    o.emplace_back("ias", Value(std::move(items)));
  }
  if (!a.por_rol.empty())
    o.emplace_back("por_rol", map_value(a.por_rol));
  if (!a.por_app.empty())
    o.emplace_back("por_app", map_value(a.por_app));
  o.emplace_back("semantic", to_json(a.semantic));
  o.emplace_back("voz", to_json(a.voz));
  return sorted(std::move(o));
}

Value to_json(const AgenteSettings& a) {
  json::Object o;
  o.emplace_back("perfil", text(a.perfil));
  const std::pair<const char*, const Capacidad*> caps[] = {{"turno", &a.turno},
                                                           {"observe", &a.observe},
                                                           {"compositor", &a.compositor},
                                                           {"control_plane", &a.control_plane},
                                                           {"deploy", &a.deploy},
                                                           {"unit_restart", &a.unit_restart},
                                                           {"identity_bus", &a.identity_bus},
                                                           {"network", &a.network},
                                                           {"document_write", &a.document_write},
                                                           {"root", &a.root}};
  for (const auto& [key, cap] : caps) {
    if (cap->has_value())
      o.emplace_back(key, Value(**cap));
  }
  o.emplace_back("vencimiento", text(a.vencimiento));
  o.emplace_back("sesion", text(a.sesion));
  o.emplace_back("concedido_en", unsigned_number(a.concedido_en));
  o.emplace_back("revocado", Value(a.revocado));
  o.emplace_back("exigir_firma", Value(a.exigir_firma));
  o.emplace_back("autoridades", string_list(a.autoridades));
  o.emplace_back("concesion_path", text(a.concesion_path));
  if (!a.escritorios.empty()) {
    json::Array items;
    for (auto n : a.escritorios)
      items.push_back(unsigned_number(n));
    o.emplace_back("escritorios", Value(std::move(items)));
  }
  const std::pair<const char*, const std::vector<std::string>*> lists[] = {
      {"unidades", &a.unidades},
      {"deploy_origenes", &a.deploy_origenes},
      {"deploy_destinos", &a.deploy_destinos},
      {"equipos", &a.equipos},
      {"documentos", &a.documentos}};
  for (const auto& [key, list] : lists) {
    if (!list->empty())
      o.emplace_back(key, string_list(*list));
  }
  return sorted(std::move(o));
}

Value to_json(const NurelConfig& c) {
  return sorted({
      {"theme_variant", text(c.theme_variant)},
      {"theme_drift", Value(c.theme_drift)},
      {"theme_drift_hours", unsigned_number(c.theme_drift_hours)},
      {"accent_gradient_span", unsigned_number(c.accent_gradient_span)},
      {"accent_gradient_intensity", unsigned_number(c.accent_gradient_intensity)},
      {"accent_gradient_speed", unsigned_number(c.accent_gradient_speed)},
      {"recording_fake_time", text(c.recording_fake_time)},
      {"recording_gradient_span", unsigned_number(c.recording_gradient_span)},
      {"recording_gradient_speed", unsigned_number(c.recording_gradient_speed)},
      {"accent", text(c.accent)},
      {"palette", map_value(c.palette)},
      {"icon_palette", map_value(c.icon_palette)},
      {"accents", string_list(c.accents)},
      {"lang", text(c.lang)},
      {"timefmt_24h", Value(c.timefmt_24h)},
      {"confirmar_destructivas", Value(c.confirmar_destructivas)},
      {"modules", map_value(c.modules)},
      {"dientes_outside", Value(c.dientes_outside)},
      {"sidebar_docked", Value(c.sidebar_docked)},
      {"tevrin_opacidad", unsigned_number(c.tevrin_opacidad)},
      {"wallpaper_provider", text(c.wallpaper_provider)},
      {"wallpaper_interval_hours", unsigned_number(c.wallpaper_interval_hours)},
      {"wallpaper_kind", text(c.wallpaper_kind)},
      {"wallpaper_anim_path", text(c.wallpaper_anim_path)},
      {"wallpaper_procedural", text(c.wallpaper_procedural)},
      {"ai", to_json(c.ai)},
      {"cuota", to_json(c.cuota)},
      {"entrada", to_json(c.entrada)},
      {"vintrel", to_json(c.vintrel)},
      {"agente", to_json(c.agente)},
  });
}

std::string to_text(const Value& tree) {
  return json::to_pretty(tree, json::PrettyWriter::KeyOrder::Ascending);
}
std::string to_text(const NurelConfig& c) {
  return to_text(to_json(c));
}

// ---------------------------------------------------------------------------------------
// Readers. Each starts from the record's absent values and overwrites what is present.

namespace {

constexpr std::array<std::string_view, 2> kEntradaKeys{"rueda_raton", "rueda_touchpad"};
constexpr std::array<std::string_view, 2> kVintrelKeys{"reactiva", "titila_idle"};
constexpr std::array<std::string_view, 5> kVozKeys{"stt", "tts", "llamado", "wake", "manos_libres"};
constexpr std::array<std::string_view, 3> kSemanticKeys{"enabled", "socket", "dim"};
constexpr std::array<std::string_view, 2> kCuotaKeys{"certificador_bin", "historias"};
constexpr std::array<std::string_view, 5> kLlmKeys{"backend", "model", "api_key", "endpoint",
                                                   "alcance"};
constexpr std::array<std::string_view, 6> kNamedKeys{"nombre",  "backend",  "model",
                                                     "api_key", "endpoint", "alcance"};
constexpr std::array<std::string_view, 7> kAiKeys{"llm",     "principal_nombre", "ias", "por_rol",
                                                  "por_app", "semantic",         "voz"};
constexpr std::array<std::string_view, 24> kAgenteKeys{
    "perfil",          "turno",           "observe",      "compositor",
    "control_plane",   "deploy",          "unit_restart", "identity_bus",
    "network",         "document_write",  "root",         "vencimiento",
    "sesion",          "concedido_en",    "revocado",     "exigir_firma",
    "autoridades",     "concesion_path",  "escritorios",  "unidades",
    "deploy_origenes", "deploy_destinos", "equipos",      "documentos"};
constexpr std::array<std::string_view, 30> kRecordKeys{"theme_variant",
                                                       "theme_drift",
                                                       "theme_drift_hours",
                                                       "accent_gradient_span",
                                                       "accent_gradient_intensity",
                                                       "accent_gradient_speed",
                                                       "recording_fake_time",
                                                       "recording_gradient_span",
                                                       "recording_gradient_speed",
                                                       "accent",
                                                       "palette",
                                                       "icon_palette",
                                                       "accents",
                                                       "lang",
                                                       "timefmt_24h",
                                                       "confirmar_destructivas",
                                                       "modules",
                                                       "dientes_outside",
                                                       "sidebar_docked",
                                                       "tevrin_opacidad",
                                                       "wallpaper_provider",
                                                       "wallpaper_interval_hours",
                                                       "wallpaper_kind",
                                                       "wallpaper_anim_path",
                                                       "wallpaper_procedural",
                                                       "ai",
                                                       "cuota",
                                                       "entrada",
                                                       "vintrel",
                                                       "agente"};

Result<void> done(const Result<std::uint64_t>& r) {
  if (!r)
    return std::unexpected(r.error());
  return {};
}

template <class Src> Result<void> read(Src& s, EntradaConfig& out) {
  return done(
      read_struct(s, Shape{"struct EntradaConfig", kEntradaKeys}, [&](Src& s, std::size_t i) {
        return read_field(s, i == 0 ? out.rueda_raton : out.rueda_touchpad);
      }));
}

template <class Src> Result<void> read(Src& s, VintrelSettings& out) {
  return done(
      read_struct(s, Shape{"struct VintrelSettings", kVintrelKeys}, [&](Src& s, std::size_t i) {
        return read_field(s, i == 0 ? out.reactiva : out.titila_idle);
      }));
}

template <class Src> Result<void> read(Src& s, VozSettings& out) {
  return done(read_struct(s, Shape{"struct VozSettings", kVozKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.stt);
                            case 1:
                              return read_field(s, out.tts);
                            case 2:
                              return read_field(s, out.llamado);
                            case 3:
                              return read_field(s, out.wake);
                            default:
                              return read_field(s, out.manos_libres);
                            }
                          }));
}

template <class Src> Result<void> read(Src& s, SemanticSettings& out) {
  return done(read_struct(s, Shape{"struct SemanticSettings", kSemanticKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.enabled);
                            case 1:
                              return read_field(s, out.socket);
                            default:
                              return read_field(s, out.dim);
                            }
                          }));
}

template <class Src> Result<void> read(Src& s, CuotaSettings& out) {
  return done(read_struct(s, Shape{"struct CuotaSettings", kCuotaKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            if (i == 0)
                              return read_field(s, out.certificador_bin);
                            return read_field(s, out.historias);
                          }));
}

std::string& llm_field(LlmSettings& l, std::size_t i) {
  switch (i) {
  case 0:
    return l.backend;
  case 1:
    return l.model;
  case 2:
    return l.api_key;
  case 3:
    return l.endpoint;
  default:
    return l.alcance;
  }
}

template <class Src> Result<void> read(Src& s, LlmSettings& out) {
  return done(read_struct(s, Shape{"struct LlmSettings", kLlmKeys},
                          [&](Src& s, std::size_t i) { return read_field(s, llm_field(out, i)); }));
}

// Only an object: the name and the settings stand side by side.
template <class Src> Result<void> read(Src& s, NamedLlm& out) {
  return done(
      read_struct(s, Shape{"struct NamedLlm", kNamedKeys, false}, [&](Src& s, std::size_t i) {
        return read_field(s, i == 0 ? out.nombre : llm_field(out.settings, i - 1));
      }));
}

template <class Src> Result<void> read_list(Src& s, std::vector<NamedLlm>& out) {
  return detail::read_items(s, out, [](Src& s, NamedLlm& item) { return read(s, item); });
}

template <class Src> Result<void> read(Src& s, AiConfig& out) {
  return done(
      read_struct(s, Shape{"struct AiConfig", kAiKeys}, [&](Src& s, std::size_t i) -> Result<void> {
        switch (i) {
        case 0:
          return read(s, out.llm);
        case 1:
          return read_field(s, out.principal_nombre);
        case 2:
          return read_list(s, out.ias);
        case 3:
          return read_field(s, out.por_rol);
        case 4:
          return read_field(s, out.por_app);
        case 5:
          return read(s, out.semantic);
        default:
          return read(s, out.voz);
        }
      }));
}

template <class Src> Result<void> read(Src& s, AgenteSettings& out) {
  return done(read_struct(s, Shape{"struct AgenteSettings", kAgenteKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.perfil);
                            case 1:
                              return read_field(s, out.turno);
                            case 2:
                              return read_field(s, out.observe);
                            case 3:
                              return read_field(s, out.compositor);
                            case 4:
                              return read_field(s, out.control_plane);
                            case 5:
                              return read_field(s, out.deploy);
                            case 6:
                              return read_field(s, out.unit_restart);
                            case 7:
                              return read_field(s, out.identity_bus);
                            case 8:
                              return read_field(s, out.network);
                            case 9:
                              return read_field(s, out.document_write);
                            case 10:
                              return read_field(s, out.root);
                            case 11:
                              return read_field(s, out.vencimiento);
                            case 12:
                              return read_field(s, out.sesion);
                            case 13:
                              return read_field(s, out.concedido_en);
                            case 14:
                              return read_field(s, out.revocado);
                            case 15:
                              return read_field(s, out.exigir_firma);
                            case 16:
                              return read_field(s, out.autoridades);
                            case 17:
                              return read_field(s, out.concesion_path);
                            case 18:
                              return read_field(s, out.escritorios);
                            case 19:
                              return read_field(s, out.unidades);
                            case 20:
                              return read_field(s, out.deploy_origenes);
                            case 21:
                              return read_field(s, out.deploy_destinos);
                            case 22:
                              return read_field(s, out.equipos);
                            default:
                              return read_field(s, out.documentos);
                            }
                          }));
}

template <class Src> Result<void> read(Src& s, NurelConfig& out) {
  return done(read_struct(s, Shape{"struct NurelConfig", kRecordKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.theme_variant);
                            case 1:
                              return read_field(s, out.theme_drift);
                            case 2:
                              return read_field(s, out.theme_drift_hours);
                            case 3:
                              return read_field(s, out.accent_gradient_span);
                            case 4:
                              return read_field(s, out.accent_gradient_intensity);
                            case 5:
                              return read_field(s, out.accent_gradient_speed);
                            case 6:
                              return read_field(s, out.recording_fake_time);
                            case 7:
                              return read_field(s, out.recording_gradient_span);
                            case 8:
                              return read_field(s, out.recording_gradient_speed);
                            case 9:
                              return read_field(s, out.accent);
                            case 10:
                              return read_field(s, out.palette);
                            case 11:
                              return read_field(s, out.icon_palette);
                            case 12:
                              return read_field(s, out.accents);
                            case 13:
                              return read_field(s, out.lang);
                            case 14:
                              return read_field(s, out.timefmt_24h);
                            case 15:
                              return read_field(s, out.confirmar_destructivas);
                            case 16:
                              return read_field(s, out.modules);
                            case 17:
                              return read_field(s, out.dientes_outside);
                            case 18:
                              return read_field(s, out.sidebar_docked);
                            case 19:
                              return read_field(s, out.tevrin_opacidad);
                            case 20:
                              return read_field(s, out.wallpaper_provider);
                            case 21:
                              return read_field(s, out.wallpaper_interval_hours);
                            case 22:
                              return read_field(s, out.wallpaper_kind);
                            case 23:
                              return read_field(s, out.wallpaper_anim_path);
                            case 24:
                              return read_field(s, out.wallpaper_procedural);
                            case 25:
                              return read(s, out.ai);
                            case 26:
                              return read(s, out.cuota);
                            case 27:
                              return read(s, out.entrada);
                            case 28:
                              return read(s, out.vintrel);
                            default:
                              return read(s, out.agente);
                            }
                          }));
}

// What a read starts from: the record's absent values, which differ from the default record
// in the wallpaper kind and style and in the AI section.
template <class T> T absent() {
  return T{};
}
template <> NurelConfig absent<NurelConfig>() {
  NurelConfig c;
  c.wallpaper_kind.clear();
  c.wallpaper_procedural.clear();
  c.ai = AiConfig{};
  return c;
}

template <class T> Result<T> read_tree(const Value& v) {
  detail::TreeSource s(v);
  T out = absent<T>();
  if (auto r = read(s, out); !r)
    return std::unexpected(r.error());
  return out;
}

template <class T> Result<T> read_text(std::string_view text) {
  json::Reader s(text);
  T out = absent<T>();
  if (auto r = read(s, out); !r)
    return std::unexpected(r.error());
  if (auto r = s.expect_end(); !r)
    return std::unexpected(r.error());
  return out;
}

} // namespace

#define NUREL_CONFIG_READER(T)                                                                     \
  template <> Result<T> from_json<T>(const Value& v) {                                             \
    return read_tree<T>(v);                                                                        \
  }                                                                                                \
  template <> Result<T> from_text<T>(std::string_view text) {                                      \
    return read_text<T>(text);                                                                     \
  }
NUREL_CONFIG_READER(NurelConfig)
NUREL_CONFIG_READER(EntradaConfig)
NUREL_CONFIG_READER(VintrelSettings)
NUREL_CONFIG_READER(AiConfig)
NUREL_CONFIG_READER(LlmSettings)
NUREL_CONFIG_READER(NamedLlm)
NUREL_CONFIG_READER(AgenteSettings)
NUREL_CONFIG_READER(VozSettings)
NUREL_CONFIG_READER(SemanticSettings)
NUREL_CONFIG_READER(CuotaSettings)
#undef NUREL_CONFIG_READER

} // namespace nurel_config
