// The text a user reads: every label fits its box whole and reads on its fill, in every
// language, at the start size and at 800 × 600, in every theme with every accent on offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.h"
#include "nurel_config/accent.h"
#include "platform/vector/cairo_rasterizer.h"
#include "solvu_localize/localize.h"
#include "tavok_theme/contrast.h"
#include "tavok_widget_menubar/menubar.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"
#include "window_rects.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::Rect;
using tavok_theme::Color;
using tavok_theme::Theme;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::make_concept;
using testing::show;
using testing::small_model;

constexpr std::array kTabs = {PanelTab::Mundo, PanelTab::Conceptos, PanelTab::Psi, PanelTab::Lab,
                              PanelTab::Vista};

// A model that shows the most text: concepts with a selected one and its behaviour hack, the
// stability loop on, lab samples, a toast of each kind, the warning one a save's longest.
Model busy_model() {
  velmorin_core::Conceptos pack;
  pack.items = {make_concept("iglesia-del-valle", 10, 10, 4), make_concept("banco", 20, 20, 3)};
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
  auto kept = Toast::success(4,
                             solvu_localize::t_args("velmorin-pack-aside-no-target-folder",
                                                    {{"file", "pack.json.corrupt-0123456789"}}),
                             std::chrono::hours(1));
  kept.kind = ToastKind::Warning;
  kept.title = solvu_localize::t("velmorin-pack-saved");
  m.toasts.push_back(std::move(kept));
  return m;
}

// The same with every switch the other way and the longer labels it brings: the 3D view,
// tribes, trails, texture, terraces and synced relief on, the fifth trait and the psyche
// policy, the ensemble, a rewound view, a sweep of live concepts with its deviation and a
// baseline to compare with, and a concept whose behaviour has an age trigger.
Model other_states_model() {
  auto m = busy_model();
  m = feed(std::move(m),
           {Msg::ToggleMode3d{}, Msg::ToggleTrails{}, Msg::ToggleTexture{}, Msg::ToggleAndina{},
            Msg::SyncRelief{}, Msg::ToggleBigFive{}, Msg::TogglePsiPolicy{},
            Msg::PhaseLiveConcepts{}, Msg::PhaseReps{1}, Msg::ToggleEnsemble{}});
  while (!std::holds_alternative<velmorin_render_plan::render_mode::Tribes>(m.plan_config.mode))
    m = feed(std::move(m), {Msg::CycleRenderMode{}});
  m.sim.scrub = 3;
  velmorin_sim::phase::PhaseMatrix result;
  result.x_steps = result.y_steps = 2;
  result.mean = result.std = {{0, 1}, {2, 3}};
  result.x_param = "contagion_rate";
  result.y_param = "homophily_threshold";
  result.order_label = "polar[ORDEN]";
  result.recompute_range();
  m.phase.current = result;
  m.phase.baseline = result;
  m.phase.view = phasediag::PhaseView::Diff;
  m.sim.world.conceptos.items[0].hack->trigger = velmorin_core::trigger::EdadSobre{400};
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
    auto box = l.text_box(i);
    if (!box || unseen(l.node(i)))
      continue;
    const std::string& text = l.node(i).text->text;
    // The hint keeps to one line, ending in "…" where the window is too narrow for it (the
    // hint bar's own test holds it there); what shows must fit.
    const bool hint = text == solvu_localize::t("velmorin-map-hint");
    const Rect own = l.rect(i);
    if (!hint && cut_short(l, i))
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
    for (auto make : {busy_model, other_states_model}) {
      auto m = make();
      for (const auto& [w, h] : {std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}}) {
        for (const auto tab : kTabs) {
          m.panel_tab = tab;
          // A tall window as well, so that the longest tab is laid out whole.
          for (const float height : {h, 2400.0f}) {
            LaidOut l(Velmorin::view(m), w, height);
            ASSERT_TRUE(l.ok);
            for (const auto& fault : misfits(l))
              ADD_FAILURE() << lang << " " << w << "x" << height << " tab " << static_cast<int>(tab)
                            << ": " << fault;
          }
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

// Relative luminance of an 8-bit sRGB pixel (0xRRGGBBAA), from the sRGB curve.
float pixel_luminance(std::uint32_t rgba) {
  static const std::array<float, 256> linear = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return 0.2126f * linear[(rgba >> 24) & 255] + 0.7152f * linear[(rgba >> 16) & 255] +
         0.0722f * linear[(rgba >> 8) & 255];
}

// The panel painted as the window paints it, once as it is and once with every text left out:
// what a text adds over the very pixels behind it.
struct PaintedPanel {
  static constexpr float kLeft = kStartWidth - kSidePanelWidth;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> drawn, behind;

  PaintedPanel(const LaidOut& l, tavok_compositor::render::pintado::NodeIndex hovered,
               platform::vector::CairoRasterizer& raster)
      : width(static_cast<std::uint32_t>(kSidePanelWidth)),
        height(static_cast<std::uint32_t>(l.rect(0).h)) {
    auto without_text = l.m.nodes;
    for (auto& n : without_text)
      if (n.text)
        n.text->color.a = 0;
    drawn = paint(l, l.m.nodes, hovered, raster);
    behind = paint(l, without_text, hovered, raster);
  }

  std::vector<std::uint32_t> paint(const LaidOut& l,
                                   std::span<const tavok_compositor::MountedNode> nodes,
                                   tavok_compositor::render::pintado::NodeIndex hovered,
                                   platform::vector::CairoRasterizer& raster) const {
    platform::vector::Scene scene;
    auto shift = platform::geom::Affine::translate(-kLeft, 0);
    const std::size_t end = l.node(0).fill ? nodes.size() : l.node(1).subtree_end; // no toasts
    tavok_compositor::render::pintado::paint_range(scene, nodes, l.layout,
                                                   tavok_widget_testkit::typesetter(), hovered,
                                                   std::nullopt, 0, end, shift);
    const auto image = raster.render(scene, {width, height, {0, 0, 0, 1}});
    std::vector<std::uint32_t> out;
    if (!image)
      return out;
    out.reserve(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        out.push_back(image->rgba_at(x, y));
    return out;
  }

  // The strongest contrast of a pixel of `box` (window coordinates) with the pixel behind it.
  [[nodiscard]] float strongest(const Rect& box) const {
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x - kLeft)));
    const int x1 =
        std::min(static_cast<int>(width), static_cast<int>(std::ceil(box.x + box.w - kLeft)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y)));
    const int y1 = std::min(static_cast<int>(height), static_cast<int>(std::ceil(box.y + box.h)));
    float best = 1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t k = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        const float a = pixel_luminance(drawn[k]), b = pixel_luminance(behind[k]);
        best = std::max(best, (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f));
      }
    return best;
  }
};

// What a reader sees: each text of the side panel, painted, reaches 4.5:1 against the pixels
// behind it at its strongest pixels, in every theme, the selected concept row under the
// pointer and not. Small text is drawn with soft edges, so an ink just at 4.5:1 is not enough.
TEST(PanelText, EveryPaintedTextOfThePanelReadsInEveryTheme) {
  platform::vector::CairoRasterizer raster;
  for (auto make : {busy_model, other_states_model}) {
    auto m = make();
    // Its glyphs fall where no stem covers a whole pixel: an ink at 4.58:1 paints at 4.3:1.
    m.sim.world.conceptos.items[0].id = "iglesia";
    for (const Theme& theme : every_theme()) {
      m.theme = theme;
      for (const auto tab : kTabs) {
        m.panel_tab = tab;
        LaidOut l(Velmorin::view(m), kStartWidth, 2400);
        ASSERT_TRUE(l.ok);
        std::vector<tavok_compositor::render::pintado::NodeIndex> pointer = {std::nullopt};
        if (tab == PanelTab::Conceptos)
          pointer.push_back(l.with_text("\xc2\xb7  iglesia"));
        for (const auto& hovered : pointer) {
          const PaintedPanel painted(l, hovered, raster);
          ASSERT_FALSE(painted.drawn.empty() || painted.behind.empty());
          for (std::size_t i = 0; i < l.m.nodes.size(); ++i) {
            const auto box = l.text_box(i);
            if (!box || unseen(l.node(i)) || box->x < PaintedPanel::kLeft || box->y >= 2400)
              continue;
            EXPECT_GE(painted.strongest(*box), tavok_theme::kReadableContrast)
                << theme.name << " tab " << static_cast<int>(tab) << (hovered ? " hovered" : "")
                << ": \"" << l.node(i).text->text << "\"";
          }
        }
      }
    }
  }
}

} // namespace
} // namespace velmorin_app_tavok
