#include "switches.h"
#include <tavok_ui/geometria.h>
#include <tavok_ui/notice.h>
#include <tavok_ui/selection.h>
#include <tavok_ui/timing.h>

#include "capture.h"

#include <gtest/gtest.h>

#include <regex>

namespace tavok_ui {
namespace {

using Rect = std::array<float, 4>;

// Publishes a frame of nodes given as (key, rect) pairs.
void publish_frame(
    const std::vector<std::pair<std::optional<std::uint64_t>, std::optional<Rect>>>& n) {
  geometria::publish_nodes(
      n.size(), [&](std::size_t i) { return n[i].first; },
      [&](std::size_t i) { return n[i].second; });
}

// One process-wide sequence: nothing published until a keyed node appears; afterwards every
// frame publishes, so a key that goes away stops being findable.
TEST(Geometria, PublishesOnceKeyedThenEveryFrame) {
  const std::uint64_t before = geometria::frames_published();
  if (before == 0) { // a process where nothing was published yet
    publish_frame({{std::nullopt, Rect{0, 0, 10, 10}}});
    publish_frame({});
    EXPECT_EQ(geometria::geometria(), nullptr);
    EXPECT_EQ(geometria::frames_published(), 0u);
  }

  publish_frame({{std::nullopt, Rect{0, 0, 1, 1}},
                 {7, Rect{1, 2, 3, 4}},
                 {8, std::nullopt}, // keyed but not laid out
                 {7, Rect{5, 6, 7, 8}}});
  auto first = geometria::geometria();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->cuadro, before + 1);
  ASSERT_EQ(first->medidos.size(), 2u);
  EXPECT_EQ(first->medidos[0].index, 1u);
  EXPECT_EQ(first->medidos[1].index, 3u);
  EXPECT_EQ(first->rect(7), (Rect{1, 2, 3, 4})); // the first node with the key
  EXPECT_EQ(first->rect(8), std::nullopt);

  publish_frame({{std::nullopt, Rect{0, 0, 1, 1}}});
  auto second = geometria::geometria();
  EXPECT_EQ(second->cuadro, before + 2);
  EXPECT_TRUE(second->medidos.empty());
  EXPECT_EQ(second->rect(7), std::nullopt);
  // A reader's set never changes under it.
  EXPECT_EQ(first->rect(7), (Rect{1, 2, 3, 4}));
}

TEST(Presence, SelectionTextIsNoneWhenEmpty) {
  EXPECT_EQ(texto_seleccionado(), std::nullopt);
  publicar_seleccion("hola");
  EXPECT_EQ(texto_seleccionado(), "hola");
  publicar_seleccion("");
  EXPECT_EQ(texto_seleccionado(), std::nullopt);
  publicar_seleccion(std::nullopt);
  EXPECT_EQ(texto_seleccionado(), std::nullopt);
}

TEST(Presence, TimingMarksOnlyWithTheVariableAndFirstPresentOnce) {
  unsetenv("TAVOK_TIMING");
  {
    fakes::OutputCapture output;
    timing_hito("run:entrada");
    timing_primer_present(); // the first call, silent: it does not come back
    EXPECT_EQ(output.text(), "");
  }
  setenv("TAVOK_TIMING", "", 1);
  fakes::OutputCapture output;
  timing_hito("resumed:entrada");
  timing_primer_present();
  aviso_error("tavok-ui · algo");
  unsetenv("TAVOK_TIMING");
  const std::string text = output.text();
  EXPECT_TRUE(std::regex_match(
      text, std::regex("\\[tavok-timing\\] resumed:entrada epoch_ms=[1-9][0-9]{12}\n"
                       "tavok-ui · algo\n")))
      << text;
}

TEST(Presence, SwitchesAreOffOnlyForThreeExactWords) {
  struct Case {
    const char* value;
    bool on;
  };
  const Case cases[] = {{nullptr, true}, {"", true},   {"0", false}, {"no", false}, {"off", false},
                        {"OFF", true},   {" 0", true}, {"No", true}, {"1", true},   {"si", true}};
  for (const auto& c : cases)
    EXPECT_EQ(switch_on(c.value), c.on) << (c.value ? c.value : "(unset)");
}

} // namespace
} // namespace tavok_ui
