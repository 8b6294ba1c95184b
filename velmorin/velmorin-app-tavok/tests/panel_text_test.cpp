// The text a user reads: every label fits its box whole and reads on its fill, in every
// language, at the start size and at 800 × 600, in every theme with every accent on offer.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fixture.h"
#include "nurel_config/accent.h"
#include "platform/vector/cairo_rasterizer.h"
#include "solvu_localize/localize.h"
#include "tavok_theme/contrast.h"
#include "tavok_widget_menubar/menubar.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::Rect;
using tavok_theme::Color;
using tavok_theme::Theme;
using tavok_widget_testkit::LaidOut;
using testing::concepto;
using testing::feed;
using testing::small_model;

constexpr std::array kTabs = {PanelTab::Mundo, PanelTab::Conceptos, PanelTab::Psi, PanelTab::Lab,
                              PanelTab::Vista};

// A model that shows the most text: concepts with a selected one and its behaviour hack, the
// stability loop on, lab samples, a toast of each kind.
Model busy_model() {
  velmorin_core::Conceptos pack;
  pack.items = {concepto("iglesia-del-valle", 10, 10, 4), concepto("banco", 20, 20, 3)};
  velmorin_core::BehaviorHack hack;
  hack.trigger = velmorin_core::trigger::EnergiaBajo{12};
  hack.duration = 40;
  pack.items[0].hack = hack;
  auto m = small_model(pack);
  m = feed(std::move(m), {Msg::ToggleStability{}});
  m.selected = 0;
  const auto stats = velmorin_core::WorldStats::from_world(m.sim.world);
  for (int i = 0; i < 3; ++i)
    m.lab.sample(m.sim.world, m.psi_metrics, stats);
  m.toasts = {Toast::info(1, "guardado en concepts.json", std::chrono::hours(1)),
              Toast::success(2, "pack cargado", std::chrono::hours(1)),
              Toast::error(3, "no se pudo leer el archivo", std::chrono::hours(1))};
  return m;
}

struct Locale {
  std::string previous = solvu_localize::current_locale();
  explicit Locale(std::string_view tag) { EXPECT_TRUE(solvu_localize::set_locale(tag)); }
  ~Locale() { (void)solvu_localize::set_locale(previous); }
};

bool inside(const Rect& inner, const Rect& outer, float slack = 1.0f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

bool overlap(const Rect& a, const Rect& b, float slack = 0.5f) {
  return a.x + a.w > b.x + slack && b.x + b.w > a.x + slack && a.y + a.h > b.y + slack &&
         b.y + b.h > a.y + slack;
}

std::string show(const Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
  return s.str();
}

// A text drawn in a transparent ink shows nothing, and has nothing to fit or to read.
bool unseen(const tavok_compositor::MountedNode& n) {
  return n.text && n.text->color.a == 0;
}

// A text held to a number of lines (a button's label, a list row) and longer than that number
// of lines in its box is cut short: it ends in "…" or loses its last lines.
bool cut_short(const LaidOut& l, std::size_t i) {
  const auto& text = *l.node(i).text;
  if (!text.max_lines || *text.max_lines == 0)
    return false;
  auto whole = text;
  whole.max_lines.reset();
  whole.ellipsis = false;
  const auto placed = tavok_compositor::render::pintado::place_text(
      tavok_widget_testkit::typesetter(), whole, l.rect(i));
  return placed.layout.lines.size() > *text.max_lines;
}

// Every text inside its own box and its parent's, whole, and no two texts over each other.
// The toast layer floats over the window on purpose, so its cards are left out of the overlap
// check but still have to hold their own texts.
std::vector<std::string> misfits(const LaidOut& l) {
  std::vector<std::string> out;
  std::vector<std::pair<std::size_t, Rect>> boxes;
  const std::size_t window_end = l.node(0).fill ? l.m.nodes.size() : l.node(1).subtree_end;
  for (std::size_t i = 0; i < l.m.nodes.size(); ++i) {
    const auto box = l.text_box(i);
    if (!box || unseen(l.node(i)))
      continue;
    const std::string& text = l.node(i).text->text;
    const Rect own = l.rect(i);
    if (cut_short(l, i))
      out.push_back("\"" + text + "\" is cut short in its box " + show(own));
    if (!inside(*box, own))
      out.push_back("\"" + text + "\" " + show(*box) + " runs out of its box " + show(own));
    if (const auto p = l.parent(i); p && !inside(*box, l.rect(*p)))
      out.push_back("\"" + text + "\" " + show(*box) + " runs out of its parent " +
                    show(l.rect(*p)));
    if (i < window_end)
      boxes.emplace_back(i, *box);
  }
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b)
      if (overlap(boxes[a].second, boxes[b].second))
        out.push_back("\"" + l.node(boxes[a].first).text->text + "\" overlaps \"" +
                      l.node(boxes[b].first).text->text + "\"");
  return out;
}

TEST(PanelText, EveryLabelFitsItsBoxOnEveryTabAtBothSizesInEveryLanguage) {
  for (const char* lang : {"es-PE", "qu-PE", "en-US"}) {
    Locale locale(lang);
    auto m = busy_model();
    for (const auto& [w, h] : {std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}}) {
      for (const auto tab : kTabs) {
        m.panel_tab = tab;
        // A tall window as well, so that the longest tab is laid out whole.
        for (const float height : {h, 2400.0f}) {
          LaidOut l(Velmorin::view(m), w, height);
          ASSERT_TRUE(l.ok);
          for (const auto& fault : misfits(l))
            ADD_FAILURE() << lang << " " << w << "x" << height << " tab "
                          << static_cast<int>(tab) << ": " << fault;
        }
      }
    }
  }
}

// The theme as the configuration bridge makes it with an accent colour.
Theme with_accent(Theme theme, std::optional<Color> accent) {
  if (accent) {
    theme.accent = *accent;
    theme.border_focus = *accent;
  }
  return theme;
}

std::vector<Theme> every_theme() {
  std::vector<Theme> out = Theme::all();
  for (const char* name : {"Print", "WinXP", "macOS", "Breeze", "Win3.1", "CDE"})
    out.push_back(*Theme::by_name(name));
  return out;
}

// The accents on offer: the theme's own and the five named ones. A gradient accent turns the
// whole theme at constant luminance, which keeps every ratio of the theme's own accent.
std::vector<std::optional<Color>> every_accent() {
  std::vector<std::optional<Color>> out = {std::nullopt};
  for (const auto& hex : nurel_config::default_accents()) {
    const auto rgb = nurel_config::parse_hex_rgb(hex);
    out.push_back(Color::rgba8(rgb->r, rgb->g, rgb->b));
  }
  return out;
}

Color over(const Color& top, const Color& below) {
  auto mix = [&](float a, float b) { return a * top.a + b * (1 - top.a); };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

// The fills a text is drawn over: from the text's node up to the first node with a (nearly)
// opaque fill or gradient, every fill, hover fill and gradient stop met, the translucent ones
// laid over the opaque fill below them.
std::vector<Color> fills_behind(const LaidOut& l, std::size_t i) {
  std::vector<Color> translucent; // innermost first
  std::vector<Color> hovers;
  for (std::optional<std::size_t> k = i; k; k = l.parent(*k)) {
    const auto& n = l.node(*k);
    std::vector<Color> opaque;
    auto take = [&](const Color& c) {
      if (c.a >= 0.95f)
        opaque.push_back(c);
      else
        translucent.push_back(c);
    };
    if (n.hover_fill)
      hovers.push_back(*n.hover_fill);
    if (n.fill)
      take(*n.fill);
    if (const auto& g = n.rare_or_default().gradient)
      for (const auto& stop : g->stops)
        take(stop.color);
    if (opaque.empty())
      continue;
    opaque.insert(opaque.end(), hovers.begin(), hovers.end());
    for (Color& c : opaque)
      for (auto t = translucent.rbegin(); t != translucent.rend(); ++t)
        c = over(*t, c);
    return opaque;
  }
  return {};
}

TEST(PanelText, EveryTextReadsOnItsFillInEveryThemeWithEveryAccent) {
  auto m = busy_model();
  for (const Theme& base : every_theme()) {
    for (const auto& accent : every_accent()) {
      m.theme = with_accent(base, accent);
      for (const auto tab : kTabs) {
        m.panel_tab = tab;
        LaidOut l(Velmorin::view(m), 1120, 2400);
        ASSERT_TRUE(l.ok);
        for (std::size_t i = 0; i < l.m.nodes.size(); ++i) {
          const auto& n = l.node(i);
          if (!n.text || n.text->runs || n.text->text.empty() || unseen(n))
            continue;
          Color ink = n.text->color;
          for (const Color& fill : fills_behind(l, i)) {
            const Color drawn = ink.a < 1 ? over(ink, fill) : ink;
            EXPECT_GE(tavok_theme::contrast_ratio(drawn, fill), tavok_theme::kReadableContrast)
                << base.name << " accent " << (accent ? "named" : "own") << " tab "
                << static_cast<int>(tab) << ": \"" << n.text->text << "\"";
          }
        }
      }
      // The drop-down menus: rows on the panel, the highlighted row on the selection.
      const auto p = tavok_widget_menubar::dropdown_palette(m.theme);
      const struct {
        const char* what;
        Color ink;
        std::vector<Color> fills;
      } menu[] = {
          {"label", p.label_text, {p.panel.bg, p.row_hover}},
          {"shortcut", p.shortcut_text, {p.panel.bg, p.row_hover}},
          {"title", p.title_text, {p.panel.bg}},
          {"destructive", p.destructive_text, {p.panel.bg, p.row_hover}},
          {"highlighted", p.text_selected, {p.row_selected}},
      };
      for (const auto& row : menu)
        EXPECT_GE(tavok_theme::worst_contrast(row.ink, row.fills), tavok_theme::kReadableContrast)
            << base.name << " accent " << (accent ? "named" : "own") << " menu " << row.what;
      // The open menu's highlighted row, as drawn: its text reads on its fill and on what
      // the fill turns to under the pointer.
      m.open_menu = 0;
      m.menu_highlight = 0;
      LaidOut menu_tree(*Velmorin::view_overlay(m), 1120, 720);
      bool lit_found = false;
      for (std::size_t i = 0; i < menu_tree.m.nodes.size(); ++i) {
        const auto& row = menu_tree.node(i);
        if (!row.fill || !(*row.fill == p.row_selected) || !row.hover_fill)
          continue;
        for (std::size_t k = i + 1; k < row.subtree_end; ++k)
          if (const auto& text = menu_tree.node(k).text; text && !text->text.empty()) {
            lit_found = true;
            EXPECT_GE(tavok_theme::worst_contrast(text->color, {*row.fill, *row.hover_fill}),
                      tavok_theme::kReadableContrast)
                << base.name << " highlighted menu row \"" << text->text << "\"";
          }
      }
      EXPECT_TRUE(lit_found) << base.name;
      m.open_menu.reset();
    }
  }
}

} // namespace
} // namespace velmorin_app_tavok
