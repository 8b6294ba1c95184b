/*
 * Tests the two text exports of a PhaseMatrix: a long-form CSV with one row per cell, and an ASCII
 * heat map with a header, one row per y step from the top down, an x axis and a ramp legend. Every
 * test starts from one 3×2 sample that holds a NaN cell and a deviation grid. recompute_range must
 * run after the cells are set, because both renderers scale by the stored min and max.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

PhaseMatrix sample() {
  PhaseMatrix m;
  m.x_param = "move_cost";
  m.y_param = "extract_rate";
  m.order_label = "N";
  m.x_steps = 3;
  m.y_steps = 2;
  m.x_min = 0;
  m.x_max = 0.5f;
  m.y_min = 1;
  m.y_max = 3;
  // The NaN cell is printed as "NaN" in the CSV and as a blank cell in the map. It is left out of
  // the range, so the range stays [0, 100].
  m.mean = {{0, 50, 100}, {std::numeric_limits<float>::quiet_NaN(), 44.5f, 5.5f}};
  m.std = {{0, 0.25f, 0}, {0, 1, 0}};
  // Without this call, min and max would keep their defaults and the header range and cell shading
  // would not match the cells.
  m.recompute_range();
  return m;
}

TEST(PhaseExport, CsvLong) {
  // Rows run with y outermost and x innermost. The x value comes from x_min +
  // ix/(x_steps-1)*(x_max-x_min): for ix = 1 that is 0.5/2 = 0.25. The header adds _x and _y to
  // the parameter names and uses the order label for the value column.
  EXPECT_EQ(sample().to_csv_long(), "move_cost_x,extract_rate_y,N,std\n"
                                    "0.000000,1.000000,0.000000,0.000000\n"
                                    "0.250000,1.000000,50.000000,0.250000\n"
                                    "0.500000,1.000000,100.000000,0.000000\n"
                                    "0.000000,3.000000,NaN,0.000000\n"
                                    "0.250000,3.000000,44.500000,1.000000\n"
                                    "0.500000,3.000000,5.500000,0.000000\n");
}

// One replica gives no ensemble line. Each cell takes two characters and the top row is the
// highest y, so "  ==  " is NaN, 44.5 and 5.5 at y = 3.
TEST(PhaseExport, AsciiOneReplica) {
  // 44.5 / 100 * 9 = 4.005 -> '='; 5.5 / 100 * 9 = 0.495 -> ' '; 50 -> 4.5 -> 5 '+'.
  EXPECT_EQ(sample().to_ascii(), "\n"
                                 "  DIAGRAMA DE FASES · orden = N · [0.0000 … 100.0000]\n"
                                 "  y = extract_rate  (arriba = 3.000)\n"
                                 "  x = move_cost  (derecha = 0.500)\n"
                                 "\n"
                                 "    3.000 │  ==  \n"
                                 "    1.000 │  ++@@\n"
                                 "          └──────\n"
                                 "           0.0000.500\n"
                                 "\n"
                                 "  rampa baja→alta: ` .:-=+*#%@`\n"
                                 "\n");
}

// With reps above one, an ensemble line reports the largest deviation, which is 1 in the std grid.
// The axis rule is two characters per x step (16 for 8 steps), with x_max right-aligned at its
// end, even though each row holds only three cells.
TEST(PhaseExport, AsciiEnsembleLineAndAxisSpacing) {
  PhaseMatrix m = sample();
  m.reps = 4;
  m.x_steps = 8; // the axis text spaces out by the grid width, not by the cells held
  const std::string text = m.to_ascii();
  EXPECT_NE(text.find("          └────────────────\n"
                      "           0.000    0.500\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  ensemble: 4 reps/celda · σ máx = 1.0000 (alto = frontera crítica / "
                      "ruido)\n\n"),
            std::string::npos)
      << text;
  // The ensemble line comes after the ramp legend and closes the text.
  EXPECT_EQ(text.substr(text.size() - 3), ")\n\n");
}

// When every cell has the same value, min equals max and every normalised value is 0. Each cell
// then maps to the ramp's blank, so each row is only spaces after the bar.
TEST(PhaseExport, AsciiFlatMatrixIsBlank) {
  PhaseMatrix m = sample();
  m.mean = {{7, 7, 7}, {7, 7, 7}};
  m.recompute_range();
  const std::string text = m.to_ascii();
  EXPECT_NE(text.find("    3.000 │      \n    1.000 │      \n"), std::string::npos) << text;
}

} // namespace
} // namespace velmorin_sim::phase
