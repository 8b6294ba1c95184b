/*
 * Holds the watchdog's per-thread state and its warning text. Each thread has its own Vigia map
 * and first-view flag, so sites timed on different threads never share worst times. register_with
 * alone decides whether a timing warns; registrar and registrar_vista only supply the wording, and
 * the avisar functions print whatever comes back through tavok_hal::aviso. Thresholds come from
 * environment variables read once and cached in function statics.
 */
#include "eventloop/vigia.h"

#include <tavok_hal/aviso.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace tavok_ui::eventloop::vigia {
namespace {

constexpr const char* kNote = "(ver la nota de diseño «trabajo fuera del hilo de UI» de tavok)";

thread_local Vigia VIGIA;
thread_local bool PRIMER_VIEW = true;

std::string fixed_point(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The shared four steps: none below the threshold, the first text on the site's first slow
// call, the new-worst text when a call beats the site's worst.
template <typename First, typename Worst>
std::optional<std::string> register_with(Vigia& v, std::string_view site, double ms,
                                         double threshold, First first, Worst new_worst) {
  // Both tests are negated, so a NaN threshold or a NaN duration also yields no warning.
  if (!(threshold > 0.0) || !(ms >= threshold))
    return std::nullopt;
  // The map's transparent comparator finds the entry by string_view; a site's entry is created
  // only on its first slow call.
  auto it = v.peor.find(site);
  if (it == v.peor.end())
    it = v.peor.emplace(std::string(site), Peor{}).first;
  Peor& p = it->second;
  const std::uint32_t before = p.slow_calls;
  // Every slow call is counted, warned or not. At threshold 100, calls of 120, 110 and 150 ms warn
  // first, then stay silent with count 2, then warn with count 3.
  ++p.slow_calls;
  if (before == 0) {
    p.worst_ms = ms;
    return first();
  }
  // A call equal to the current worst does not warn.
  if (ms <= p.worst_ms)
    return std::nullopt;
  p.worst_ms = ms;
  return new_worst(p.slow_calls);
}

void print(const std::optional<std::string>& text) {
  if (text)
    tavok_hal::aviso::write_line(*text);
}

} // namespace

double read_threshold(const char* value, double by_default) {
  if (value == nullptr || *value == '\0')
    return by_default;
  std::string_view text(value);
  // The standard syntax allows one leading plus sign, which from_chars does not.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
    text.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters and leading blanks both give the default, since from_chars skips no
  // whitespace.
  if (error != std::errc() || end != text.data() + text.size())
    return by_default;
  return v;
}

double umbral_ms() {
  // The function-local static is initialised once, thread-safely, so later changes to the variable
  // go unseen.
  static const double t = read_threshold(std::getenv("TAVOK_UI_SLOW_MS"), 100.0);
  return t;
}

double umbral_view_ms() {
  static const double t = read_threshold(std::getenv("TAVOK_UI_SLOW_VIEW_MS"), 1000.0 / 60.0);
  return t;
}

std::optional<std::string> Vigia::registrar(std::string_view site, double ms, double threshold) {
  return register_with(
      *this, site, ms, threshold,
      [&] {
        return "tavok: update bloqueó el hilo de UI " + fixed_point(ms, 0) + " ms (" +
               std::string(site) + ") — el trabajo pesado va a un worker " + kNote;
      },
      [&](std::uint32_t slow_calls) {
        return "tavok: update bloqueó el hilo de UI " + fixed_point(ms, 0) + " ms (" +
               std::string(site) + ") — peor de " + std::to_string(slow_calls) +
               " veces en este sitio";
      });
}

std::optional<std::string> Vigia::registrar_vista(std::string_view site, double ms,
                                                  double threshold) {
  // The denominator is clamped to avoid dividing by zero. For example, 25 ms gives a ceiling of 40
  // fps.
  const double fps = 1000.0 / std::max(ms, 1e-9);
  return register_with(
      *this, site, ms, threshold,
      [&] {
        return "tavok: " + std::string(site) + " tardó " + fixed_point(ms, 1) +
               " ms y corre en CADA cuadro — si la ventana repinta en continuo, eso es un "
               "techo de " +
               fixed_point(fps, 0) +
               " fps; el trabajo pesado se precomputa en `update` o va a un worker " + kNote;
      },
      [&](std::uint32_t slow_calls) {
        return "tavok: " + std::string(site) + " tardó " + fixed_point(ms, 1) + " ms (techo " +
               fixed_point(fps, 0) + " fps) — peor de " + std::to_string(slow_calls) + " cuadros";
      });
}

std::string_view nombre_corto(std::string_view file_path) {
  constexpr std::string_view kFolder = "tavok-ui/";
  // rfind takes the last occurrence: "/x/tavok-ui/src/a.cpp" gives "src/a.cpp".
  const auto pos = file_path.rfind(kFolder);
  return pos == std::string_view::npos ? file_path : file_path.substr(pos + kFolder.size());
}

void avisar(std::string_view site, double ms, double threshold) {
  print(VIGIA.registrar(site, ms, threshold));
}

void avisar_vista(std::string_view site, double ms, double threshold) {
  print(VIGIA.registrar_vista(site, ms, threshold));
}

void avisar_vista_primera(std::string_view site, double ms) {
  // This prints unconditionally and registers nothing, so the first slow view never becomes that
  // site's worst time.
  tavok_hal::aviso::escribir("tavok: el primer ", site, " tardó ", fixed_point(ms, 1),
                             " ms — incluye cachés frías (fuentes), así que todavía no dice "
                             "nada sobre el régimen. Si se repite, se avisa de nuevo");
}

void warn_init(double ms) {
  tavok_hal::aviso::escribir("tavok: init tardó ", fixed_point(ms, 0),
                             " ms antes del primer cuadro — corre DENTRO de `resumed`, con la "
                             "ventana ya creada, así que eso es la ventana congelada ",
                             kNote);
}

void warn_update(const std::source_location& where, double ms, double threshold) {
  // The site is "path:line", so each call site keeps its own worst time.
  const std::string site =
      std::string(nombre_corto(where.file_name())) + ":" + std::to_string(where.line());
  avisar(site, ms, threshold);
}

void warn_view(double ms, double threshold) {
  // The flag flips on the first call per thread, and warn_view runs only for slow views.
  const bool first = std::exchange(PRIMER_VIEW, false);
  if (first) {
    avisar_vista_primera("view()", ms);
  } else {
    avisar_vista("view()", ms, threshold);
  }
}

double milliseconds_of(std::chrono::steady_clock::duration d) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
  // Whole seconds and the nanosecond remainder are converted separately to keep precision for long
  // durations. For example, 1.5 s gives (1 + 0.5) × 1000 = 1500 ms.
  return (static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9) * 1000.0;
}

} // namespace tavok_ui::eventloop::vigia
