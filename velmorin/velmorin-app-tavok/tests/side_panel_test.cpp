// The side panel as a user meets it: the labels of the rename button and of the world tab's
// sliders inside their boxes.
#include <gtest/gtest.h>

#include "fixture.h"
#include "solvu_localize/localize.h"
#include "tavok_text/draw.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::Rect;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::make_concept;
using testing::small_model;

constexpr std::array<std::pair<float, float>, 3> kWindows = {
    std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}, std::pair{480.0f, 360.0f}};

std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
         " x " + std::to_string(r.h) + ")";
}

// The rename button of a concept named by one long word: painted, its label stays inside it.
TEST(ConceptsTab, ARenameButtonsLongWordStaysInsideTheButton) {
  const std::string word = "Supercalifragilisticoespialidosoextraordinarioyaunmas";
  velmorin_core::Conceptos pack;
  pack.items = {make_concept(word, 10, 10, 4)};
  auto m = small_model(pack);
  m = feed(std::move(m), {Msg::SelectTab{PanelTab::Conceptos}, Msg::SelectConcept{0}});
  for (const auto& [w, h] : kWindows) {
    // Tall enough to show the whole editor.
    const float height = 2400;
    LaidOut l(Velmorin::view(m), w, height);
    ASSERT_TRUE(l.ok);
    const auto button = l.with_label("\xe2\x80\xa2 " + word + "  (\xe2\x9c\x8e renombrar)");
    ASSERT_TRUE(button);
    const Rect box = l.rect(*button);
    // The panel's column and what lies beyond the window's edge.
    const auto ink = l.text_ink(*button, l.node(*button).subtree_end, w - kSidePanelWidth, 0,
                                static_cast<std::uint32_t>(kSidePanelWidth) + 40,
                                static_cast<std::uint32_t>(height));
    const auto [outside, inside] = ink.outside_inside(box);
    EXPECT_EQ(outside, 0u) << w << " wide: button " << show(box);
    EXPECT_GT(inside, 200u) << w << " wide";
  }
}

// The world tab's parameter sliders, in order, with their labels as given; each label reads
// whole in its box at every window size and in every language.
TEST(WorldTab, SliderLabelsReadWholeInTheirBoxes) {
  const std::vector<std::string> given = {
      "climb",   "move",     "diffuse",  "entropy", "season T", "season A", "extraer",
      "trueque", "regrowth", "carga",    "metabol", "replica",  "abundan",  "velocid",
      "sync",    "cicatriz", "herencia", "",        "absorbe",  "desespe",  "edad max"};
  const std::string previous = solvu_localize::current_locale();
  for (const char* lang : {"es-PE", "qu-PE", "en-US"}) {
    ASSERT_TRUE(solvu_localize::set_locale(lang));
    auto expected = given;
    expected[17] = solvu_localize::t("velmorin-damage");
    const auto m = small_model();
    for (const auto& [w, h] : kWindows) {
      // Tall enough to lay out the whole tab.
      LaidOut l(Velmorin::view(m), w, 2400);
      ASSERT_TRUE(l.ok);
      std::vector<std::string> labels;
      for (std::size_t i = 0; i < l.m.nodes.size(); ++i) {
        const auto& n = l.node(i);
        if (!n.semantics || n.semantics->role != tavok_compositor::role::kSlider)
          continue;
        // The row's first text is its label.
        const auto text = l.find([](const auto& k) { return k.text.has_value(); }, i);
        ASSERT_TRUE(text);
        const std::string& label = l.node(*text).text->text;
        labels.push_back(label);
        const Rect box = l.rect(*text);
        EXPECT_LE(tavok_text::text_width(label, l.node(*text).text->size), box.w)
            << lang << " " << w << "x" << h << ": \"" << label << "\"";
        const auto drawn = l.text_box(*text);
        ASSERT_TRUE(drawn) << label;
        EXPECT_LE(drawn->x + drawn->w, box.x + box.w + 1) << lang << ": \"" << label << "\"";
      }
      // The group of 21 after "objetivo N", the stability target.
      ASSERT_GE(labels.size(), 22u) << lang;
      EXPECT_EQ(labels[0], "objetivo N");
      EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.begin() + 22), expected)
          << lang << " " << w << "x" << h;
    }
  }
  ASSERT_TRUE(solvu_localize::set_locale(previous));
}

} // namespace
} // namespace velmorin_app_tavok
