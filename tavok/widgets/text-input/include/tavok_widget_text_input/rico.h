#pragma once
// Pieces an area painter can use: the caret's blink rule, a smoothed caret chase, and a
// diagnostic log of measured widths that will not settle.

#include <cstdint>
#include <filesystem>
#include <utility>

namespace tavok_widget_text_input::rico {

struct CaretEstilo {
  std::uint64_t espera_ms = 500;  // visible this long after the last activity
  std::uint64_t periodo_ms = 530; // each visible or hidden phase afterwards
  float tau_lejos = 90;           // chase time constant (ms) for moves of `escala` px or more
  float escala = 120;             // distance at which tau_lejos applies
  float tau_cerca = 30;           // chase time constant (ms) for moves of 0 px
  bool parpadeo = true;
  bool persecucion = true;

  [[nodiscard]] bool visible_en(std::uint64_t now_ms, std::uint64_t last_activity_ms) const;
};

struct Step {
  double x = 0, y = 0;
  bool continues = false; // the chase continues
};

[[nodiscard]] Step perseguir(double target_x, double target_y, double x, double y, bool in_progress,
                             float dt_ms, const CaretEstilo& style, bool jump);

// Appends "#n ancho p -> q" to the jitter log when the width moved by 1 px or more; at most
// 200 lines per process.
void avisar_ancho_inestable(float previous, float current);
// The same into a given file (the log's path is fixed otherwise).
void warn_unstable_width_at(const std::filesystem::path& path, float previous, float current);

} // namespace tavok_widget_text_input::rico
