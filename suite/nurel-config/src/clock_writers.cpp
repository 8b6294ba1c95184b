// Recording clock writers: fake times, the pure record changes and the file-level writers.

#include "nurel_config/clock_writers.h"

#include "nurel_config/loading.h"
#include "nurel_config/record.h"
#include "settings_file.h"

#include <platform/dirs/private_folder.h>
#include <platform/dirs/write_file.h>
#include <platform/unicode/utf8.h>

#include <platform/log/log.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <set>

namespace nurel_config::reloj {

// ---------------------------------------------------------------------------------------
// Fake times

namespace {

// Only date and time-of-day fields are compared, so the day-of-week and DST fields that
// localtime_r fills do not stop a match with strptime output.
bool same_wall_time(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
         a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// year_month_day::ok rejects days such as the 31st of a 30-day month, which strptime can let
// through; a second of 60 is also refused.
bool valid_fields(const std::tm& t) {
  using namespace std::chrono;
  const year_month_day date{year(t.tm_year + 1900), month(static_cast<unsigned>(t.tm_mon + 1)),
                            day(static_cast<unsigned>(t.tm_mday))};
  return date.ok() && t.tm_hour >= 0 && t.tm_hour <= 23 && t.tm_min >= 0 && t.tm_min <= 59 &&
         t.tm_sec >= 0 && t.tm_sec <= 59;
}

// Every instant whose local wall-clock time is `wall`: one, two around a repeated hour, none
// in a skipped one. The offsets in force a day either side cover every transition.
std::optional<std::int64_t> earliest_local_instant(const std::tm& wall) {
  std::tm as_utc = wall;
  // timegm reads the wall time as if it were UTC. Each local offset then gives a candidate w -
  // tm_gmtoff. For example, at offset +3600, 12:00 wall becomes 11:00 UTC, and localtime_r shows
  // that instant as 12:00 again.
  const std::int64_t w = ::timegm(&as_utc);
  std::set<std::int64_t> found;
  for (const std::int64_t probe : {w - 86400, w, w + 86400}) {
    const std::time_t p = static_cast<std::time_t>(probe);
    std::tm local{};
    if (::localtime_r(&p, &local) == nullptr)
      continue;
    const std::time_t candidate = static_cast<std::time_t>(w - local.tm_gmtoff);
    std::tm check{};
    // A candidate counts only if it converts back to the same wall time; offsets that do not apply
    // at that instant fail this check.
    if (::localtime_r(&candidate, &check) != nullptr && same_wall_time(check, wall))
      found.insert(candidate);
  }
  if (found.empty())
    return std::nullopt;
  // The set is ordered, so a repeated hour resolves to its first occurrence.
  return *found.begin();
}

} // namespace

// Returns epoch seconds for a local date and time in one of three formats. It returns none on
// empty or unparsable text, and also on a time that falls in a skipped hour.
std::optional<double> leer_hora_falsa(std::string_view text) {
  const std::string s(platform::unicode::trim_white_space(text));
  if (s.empty())
    return std::nullopt;
  ::tzset();
  for (const char* pattern : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"}) {
    std::tm wall{};
    const char* end = ::strptime(s.c_str(), pattern, &wall);
    // Requiring the whole string to match sends text with extra characters on to the next, shorter
    // pattern.
    if (end == nullptr || *end != '\0' || !valid_fields(wall))
      continue;
    const auto instant = earliest_local_instant(wall);
    // A valid wall time that does not exist locally ends the search; the shorter patterns are not
    // tried.
    if (!instant)
      return std::nullopt;
    return static_cast<double>(*instant);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Record changes

RelojDeGrabacion cierre(const RelojDeGrabacion& r, double now) {
  // Each real second advances the fake time by one second and the gradient time by velocidad
  // seconds. For example, with real_inicio 1000, hora_inicio 5000, velocidad 2, gradiente_inicio
  // 10 and now 1030, the result is hora_fin 5030 and gradiente_fin 70. A record that is not
  // recording comes back unchanged.
  RelojDeGrabacion c = r;
  if (!r.grabando)
    return c;
  c.grabando = false;
  const double e = now - r.real_inicio;
  c.hora_fin = r.hora_inicio + e;
  c.gradiente_fin = r.velocidad * e + r.gradiente_inicio;
  return c;
}

RelojDeGrabacion clavar(const RelojDeGrabacion& r, double now, std::string archivo) {
  // The record is closed first, so the stake sits at the closing fake time and gradient.
  RelojDeGrabacion c = cierre(r, now);
  const std::uint32_t k = c.proxima();
  c.estacas.push_back(Estaca{.n = k,
                             .hora = c.hora_fin,
                             .gradiente = c.gradiente_fin,
                             .desde = c.toma_desde,
                             .creada = now,
                             .archivo = std::move(archivo)});
  // The new stake becomes the point the next take continues from, and any explicit choice is
  // cleared.
  c.toma_desde = k;
  c.desde.reset();
  return c;
}

RelojDeGrabacion arranque(const RelojDeGrabacion& r, const NurelConfig& config, double now) {
  const std::string p(platform::unicode::trim_white_space(config.recording_fake_time));
  const double v = speed_factor(config.recording_gradient_speed);
  const std::uint32_t a = config.recording_gradient_span;
  const std::optional<double> fake = leer_hora_falsa(p);

  RelojDeGrabacion c = r;
  c.grabando = true;
  c.real_inicio = now;
  c.velocidad = v;
  c.arco = a;
  c.hora_pedida = p;
  c.desde.reset();

  // An explicitly chosen stake that still exists wins. It supplies its gradient, and its fake time
  // only when the configured fake time parses; otherwise the real time is used.
  if (r.desde) {
    if (const Estaca* s = r.estaca(*r.desde)) {
      c.hora_inicio = fake ? s->hora : now;
      c.gradiente_inicio = s->gradiente;
      c.toma_desde = *r.desde;
      return c;
    }
  }

  // Continuing means the same fake-time text as the last recording, plus a recorded end. The fake
  // time then resumes where that recording stopped.
  const bool continuing = p == r.hora_pedida && r.hora_fin > 0;
  const double h = fake ? (continuing ? r.hora_fin : *fake) : now;
  // A zero end gradient is read as none recorded, so the gradient then starts at desktop speed
  // times now.
  const double g =
      r.gradiente_fin != 0.0 ? r.gradiente_fin : velocidad_del_escritorio(config) * now;
  c.hora_inicio = h;
  c.gradiente_inicio = g;
  // A root stake with no parent is added when there are no stakes yet, or when a different
  // non-empty fake time is asked for; otherwise toma_desde stays as it was.
  if (r.estacas.empty() || (!p.empty() && !continuing)) {
    const std::uint32_t k = r.proxima();
    c.estacas.push_back(Estaca{
        .n = k, .hora = h, .gradiente = g, .desde = std::nullopt, .creada = now, .archivo = {}});
    c.toma_desde = k;
  }
  return c;
}

// Returns the file names of the removed stakes that have one; removing every stake resets the
// whole record.
std::pair<RelojDeGrabacion, std::vector<std::string>>
quitar_estacas(const RelojDeGrabacion& r, const std::vector<std::uint32_t>& numbers) {
  const auto listed = [&](std::uint32_t n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
  };
  std::vector<std::string> files;
  for (const auto& e : r.estacas) {
    if (listed(e.n) && !e.archivo.empty())
      files.push_back(e.archivo);
  }
  RelojDeGrabacion c = r;
  std::erase_if(c.estacas, [&](const Estaca& e) { return listed(e.n); });
  if (c.estacas.empty())
    return {RelojDeGrabacion{}, std::move(files)};

  // The position that may need repair is the explicit choice if it still exists, and toma_desde
  // otherwise.
  std::optional<std::uint32_t> x =
      (r.desde && r.estaca(*r.desde) != nullptr) ? r.desde : r.toma_desde;
  if (!x || !listed(*x))
    return {std::move(c), std::move(files)};
  // Walk up the takes to the nearest stake that stays; bounded, since a file may hold a cycle.
  std::optional<std::uint32_t> kept;
  // If the parent chain ends or loops through removed stakes only, kept stays empty and both
  // positions are cleared.
  for (std::size_t step = 0; step <= r.estacas.size(); ++step) {
    if (!x)
      break;
    if (!listed(*x)) {
      kept = x;
      break;
    }
    const Estaca* parent = r.estaca(*x);
    x = parent != nullptr ? parent->desde : std::nullopt;
  }
  c.desde = kept;
  c.toma_desde = kept;
  return {std::move(c), std::move(files)};
}

// ---------------------------------------------------------------------------------------
// File-level writers

void guardar(const RelojDeGrabacion& r, const std::optional<std::filesystem::path>& base,
             const Owner&) {
  // With no path, nothing is written and nothing is logged.
  const auto path = ruta_del_reloj(base);
  if (!path)
    return;
  // A folder or write failure is only logged; the caller is not told.
  std::error_code ec = platform::dirs::create_private_folders(path->parent_path());
  if (!ec) {
    if (auto w =
            platform::dirs::write_atomically(*path, to_text(r), platform::dirs::FileAccess::Shared);
        !w)
      ec = w.error();
  }
  if (ec) {
    platform::log::warn(kTarget, "nurel-config: clock file not written",
                        {{"path", path->string()}, {"error", ec.message()}});
  }
}

namespace {

// The record a writer starts from. A file that exists but does not read is moved aside with
// a warning first, so that writing over it loses nothing.
RelojDeGrabacion read_for_writing(const std::optional<std::filesystem::path>& base) {
  const auto path = ruta_del_reloj(base);
  if (!path)
    return {};
  std::error_code ec;
  // symlink_status makes a dangling link count as present, so it is read, fails, and is moved
  // aside.
  if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec)))
    return {};
  std::string problem;
  if (auto text = detail::read_bytes(*path)) {
    auto r = from_text(*text);
    if (r)
      return std::move(*r);
    problem = r.error().to_string();
  } else {
    problem = text.error().message();
  }
  auto aside = platform::dirs::move_aside(*path, "ilegible");
  platform::log::warn(kTarget, "nurel-config: clock file moved aside",
                      {{"path", path->string()},
                       {"error", problem},
                       {"aside", aside ? aside->string() : "(" + aside.error().message() + ")"}});
  return {};
}

template <class Change>
void rewrite(const std::optional<std::filesystem::path>& base, const Owner& owner, Change change) {
  const RelojDeGrabacion r = read_for_writing(base);
  // The change gets a single real time, read after the file.
  const double now = reloj_real();
  guardar(change(r, now), base, owner);
}

} // namespace

void empezar_grabacion_en(const std::optional<std::filesystem::path>& base, const Owner& owner,
                          const NurelConfig& config) {
  rewrite(base, owner,
          [&](const RelojDeGrabacion& r, double now) { return arranque(r, config, now); });
}

void terminar_grabacion_en(const std::optional<std::filesystem::path>& base, const Owner& owner) {
  rewrite(base, owner, [](const RelojDeGrabacion& r, double now) { return cierre(r, now); });
}

void clavar_estaca_en(const std::optional<std::filesystem::path>& base, const Owner& owner,
                      std::string archivo) {
  rewrite(base, owner, [&](const RelojDeGrabacion& r, double now) {
    return clavar(r, now, std::move(archivo));
  });
}

void choose_stake_in(const std::optional<std::filesystem::path>& base,
                     std::optional<std::uint32_t> n) {
  // Writes with no owner; a number with no matching stake clears the choice.
  rewrite(base, std::nullopt, [&](const RelojDeGrabacion& r, double) {
    RelojDeGrabacion c = r;
    c.desde = (n && r.estaca(*n) != nullptr) ? n : std::nullopt;
    return c;
  });
}

void delete_stakes_in(const std::optional<std::filesystem::path>& base) {
  // Writes an empty record without reading first, so an unreadable file is overwritten rather than
  // moved aside.
  guardar(RelojDeGrabacion{}, base, std::nullopt);
}

std::vector<std::string> delete_takes_in(const std::optional<std::filesystem::path>& base,
                                         const std::vector<std::uint32_t>& numbers) {
  std::vector<std::string> files;
  rewrite(base, std::nullopt, [&](const RelojDeGrabacion& r, double) {
    auto [c, removed] = quitar_estacas(r, numbers);
    // The removed file names leave through the capture, since rewrite returns nothing.
    files = std::move(removed);
    return c;
  });
  return files;
}

void elegir_estaca(std::optional<std::uint32_t> n) {
  choose_stake_in(std::nullopt, n);
}
void borrar_estacas() {
  delete_stakes_in(std::nullopt);
}
std::vector<std::string> borrar_tomas(const std::vector<std::uint32_t>& numbers) {
  return delete_takes_in(std::nullopt, numbers);
}

} // namespace nurel_config::reloj
