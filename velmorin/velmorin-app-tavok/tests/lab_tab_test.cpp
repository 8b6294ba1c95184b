/*
 * Builds the lab tab's view rows from a model and checks which texts appear as the lab history,
 * the phase sweep and the stability switch change. tab_texts calls append_lab_tab with a width of
 * 120 and a button style taken from the theme, then walks every row with collect to gather its
 * texts. Each test edits fields of small_model between calls. The rows are rebuilt from scratch on
 * every call, so nothing carries over except what is in the model.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/vector/dump.h"
#include "solvu_localize/localize.h"
#include "tavok_text/typesetter.h"
#include "velmorin_app_tavok/lab_tab.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::ViewNode;
using testing::small_model;

// Walks the tree depth first: a node's own text comes before its children's, so the list follows
// tree order. Nodes without text add nothing, but their children are still visited.
void collect(const ViewNode& node, std::vector<std::string>& out) {
  if (node.text)
    out.push_back(node.text->text);
  for (const auto& child : node.children)
    collect(child, out);
}

// Every text of the tab, in tree order.
std::vector<std::string> tab_texts(const Model& model) {
  // append_lab_tab only appends, so the rows start empty and hold just this tab.
  std::vector<tavok_compositor::View<Msg>> rows;
  const auto& theme = model.theme;
  append_lab_tab(rows, model, 120, theme,
                 {theme.bg_button, theme.bg_button_hover, theme.fg_text, 5}, {});
  // Each row's whole node tree is visited, not just the row's top node.
  std::vector<std::string> out;
  for (const auto& row : rows)
    collect(row.node(), out);
  return out;
}

// Matches a whole text exactly; a text that only contains the string does not count.
bool has(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// rfind from position 0 can only match at the start, so this is a starts-with test.
bool has_prefix(const std::vector<std::string>& texts, std::string_view prefix) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// The series headings are checked by prefix, so no heading starting that way may appear while the
// history is empty.
TEST(LabTab, AnEmptyHistoryShowsOnlyTheRunHints) {
  const auto texts = tab_texts(small_model());
  EXPECT_TRUE(has(texts, "[ HOMEOSTASIS ]"));
  EXPECT_TRUE(has(texts, "\xe2\x97\x8b  Lazo: OFF (manual)"));
  EXPECT_TRUE(has(texts, "\xe2\x96\xb6  Correr barrido  (100 corridas)"));
  EXPECT_TRUE(has(texts, "\xe2\x97\x8b  Banda \xcf\x83: OFF"));
  // The localized second run hint must be the very last text in tree order, not merely present
  // somewhere.
  EXPECT_EQ(texts.back(), solvu_localize::t("velmorin-run-hint-2"));
  EXPECT_FALSE(has_prefix(texts, "[ POBLACI"));
}

TEST(LabTab, OneSampleShowsEverySeriesGroup) {
  auto m = small_model();
  // A single sample with default psi metrics is enough to show every group heading and its value
  // labels. The "120" is the small model's agent count.
  m.lab.sample(m.sim.world, {}, velmorin_core::WorldStats::from_world(m.sim.world));
  const auto texts = tab_texts(m);
  for (const char* h : {"[ POBLACI\xc3\x93N N(t) ]", "[ POLARIZACI\xc3\x93N Esteban-Ray ]",
                        "[ SEGREGACI\xc3\x93N Moran's I ]", "[ TRIBUS \xcf\x88 (k-means) ]",
                        "[ TOPOLOG\xc3\x8d"
                        "A \xcf\x88 (Betti) ]",
                        "tribu 2", "\xce\xb2\xe2\x82\x81 anillos", "+0.00", "0.000", "120"})
    EXPECT_TRUE(has(texts, h)) << h;
}

TEST(LabTab, SweepProgressAndResults) {
  auto m = small_model();
  // A sweep 30 of 100 runs in: the count is shown and the run button's label is gone.
  m.phase.progress = std::pair<std::size_t, std::size_t>{30, 100};
  auto texts = tab_texts(m);
  EXPECT_TRUE(has(texts, "computando\xe2\x80\xa6  30/100"));
  EXPECT_FALSE(has_prefix(texts, "\xe2\x96\xb6  Correr"));

  // A 1 × 1 result: the rerun button and nothing of a heat map.
  m.phase.progress.reset();
  // A 1 × 1 matrix with no mean data gives a rerun button but no baseline freeze.
  velmorin_sim::phase::PhaseMatrix tiny;
  tiny.x_steps = tiny.y_steps = 1;
  m.phase.current = tiny;
  texts = tab_texts(m);
  EXPECT_TRUE(has(texts, "\xe2\x86\xbb  Recomputar  (100 corridas)"));
  EXPECT_FALSE(has(texts, "congelar baseline (A/B)"));

  // A real result with one replica: no view button, the mean's range below the map.
  velmorin_sim::phase::PhaseMatrix r;
  r.x_steps = r.y_steps = 2;
  r.mean = r.std = {{0, 1}, {2, 3}};
  r.x_param = "contagion_rate";
  r.y_param = "homophily_threshold";
  r.order_label = "polar[ORDEN]";
  r.x_max = 0.5f;
  r.y_max = 2.0f;
  // The range comes from the mean values 0..3, so the label below the map shows 0.000 and 3.000.
  // The axis maxima are also printed to three decimals.
  r.recompute_range();
  m.phase.current = r;
  m.phase.view = phasediag::PhaseView::Sigma; // left over from more replicas: drawn as the mean
  texts = tab_texts(m);
  EXPECT_FALSE(has_prefix(texts, "capa:"));
  EXPECT_TRUE(has(texts, "congelar baseline (A/B)"));
  EXPECT_TRUE(has(texts, "\xe2\x86\x91 homophily_threshold  (m\xc3\xa1x 2.000)"));
  EXPECT_TRUE(has(texts, "\xe2\x86\x92 contagion_rate  (m\xc3\xa1x 0.500)"));
  EXPECT_TRUE(has(texts, "polar[ORDEN]"));
  EXPECT_TRUE(has(texts, "0.000 \xe2\x80\xa6 3.000"));

  // A baseline on other axes: the note, and no difference view.
  m.phase.baseline = r;
  // This copy differs from current only in x_param, which is enough to make it incomparable.
  m.phase.baseline->x_param = "move_cost";
  texts = tab_texts(m);
  EXPECT_TRUE(has(texts, "limpiar baseline"));
  EXPECT_TRUE(has(texts, solvu_localize::t("velmorin-baseline-note")));

  // A failed sweep says why.
  m.phase.error = "x_steps e y_steps deben ser \xe2\x89\xa5 2 (recib\xc3\xad 1\xc3\x97"
                  "1)";
  // The error is shown as a text of its own, starting with a prefix before the message.
  texts = tab_texts(m);
  EXPECT_TRUE(has_prefix(texts, "\xe2\x9a\xa0 x_steps e y_steps"));
}

TEST(LabTab, PopulationScaleFollowsTheTargetOnlyWithTheLoop) {
  auto m = small_model();
  m.lab.sample(m.sim.world, {}, velmorin_core::WorldStats::from_world(m.sim.world));
  m.lab.sample(m.sim.world, {}, velmorin_core::WorldStats::from_world(m.sim.world));
  const auto dump = [](const Model& model) {
    // The painter is called directly on a 104 × 46 rectangle with a fresh typesetter, outside any
    // layout. Each non-empty line of the dump is one drawn item.
    const auto box = n_sparkline_view(model, model.theme);
    platform::vector::Scene scene;
    tavok_text::Typesetter ts;
    (*box.node().painter)(scene, ts, {0, 0, 104, 46});
    return platform::vector::dump(scene);
  };
  // 120 agents on a scale of 132: no reference line, the line at 120/132 of the height.
  auto off = dump(m);
  EXPECT_EQ(std::count(off.begin(), off.end(), '\n'), 2);
  // Setting target_n alone changes nothing. Only after the stability switch is fed does the dump
  // gain a third line, the reference line.
  m.target_n = 1000;
  m = testing::feed(std::move(m), {Msg::ToggleStability{}});
  auto on = dump(m);
  EXPECT_EQ(std::count(on.begin(), on.end(), '\n'), 3);
}

} // namespace
} // namespace velmorin_app_tavok
