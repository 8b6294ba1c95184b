#pragma once
// The recording clock: while a recording runs, the gradient time starts from a chosen
// point and advances at a chosen speed, and the wall clock starts from a requested time.
// Its state lives in "reloj-de-grabacion.json", shared by every program of the user.
//
// Times are seconds since 1970-01-01 00:00:00 UTC as doubles; "now" is the system clock
// with its fraction, or 0.0 when the clock lies before the epoch.

#include <platform/json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nurel_config {
struct NurelConfig;
}

namespace nurel_config::reloj {

// A marked end point of a take.
struct Estaca {
  std::uint32_t n = 0;                // unique by construction
  double hora = 0.0;                  // clock time at the stake
  double gradiente = 0.0;             // gradient time at the stake
  std::optional<std::uint32_t> desde; // the stake the take ending here started from
  double creada = 0.0;                // real time at which it was made
  std::string archivo;                // the take's file; empty for an origin stake

  friend bool operator==(const Estaca&, const Estaca&) = default;
};

struct RelojDeGrabacion {
  bool grabando = false;
  double real_inicio = 0.0;                // real time at which the running recording started
  double hora_inicio = 0.0;                // clock time shown at that start
  double gradiente_inicio = 0.0;           // gradient time at that start
  double velocidad = 0.0;                  // gradient seconds per real second while recording
  std::uint32_t arco = 0;                  // gradient arc while recording; 0: the configured arc
  std::string hora_pedida;                 // the fake time text the recording started with
  double hora_fin = 0.0;                   // clock time at the last stop
  double gradiente_fin = 0.0;              // gradient time at the last stop
  std::vector<Estaca> estacas;             // in the order they were made
  std::optional<std::uint32_t> desde;      // stake chosen to start the next recording from
  std::optional<std::uint32_t> toma_desde; // stake the current take continues from

  [[nodiscard]] const Estaca* estaca(std::uint32_t n) const;
  [[nodiscard]] std::optional<std::uint32_t> partida() const;
  [[nodiscard]] std::uint32_t proxima() const;

  friend bool operator==(const RelojDeGrabacion&, const RelojDeGrabacion&) = default;
};

// The file's text: keys in declaration order, pretty, no final line break.
[[nodiscard]] std::string to_text(const RelojDeGrabacion& r);
// Object or array form; unknown keys skipped; a repeated key, a wrong type, a missing
// required stake field, non-UTF-8 text or trailing characters fail.
[[nodiscard]] platform::json::Result<RelojDeGrabacion> from_text(std::string_view text);

// With a base folder b: b/.local/state/nurel/reloj-de-grabacion.json; without one, the
// per-user state folder of "nurel". None when there is no such folder.
[[nodiscard]] std::optional<std::filesystem::path>
ruta_del_reloj(const std::optional<std::filesystem::path>& base);
// The record at that location now; the default record when it cannot be read. Only a regular
// file of bounded size is read, without ever waiting on the open; a file that is there but
// does not read or parse is told once on standard error.
[[nodiscard]] RelojDeGrabacion
reloj_de_grabacion_en(const std::optional<std::filesystem::path>& base);
// The record of the default location through the process-wide half-second cache.
[[nodiscard]] RelojDeGrabacion reloj_de_grabacion();

// A record kept for half a second. The lock is never held across a read: while one caller
// reads, the others use the record kept before, or on a cold cache wait for that caller's
// result, so concurrent callers on a cold cache read the file once.
class ClockCache {
public:
  using Clock = std::chrono::steady_clock;
  [[nodiscard]] RelojDeGrabacion get(Clock::time_point moment,
                                     const std::function<RelojDeGrabacion()>& read);

private:
  std::mutex m_mutex;
  std::condition_variable m_read_done;
  bool m_reading = false; // a caller is reading outside the lock
  std::optional<std::pair<Clock::time_point, RelojDeGrabacion>> m_entry;
};

// Seconds since the epoch of a system-clock instant; 0.0 before the epoch.
[[nodiscard]] double to_seconds(std::chrono::system_clock::time_point t);

// min(percent, 1000) / 100.
[[nodiscard]] double speed_factor(std::uint32_t percent);
[[nodiscard]] double velocidad_del_escritorio(const NurelConfig& config);
// Gradient time at real time t: the recording's line while one runs, else t times the
// desktop speed factor.
[[nodiscard]] double gradiente_en(const RelojDeGrabacion& r, const NurelConfig& config, double t);
[[nodiscard]] double tiempo_del_gradiente(const NurelConfig& config);
// The recording's arc while one runs with a non-zero arc, else "accent_gradient_span".
[[nodiscard]] std::uint32_t gradient_arc_for(const RelojDeGrabacion& r,
                                                    const NurelConfig& config);
[[nodiscard]] std::uint32_t arco_del_gradiente(const NurelConfig& config);
[[nodiscard]] double reloj_real();
[[nodiscard]] double clock_time_at(const RelojDeGrabacion& r, double now);
[[nodiscard]] double reloj_ahora();

} // namespace nurel_config::reloj
