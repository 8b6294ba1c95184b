// Recording clock: its record, file form, location, cache and the readers.

#include "nurel_config/reloj.h"

#include "nurel_config/record.h"

#include "settings_file.h"

#include <platform/json/record.h>

#include <platform/dirs/dirs.h>
#include <platform/unicode/utf8.h>

#include <algorithm>
#include <array>

namespace nurel_config::reloj {

namespace json = platform::json;
using json::Result;

// This is a linear search for the first stake whose `n` matches, giving nullptr when none does.
const Estaca* RelojDeGrabacion::estaca(std::uint32_t n) const {
  const auto it =
      std::find_if(estacas.begin(), estacas.end(), [&](const Estaca& e) { return e.n == n; });
  return it == estacas.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> RelojDeGrabacion::partida() const {
  // `desde` is used only when it names an existing stake. Otherwise `toma_desde` is returned,
  // which may itself be empty. With `desde` = 3 and no stake 3, the result is `toma_desde`.
  if (desde && estaca(*desde) != nullptr)
    return desde;
  return toma_desde;
}

// The next number is one past the highest `n`, so gaps are not refilled: stakes 0, 2 and 5 give 6.
// With no stakes the result is 0.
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

constexpr json::Presence kOptional = json::Presence::Optional;
using StakeNumber = json::Nullable<json::U32>;

// `n`, `hora` and `gradiente` are given no Presence, unlike the three fields after them.
constexpr auto kEstaca = json::record<Estaca>(
    "Estaca",
    {json::field<&Estaca::n, json::U32>("n"), json::field<&Estaca::hora, json::F64>("hora"),
     json::field<&Estaca::gradiente, json::F64>("gradiente"),
     json::field<&Estaca::desde, StakeNumber>("desde", kOptional),
     json::field<&Estaca::creada, json::F64>("creada", kOptional),
     json::field<&Estaca::archivo, json::String>("archivo", kOptional)},
    json::ArrayForm::CountingSurplus);

using R = RelojDeGrabacion;
// Every field is optional, so `{}` reads as RelojDeGrabacion{}.
constexpr auto kRelojDeGrabacion = json::record<RelojDeGrabacion>(
    "RelojDeGrabacion",
    {json::field<&R::grabando, json::Bool>("grabando", kOptional),
     json::field<&R::real_inicio, json::F64>("real_inicio", kOptional),
     json::field<&R::hora_inicio, json::F64>("hora_inicio", kOptional),
     json::field<&R::gradiente_inicio, json::F64>("gradiente_inicio", kOptional),
     json::field<&R::velocidad, json::F64>("velocidad", kOptional),
     json::field<&R::arco, json::U32>("arco", kOptional),
     json::field<&R::hora_pedida, json::String>("hora_pedida", kOptional),
     json::field<&R::hora_fin, json::F64>("hora_fin", kOptional),
     json::field<&R::gradiente_fin, json::F64>("gradiente_fin", kOptional),
     json::field<&R::estacas, json::List<json::Nested<kEstaca>>>("estacas", kOptional),
     json::field<&R::desde, StakeNumber>("desde", kOptional),
     json::field<&R::toma_desde, StakeNumber>("toma_desde", kOptional)},
    json::ArrayForm::CountingSurplus);

} // namespace

std::string to_text(const RelojDeGrabacion& r) {
  json::PrettyWriter w;
  // The text is written straight from the table, not through sort_keys, so keys appear in table
  // order rather than sorted order.
  json::write_record(w, kRelojDeGrabacion, r);
  return w.take();
}

Result<RelojDeGrabacion> from_text(std::string_view text) {
  // Invalid UTF-8 is refused before parsing, with position 0, 0.
  if (!platform::unicode::valid_utf8(text))
    return std::unexpected(json::Error{"invalid unicode in text", 0, 0});
  return json::read_whole(
      text, [](json::Reader& r) { return json::read_record(r, kRelojDeGrabacion, RelojDeGrabacion{}); });
}

// ---------------------------------------------------------------------------------------
// Location and reading

std::optional<std::filesystem::path>
ruta_del_reloj(const std::optional<std::filesystem::path>& base) {
  constexpr const char* kFile = "reloj-de-grabacion.json";
  // With a base of /home/x the path is /home/x/.local/state/nurel/reloj-de-grabacion.json, and the
  // application folders are not consulted.
  if (base)
    return *base / ".local/state" / "nurel" / kFile;
  // Every XDG platform has a state folder; the local data folder stands in elsewhere.
  const auto folders = platform::dirs::for_application("nurel");
  if (!folders)
    return std::nullopt;
  // An empty state folder means the platform has none, so the data folder is used.
  if (!folders->state.empty())
    return folders->state / kFile;
  return folders->data / kFile;
}

RelojDeGrabacion reloj_de_grabacion_en(const std::optional<std::filesystem::path>& base) {
  const auto path = ruta_del_reloj(base);
  if (!path)
    return {};
  auto r =
      detail::read_settings_file(*path, [](const std::string& text) { return from_text(text); });
  // A missing path or a failed read gives the default record, so callers never see an error.
  return r ? std::move(*r) : RelojDeGrabacion{};
}

RelojDeGrabacion ClockCache::get(Clock::time_point moment,
                                 const std::function<RelojDeGrabacion()>& read) {
  std::unique_lock lock(m_mutex);
  const auto fresh = [&] {
    // A record is fresh for 500 ms from the `moment` at which it was stored, not from when its
    // read finished.
    return m_entry && moment - m_entry->first < std::chrono::milliseconds(500);
  };
  if (fresh())
    return m_entry->second;
  // `m_reading` marks a read in progress; it is set and cleared only under `m_mutex`.
  if (m_reading) {
    // Another caller is reading: a stale record serves until it is done; on a cold cache
    // its result is awaited, so the file is read once.
    if (m_entry)
      return m_entry->second;
    m_read_done.wait(lock, [&] { return !m_reading; });
    // If the other read stored nothing, for example because `read` threw, this caller goes on to
    // read itself.
    if (m_entry)
      return m_entry->second;
  }
  m_reading = true;
  lock.unlock();
  // The lock is not held across the read: a reader that is slow, or stuck, never holds up a
  // caller that has a record to use.
  struct Done {
    ClockCache& cache;
    // Runs when `record = read()` finishes or throws, so waiters are always woken and `m_reading`
    // never stays set.
    ~Done() {
      {
        std::lock_guard done(cache.m_mutex);
        cache.m_reading = false;
      }
      cache.m_read_done.notify_all();
    }
  };
  RelojDeGrabacion record;
  {
    Done done{*this};
    record = read();
    std::lock_guard store(m_mutex);
    // The record is stored under the caller's `moment`, so a slow read shortens how long it counts
    // as fresh.
    m_entry.emplace(moment, record);
  }
  return record;
}

RelojDeGrabacion reloj_de_grabacion() {
  // Never destroyed: detached debounce threads may still read it while the process exits.
  static ClockCache& cache = *new ClockCache;
  const auto moment = ClockCache::Clock::now();
  // Every call goes through the one cache, so calls within 500 ms of each other share a read of
  // the file.
  return cache.get(moment, [] { return reloj_de_grabacion_en(std::nullopt); });
}

// ---------------------------------------------------------------------------------------
// Times

double to_seconds(std::chrono::system_clock::time_point t) {
  const auto since = t.time_since_epoch();
  // A time before the epoch gives 0.
  if (since < std::chrono::system_clock::duration::zero())
    return 0.0;
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
  // Whole seconds plus the nanosecond remainder: 1.5 s gives 1 + 500000000 / 1e9 = 1.5.
  return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
}

double speed_factor(std::uint32_t percent) {
  // The percentage is capped at 1000, so the factor lies between 0 and 10: 250 gives 2.5, and 5000
  // gives 10.
  return static_cast<double>(std::min<std::uint32_t>(percent, 1000)) / 100.0;
}

double velocidad_del_escritorio(const NurelConfig& config) {
  return speed_factor(config.accent_gradient_speed);
}

double gradiente_en(const RelojDeGrabacion& r, const NurelConfig& config, double t) {
  if (r.grabando)
    return (t - r.real_inicio) * r.velocidad + r.gradiente_inicio;
  const double f = velocidad_del_escritorio(config);
  // When not recording, the gradient is wall-clock seconds times the desktop factor from
  // accent_gradient_speed.
  return t * f;
}

double reloj_real() {
  return to_seconds(std::chrono::system_clock::now());
}

double tiempo_del_gradiente(const NurelConfig& config) {
  const RelojDeGrabacion r = reloj_de_grabacion();
  return gradiente_en(r, config, reloj_real());
}

std::uint32_t gradient_arc_for(const RelojDeGrabacion& r, const NurelConfig& config) {
  // An `arco` of 0 while recording falls back to the configured span.
  if (r.grabando && r.arco != 0)
    return r.arco;
  return config.accent_gradient_span;
}

std::uint32_t arco_del_gradiente(const NurelConfig& config) {
  return gradient_arc_for(reloj_de_grabacion(), config);
}

double clock_time_at(const RelojDeGrabacion& r, double now) {
  // While recording, the clock is `hora_inicio` plus real elapsed time: `real_inicio` 100,
  // `hora_inicio` 5000 and now 130 give 5030.
  return r.grabando ? now - r.real_inicio + r.hora_inicio : now;
}

double reloj_ahora() {
  const RelojDeGrabacion r = reloj_de_grabacion();
  return clock_time_at(r, reloj_real());
}

} // namespace nurel_config::reloj
