// The side panel as a user meets it: the name field that renaming brings into view, the
// labels of the rename button and of the world tab's sliders inside their boxes.
#include <gtest/gtest.h>

#include "fixture.h"
#include "solvu_localize/localize.h"
#include "tavok_text/draw.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"
#include "window_rects.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::Rect;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::kWindows;
using testing::make_concept;
using testing::show;
using testing::small_model;
using testing::within;

// The panel: the node whose wheel handler scrolls it.
std::optional<std::size_t> panel_node(const LaidOut& l) {
  return l.find([](const tavok_compositor::MountedNode& n) {
    const auto& scroll = n.rare_or_default().on_scroll;
    if (!scroll)
      return false;
    const auto msg = tavok_compositor::take_msg<Msg>((*scroll)(0, 1));
    return msg && std::holds_alternative<Msg::ScrollPanel>(msg->v);
  });
}

std::optional<std::size_t> name_field(const LaidOut& l) {
  return l.find([](const tavok_compositor::MountedNode& n) {
    return n.semantics && n.semantics->role == tavok_compositor::role::kTextInput;
  });
}

// Twelve concepts, the last selected, its editor long with a behaviour hack.
Model many_concepts() {
  velmorin_core::Conceptos pack;
  for (int i = 0; i < 12; ++i)
    pack.items.push_back(make_concept("concepto-" + std::to_string(i), 5.0f + i, 8, 3));
  pack.items.back().hack =
      velmorin_core::BehaviorHack{velmorin_core::trigger::EnergiaBajo{10}, 2, 40};
  auto m = small_model(pack);
  m.selected = 11;
  return m;
}

const std::string kRenameLabel = "\xe2\x80\xa2 concepto-11  (\xe2\x9c\x8e renombrar)";

// Renaming started from the edit menu, or by the name button, shows the whole name field
// inside the panel whichever part of the panel was on show: below the fold, above it (the
// panel scrolled to its end), on another tab, at every window size. A field that replaces a
// button in view stays where the button was.
TEST(SidePanel, RenamingScrollsTheNameFieldIntoView) {
  const Msg from_menu = Msg::MenuCommand{"concepto.rename"};
  struct Case {
    const char* what;
    PanelTab tab;
    float scroll_steps;
    bool in_view; // the name button in view, in the panel's middle, before renaming
    Msg start;
    float widest; // the case exists in windows up to this width
  };
  const Case cases[] = {
      {"below the fold", PanelTab::Conceptos, 0, false, from_menu, 1120},
      // At the start size the editor below the button is shorter than the panel.
      {"above the fold", PanelTab::Conceptos, 200, false, from_menu, 800},
      {"from the world tab", PanelTab::Mundo, 10, false, from_menu, 1120},
      {"by its button, in view", PanelTab::Conceptos, 0, true, Msg::StartRename{}, 1120},
  };
  for (const auto& [w, h] : kWindows)
    for (const auto& c : cases) {
      if (w > c.widest)
        continue;
      const std::string what =
          std::string(c.what) + " at " + std::to_string(int(w)) + "x" + std::to_string(int(h));
      auto m = feed(many_concepts(), {Msg::WindowResized{w, h}, Msg::SelectTab{c.tab},
                                      Msg::ScrollPanel{c.scroll_steps}});
      if (c.tab == PanelTab::Conceptos) {
        LaidOut before(Velmorin::view(m), w, h);
        const auto panel = panel_node(before);
        const auto button = before.with_label(kRenameLabel);
        ASSERT_TRUE(panel && button) << what;
        const Rect p = before.rect(*panel), b = before.rect(*button);
        if (c.in_view)
          m.panel_scroll += (b.y + b.h / 2) - (p.y + p.h / 2);
        else
          EXPECT_FALSE(b.y + b.h > p.y && b.y < p.y + p.h) << what << ": the button is in view";
      }
      LaidOut before(Velmorin::view(m), w, h);
      const auto button = before.with_label(kRenameLabel);

      m = feed(std::move(m), {c.start});
      ASSERT_TRUE(m.renaming) << what;
      EXPECT_EQ(m.panel_tab, PanelTab::Conceptos) << what;
      LaidOut after(Velmorin::view(m), w, h);
      const auto panel = panel_node(after);
      const auto field = name_field(after);
      ASSERT_TRUE(panel && field) << what;
      EXPECT_TRUE(within(after.rect(*field), after.rect(*panel)))
          << what << ": field " << show(after.rect(*field)) << " panel "
          << show(after.rect(*panel));
      if (c.in_view) {
        ASSERT_TRUE(button) << what;
        EXPECT_FLOAT_EQ(after.rect(*field).y, before.rect(*button).y) << what;
      }
    }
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
