// Recording clock: its record, file form, location, cache and the readers.

#include "nurel_config/reloj.h"

#include "decode.h"
#include "nurel_config/record.h"

#include <platform/dirs/dirs.h>
#include <platform/unicode/utf8.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace nurel_config::reloj {

namespace json = platform::json;
using detail::read_field;
using detail::read_struct;
using detail::Shape;
using json::Result;

const Estaca* RelojDeGrabacion::estaca(std::uint32_t n) const {
  const auto it =
      std::find_if(estacas.begin(), estacas.end(), [&](const Estaca& e) { return e.n == n; });
  return it == estacas.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> RelojDeGrabacion::partida() const {
  if (desde && estaca(*desde) != nullptr)
    return desde;
  return toma_desde;
}

std::uint32_t RelojDeGrabacion::proxima() const {
  if (estacas.empty())
    return 0;
  std::uint32_t top = 0;
  for (const auto& e : estacas)
    top = std::max(top, e.n);
  return top + 1;
}

// ---------------------------------------------------------------------------------------
// File form

namespace {

void write_optional(json::PrettyWriter& w, const std::optional<std::uint32_t>& v) {
  if (v) {
    w.u64(*v);
  } else {
    w.null();
  }
}

void write_estaca(json::PrettyWriter& w, const Estaca& e) {
  w.begin_object();
  w.key("n");
  w.u64(e.n);
  w.key("hora");
  w.f64(e.hora);
  w.key("gradiente");
  w.f64(e.gradiente);
  w.key("desde");
  write_optional(w, e.desde);
  w.key("creada");
  w.f64(e.creada);
  w.key("archivo");
  w.string(e.archivo);
  w.end_object();
}

constexpr std::array<std::string_view, 6> kEstacaKeys{"n",     "hora",   "gradiente",
                                                      "desde", "creada", "archivo"};
constexpr std::array<std::string_view, 12> kRelojKeys{
    "grabando",    "real_inicio", "hora_inicio",   "gradiente_inicio", "velocidad", "arco",
    "hora_pedida", "hora_fin",    "gradiente_fin", "estacas",          "desde",     "toma_desde"};

template <class Src> Result<void> read(Src& s, Estaca& out) {
  auto seen = read_struct(s, Shape{"struct Estaca", kEstacaKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.n);
                            case 1:
                              return read_field(s, out.hora);
                            case 2:
                              return read_field(s, out.gradiente);
                            case 3:
                              return read_field(s, out.desde);
                            case 4:
                              return read_field(s, out.creada);
                            default:
                              return read_field(s, out.archivo);
                            }
                          });
  if (!seen)
    return std::unexpected(seen.error());
  for (std::size_t i = 0; i < 3; ++i) {
    if ((*seen & (std::uint64_t{1} << i)) == 0) {
      return std::unexpected(s.error(json::messages::missing_field(kEstacaKeys[i])));
    }
  }
  return {};
}

template <class Src> Result<void> read(Src& s, std::vector<Estaca>& out) {
  return detail::read_items(s, out, [](Src& s, Estaca& item) { return read(s, item); });
}

template <class Src> Result<void> read(Src& s, RelojDeGrabacion& out) {
  auto seen = read_struct(s, Shape{"struct RelojDeGrabacion", kRelojKeys},
                          [&](Src& s, std::size_t i) -> Result<void> {
                            switch (i) {
                            case 0:
                              return read_field(s, out.grabando);
                            case 1:
                              return read_field(s, out.real_inicio);
                            case 2:
                              return read_field(s, out.hora_inicio);
                            case 3:
                              return read_field(s, out.gradiente_inicio);
                            case 4:
                              return read_field(s, out.velocidad);
                            case 5:
                              return read_field(s, out.arco);
                            case 6:
                              return read_field(s, out.hora_pedida);
                            case 7:
                              return read_field(s, out.hora_fin);
                            case 8:
                              return read_field(s, out.gradiente_fin);
                            case 9:
                              return read(s, out.estacas);
                            case 10:
                              return read_field(s, out.desde);
                            default:
                              return read_field(s, out.toma_desde);
                            }
                          });
  if (!seen)
    return std::unexpected(seen.error());
  return {};
}

} // namespace

std::string to_text(const RelojDeGrabacion& r) {
  json::PrettyWriter w;
  w.begin_object();
  w.key("grabando");
  w.boolean(r.grabando);
  w.key("real_inicio");
  w.f64(r.real_inicio);
  w.key("hora_inicio");
  w.f64(r.hora_inicio);
  w.key("gradiente_inicio");
  w.f64(r.gradiente_inicio);
  w.key("velocidad");
  w.f64(r.velocidad);
  w.key("arco");
  w.u64(r.arco);
  w.key("hora_pedida");
  w.string(r.hora_pedida);
  w.key("hora_fin");
  w.f64(r.hora_fin);
  w.key("gradiente_fin");
  w.f64(r.gradiente_fin);
  w.key("estacas");
  w.begin_array();
  for (const auto& e : r.estacas)
    write_estaca(w, e);
  w.end_array();
  w.key("desde");
  write_optional(w, r.desde);
  w.key("toma_desde");
  write_optional(w, r.toma_desde);
  w.end_object();
  return w.take();
}

Result<RelojDeGrabacion> from_text(std::string_view text) {
  if (!platform::unicode::valid_utf8(text))
    return std::unexpected(json::Error{"invalid unicode in text", 0, 0});
  json::Reader s(text);
  RelojDeGrabacion out;
  if (auto r = read(s, out); !r)
    return std::unexpected(r.error());
  if (auto r = s.expect_end(); !r)
    return std::unexpected(r.error());
  return out;
}

// ---------------------------------------------------------------------------------------
// Location and reading

std::optional<std::filesystem::path>
ruta_del_reloj(const std::optional<std::filesystem::path>& base) {
  constexpr const char* kFile = "reloj-de-grabacion.json";
  if (base)
    return *base / ".local/state" / "nurel" / kFile;
  // Every XDG platform has a state folder; the local data folder stands in elsewhere.
  const auto folders = platform::dirs::for_application("nurel");
  if (!folders)
    return std::nullopt;
  if (!folders->state.empty())
    return folders->state / kFile;
  return folders->data / kFile;
}

RelojDeGrabacion reloj_de_grabacion_en(const std::optional<std::filesystem::path>& base) {
  const auto path = ruta_del_reloj(base);
  if (!path)
    return {};
  std::ifstream in(*path, std::ios::binary);
  if (!in)
    return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return {};
  auto r = from_text(text);
  return r ? std::move(*r) : RelojDeGrabacion{};
}

RelojDeGrabacion RelojCache::get(Clock::time_point moment,
                                 const std::function<RelojDeGrabacion()>& read) {
  std::lock_guard lock(m_mutex);
  if (m_entry && moment - m_entry->first < std::chrono::milliseconds(500)) {
    return m_entry->second;
  }
  m_entry.emplace(moment, read());
  return m_entry->second;
}

RelojDeGrabacion reloj_de_grabacion() {
  // Never destroyed: detached debounce threads may still read it while the process exits.
  static RelojCache& cache = *new RelojCache;
  const auto moment = RelojCache::Clock::now();
  return cache.get(moment, [] { return reloj_de_grabacion_en(std::nullopt); });
}

// ---------------------------------------------------------------------------------------
// Times

double segundos(std::chrono::system_clock::time_point t) {
  const auto since = t.time_since_epoch();
  if (since < std::chrono::system_clock::duration::zero())
    return 0.0;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
  return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

double factor_de_velocidad(std::uint32_t percent) {
  return static_cast<double>(std::min<std::uint32_t>(percent, 1000)) / 100.0;
}

double velocidad_del_escritorio(const NurelConfig& config) {
  return factor_de_velocidad(config.accent_gradient_speed);
}

double gradiente_en(const RelojDeGrabacion& r, const NurelConfig& config, double t) {
  if (r.grabando)
    return (t - r.real_inicio) * r.velocidad + r.gradiente_inicio;
  const double f = velocidad_del_escritorio(config);
  return t * f;
}

double reloj_real() {
  return segundos(std::chrono::system_clock::now());
}

double tiempo_del_gradiente(const NurelConfig& config) {
  const RelojDeGrabacion r = reloj_de_grabacion();
  return gradiente_en(r, config, reloj_real());
}

std::uint32_t arco_del_gradiente_con(const RelojDeGrabacion& r, const NurelConfig& config) {
  if (r.grabando && r.arco != 0)
    return r.arco;
  return config.accent_gradient_span;
}

std::uint32_t arco_del_gradiente(const NurelConfig& config) {
  return arco_del_gradiente_con(reloj_de_grabacion(), config);
}

double reloj_ahora_con(const RelojDeGrabacion& r, double now) {
  return r.grabando ? now - r.real_inicio + r.hora_inicio : now;
}

double reloj_ahora() {
  const RelojDeGrabacion r = reloj_de_grabacion();
  return reloj_ahora_con(r, reloj_real());
}

} // namespace nurel_config::reloj
