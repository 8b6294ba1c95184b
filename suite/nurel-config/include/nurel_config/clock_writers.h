#pragma once
// Writers of the recording clock: start, stop, stake, choose and remove stakes. The pure
// operations compute a new record; the file-level writers read the file anew (without the
// cache), apply one and write it back. No operation reports an error.

#include "nurel_config/reloj.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nurel_config {
struct NurelConfig;
}

namespace nurel_config::reloj {

// Accepted and passed on; it changes nothing on the written folders or file.
using Owner = std::optional<std::string>;

// "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M" or "%Y-%m-%d" (midnight) as local time, in whole
// seconds since the epoch. A time repeated when clocks go back gives the earlier instant;
// a time skipped when they go forward gives none.
[[nodiscard]] std::optional<double> leer_hora_falsa(std::string_view text);

[[nodiscard]] RelojDeGrabacion cierre(const RelojDeGrabacion& r, double now);
[[nodiscard]] RelojDeGrabacion clavar(const RelojDeGrabacion& r, double now, std::string archivo);
[[nodiscard]] RelojDeGrabacion arranque(const RelojDeGrabacion& r, const NurelConfig& config,
                                        double now);
// The new record and the files of the removed takes, in stake order.
[[nodiscard]] std::pair<RelojDeGrabacion, std::vector<std::string>>
quitar_estacas(const RelojDeGrabacion& r, const std::vector<std::uint32_t>& numbers);

// Writes the record to the clock file at `base` (the default location when none), creating
// its folder, through a unique temporary file and a rename; failures are ignored.
void guardar(const RelojDeGrabacion& r, const std::optional<std::filesystem::path>& base,
             const Owner& owner);

void empezar_grabacion_en(const std::optional<std::filesystem::path>& base, const Owner& owner,
                          const NurelConfig& config);
void terminar_grabacion_en(const std::optional<std::filesystem::path>& base, const Owner& owner);
void clavar_estaca_en(const std::optional<std::filesystem::path>& base, const Owner& owner,
                      std::string archivo);
// At the default location.
void elegir_estaca(std::optional<std::uint32_t> n);
void borrar_estacas();
[[nodiscard]] std::vector<std::string> borrar_tomas(const std::vector<std::uint32_t>& numbers);
// The same at a given base folder.
void choose_stake_in(const std::optional<std::filesystem::path>& base,
                     std::optional<std::uint32_t> n);
void delete_stakes_in(const std::optional<std::filesystem::path>& base);
[[nodiscard]] std::vector<std::string>
delete_takes_in(const std::optional<std::filesystem::path>& base,
                const std::vector<std::uint32_t>& numbers);

} // namespace nurel_config::reloj
