#include "nurel_config/drift.h"

#include "nurel_config/accent.h"
#include "nurel_config/power.h"
#include "nurel_config/record.h"

#include <atomic>
#include <cmath>

namespace nurel_config {

namespace {

struct Term {
  double period;    // seconds of gradient time (a prime)
  double amplitude; // degrees
  double phase;     // radians
};
constexpr Term kTerms[3] = {{1091.0, 17.865819812991607, 0.0},
                            {1699.0, 10.918000996828203, 2.0},
                            {2609.0, 6.9478188161634025, 4.0}};
constexpr double kTau = 6.283185307179586;

float round_turn(double s) {
  const float f = static_cast<float>(s);
  const float doubled = f * 2.0f;
  return std::round(doubled) * 0.5f;
}

std::optional<std::uint32_t> hour_step(const NurelConfig& config,
                                       std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  if (since < std::chrono::system_clock::duration::zero())
    return std::nullopt;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return paso_de_deriva(static_cast<std::uint64_t>(secs), config.theme_drift_hours);
}

std::uint32_t gradient_step(float turn) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(kGradientBaseStep) +
                                    static_cast<std::int64_t>(turn * 2.0f));
}

} // namespace

std::uint32_t paso_de_deriva(std::uint64_t seconds, std::uint32_t hours) {
  const std::uint64_t h = static_cast<std::uint64_t>(std::max<std::uint32_t>(hours, 1)) * 3600;
  return static_cast<std::uint32_t>((seconds % h) * 720 / h);
}

std::optional<std::uint32_t> drift_step_at(const NurelConfig& config, const Instant& at) {
  if (!config.theme_drift)
    return std::nullopt;
  if (!at.en_corriente)
    return std::nullopt;
  if (sigue_al_gradiente(config)) {
    const double t = reloj::gradiente_en(at.reloj, config, reloj::to_seconds(at.now));
    return gradient_step(giro_del_gradiente(t));
  }
  return hour_step(config, at.now);
}

std::optional<std::uint32_t> paso_de_deriva_ahora(const NurelConfig& config) {
  // The power check comes first, and the recording clock is read only in gradient mode.
  if (!config.theme_drift)
    return std::nullopt;
  if (!en_corriente())
    return std::nullopt;
  if (sigue_al_gradiente(config))
    return gradient_step(giro_del_gradiente_con(config));
  return hour_step(config, std::chrono::system_clock::now());
}

bool deriva_paso_nuevo(const NurelConfig& config) {
  static std::atomic<std::int32_t> last_seen{-1};
  const auto step = paso_de_deriva_ahora(config);
  if (!step)
    return false;
  const std::int32_t previous =
      last_seen.exchange(static_cast<std::int32_t>(*step), std::memory_order_seq_cst);
  return previous != -1 && previous != static_cast<std::int32_t>(*step);
}

double gradient_wave(double t) {
  // A recording's speed can carry the gradient time past the largest double; the wave of an
  // infinite (or NaN) time is not a number, and every turn and step made from it would be
  // undefined. Such a time is read as 0.
  if (!std::isfinite(t))
    t = 0.0;
  double s[3];
  for (int i = 0; i < 3; ++i) {
    const double q = t / kTerms[i].period;
    const double u = (q - std::trunc(q)) * kTau + kTerms[i].phase;
    s[i] = std::sin(u);
  }
  // In this order; the library is built without fused multiply-adds, so every build agrees.
  return ((s[0] * kTerms[0].amplitude + 0.0) + s[1] * kTerms[1].amplitude) +
         s[2] * kTerms[2].amplitude;
}

float giro_del_gradiente(double t) {
  return round_turn(gradient_wave(t));
}

float giro_del_gradiente_con(const NurelConfig& config) {
  return giro_del_gradiente(reloj::tiempo_del_gradiente(config));
}

float giro_continuo_con(const NurelConfig& config) {
  return static_cast<float>(gradient_wave(reloj::tiempo_del_gradiente(config)));
}

float giro_del_gradiente_ahora() {
  return giro_del_gradiente_con(NurelConfig::load());
}

} // namespace nurel_config
