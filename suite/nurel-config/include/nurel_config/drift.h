#pragma once
// Theme drift and accent-gradient rotation as plain numbers from a record and the clock.
//
// Drift step: 0..719 in the hour cycle; 100000 + twice the gradient turn in gradient mode;
// none while drift is off or the machine is not on mains power.

#include "nurel_config/reloj.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace nurel_config {

struct NurelConfig;

inline constexpr std::uint32_t kGradientBaseStep = 100000;

// What one drift computation reads from the machine; the `_ahora` forms gather it live.
struct Instant {
  std::chrono::system_clock::time_point now;
  bool en_corriente = true;
  reloj::RelojDeGrabacion reloj; // the recording clock as the cache gives it
};

// Position 0..719 in a cycle of max(hours, 1) hours starting at every multiple after the epoch.
[[nodiscard]] std::uint32_t paso_de_deriva(std::uint64_t seconds, std::uint32_t hours);

[[nodiscard]] std::optional<std::uint32_t> drift_step_at(const NurelConfig& config,
                                                             const Instant& at);
[[nodiscard]] std::optional<std::uint32_t> paso_de_deriva_ahora(const NurelConfig& config);
// True when a step exists, one was seen before (process-wide) and it differs from the new one.
[[nodiscard]] bool deriva_paso_nuevo(const NurelConfig& config);

// The unrounded wave: three sines of gradient time t, in degrees.
[[nodiscard]] double gradient_wave(double t);
// The wave rounded to half a degree (single precision, halves away from zero).
[[nodiscard]] float giro_del_gradiente(double t);
[[nodiscard]] float giro_del_gradiente_con(const NurelConfig& config);
[[nodiscard]] float giro_continuo_con(const NurelConfig& config);
[[nodiscard]] float giro_del_gradiente_ahora();

} // namespace nurel_config
