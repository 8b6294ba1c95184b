/*
 * Tests the toast helpers, and the stack view as laid out by LaidOut in a window that is 1120 ×
 * 720 by default. Every view closes a toast by posting Msg{.closed = id}, so click results compare
 * directly with Msg values. Cards are found by their alert role. Many checks then reach a card's
 * stripe, icon, column or text wrapper by fixed index offsets, which ties these tests to the
 * view's node order.
 */
#include "tavok_widget_toast/toast.h"

#include <tavok_theme/contrast.h>

#include <tavok_widget_testkit/laid_out.h>

#include <gtest/gtest.h>

#include <string>

namespace tavok_widget_toast {
namespace {

using namespace std::chrono_literals;
using tavok_compositor::MountedNode;
using tavok_widget_testkit::LaidOut;

// `closed` carries the id a close click reports and `action` the tag a button posts. The defaulted
// equality lets whole messages be compared.
struct Msg {
  std::uint64_t closed = 0;
  std::string action;
  bool operator==(const Msg&) const = default;
};
using T = Toast<Msg>;

// The same width and height go to both the view and LaidOut, so the view's placement matches the
// window it is laid out in.
LaidOut stack(const std::vector<T>& toasts, float w = 1120, float h = 720) {
  return LaidOut(toast_stack_view<Msg>(std::span<const T>(toasts), w, h,
                                       [](std::uint64_t id) { return Msg{.closed = id}; }),
                 w, h);
}

// Nodes are scanned in increasing index, so the card indices come out in mount order; the geometry
// checks below expect that order to be top to bottom.
std::vector<std::size_t> cards(const LaidOut& lo) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lo.m.nodes.size(); ++i)
    if (lo.node(i).semantics && lo.node(i).semantics->role == tavok_compositor::role::kAlert)
      out.push_back(i);
  return out;
}

// The expiry is bracketed by clock readings taken before and after construction, so it must equal
// construction time plus the given duration.
TEST(Toast, ConstructorsAndTiming) {
  const auto before = std::chrono::steady_clock::now();
  const T info = T::info(1, "Guardado", 4s);
  const T ok = T::success(2, std::string("Listo"), 4s);
  const T bad = T::error(3, std::string_view("Falló"), 8s);
  const auto after = std::chrono::steady_clock::now();
  EXPECT_EQ(info.kind, ToastKind::Info);
  EXPECT_EQ(ok.kind, ToastKind::Success);
  EXPECT_EQ(bad.kind, ToastKind::Error);
  EXPECT_EQ(static_cast<int>(ToastKind::Warning), 2);
  EXPECT_EQ(info.id, 1u);
  EXPECT_EQ(info.text, "Guardado");
  EXPECT_TRUE(info.title.empty());
  EXPECT_TRUE(info.actions.empty());
  EXPECT_GE(bad.expires_at, before + 8s);
  EXPECT_LE(bad.expires_at, after + 8s);
  const T with = T::info(4, "x", 1s).con_acciones({{"Deshacer", Msg{.action = "undo"}}});
  ASSERT_EQ(with.actions.size(), 1u);
  EXPECT_EQ(with.actions[0].first, "Deshacer");
  // Calling con_acciones with an empty list on a copy leaves no actions, so the call replaces the
  // list rather than appending to it.
  EXPECT_EQ(T(with).con_acciones({}).actions.size(), 0u);
}

TEST(Toast, LabelsAndHeights) {
  EXPECT_EQ(etiqueta_accesible("Error", "sin red"), "Error. sin red");
  EXPECT_EQ(etiqueta_accesible("Error", ""), "Error");
  EXPECT_EQ(etiqueta_accesible("", "sin red"), "sin red");
  EXPECT_EQ(etiqueta_accesible("", ""), "");
  // One action leaves the base height; from two up, 34 is added: 46 + 34 = 80 and 64 + 34 = 98.
  EXPECT_EQ(card_height(false, 0), 46);
  EXPECT_EQ(card_height(true, 0), 64);
  EXPECT_EQ(card_height(false, 1), 46);
  EXPECT_EQ(card_height(true, 2), 98);
  EXPECT_EQ(card_height(false, 3), 80);
}

// The numbers below imply a 16 px margin, an 8 px gap and a 340 px stack. Cards of 46, 64 and 46
// total 156 + 2·8 = 172, so top = 720 − 172 − 16 = 532 and left = 1120 − 340 − 16 = 764.
TEST(Toast, StackSitsBottomRight) {
  const float none[] = {0};
  // An empty span sums to 0 with no gaps, so top is 720 − 16 = 704.
  EXPECT_EQ(place_stack(std::span(none, 0), 1120, 720).top, 704);
  EXPECT_EQ(place_stack(std::span(none, 0), 1120, 720).height, 0);
  const float three[] = {46, 64, 46};
  const StackPlacement p = place_stack(three, 1120, 720);
  EXPECT_EQ(p.left, 764);
  EXPECT_EQ(p.top, 532);
  EXPECT_EQ(p.height, 172);
  // A window too narrow or too short clamps left or top at the 16 px margin.
  EXPECT_EQ(place_stack(three, 300, 720).left, 16); // narrower than 372
  EXPECT_EQ(place_stack(three, 1120, 100).top, 16);

  T titled = T::success(2, "Mundo guardado", 4s);
  titled.title = "Guardado";
  const LaidOut lo = stack({T::info(1, "Hola", 4s), titled, T::error(3, "Falló", 4s)});
  const auto c = cards(lo);
  ASSERT_EQ(c.size(), 3u);
  // Each top is the previous top plus its height plus the gap: 532 + 46 + 8 = 586, then 586 + 64 +
  // 8 = 658.
  const float tops[] = {532, 586, 658};
  const float heights[] = {46, 64, 46};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lo.rect(c[i]).x, 764);
    EXPECT_EQ(lo.rect(c[i]).w, 340);
    EXPECT_EQ(lo.rect(c[i]).y, tops[i]);
    EXPECT_EQ(lo.rect(c[i]).h, heights[i]);
  }
  // Clicking a card closes its toast; the layer around the stack catches nothing.
  EXPECT_EQ(lo.click<Msg>(900, 600), (Msg{.closed = 2}));
  EXPECT_EQ(lo.click<Msg>(300, 300), std::nullopt);
  // Here y = 582 falls between the first card's bottom at 578 and the second card's top at 586.
  EXPECT_EQ(lo.click<Msg>(900, 582), std::nullopt); // the gap between cards
}

TEST(Toast, CardLines) {
  // Text only: one bold line of 26 px in the accent colour, no second line.
  const LaidOut one = stack({T::info(1, "Hola", 4s)});
  const KindStyle info = kind_style(ToastKind::Info);
  const auto hello = *one.with_text("Hola");
  EXPECT_EQ(one.node(hello).text->weight, 700);
  EXPECT_EQ(one.node(hello).text->size, 13);
  EXPECT_EQ(one.node(hello).text->color, info.accent);
  EXPECT_TRUE(one.node(hello).text->no_wrap);
  // The node just before a text is its row wrapper; its height is the row's height.
  EXPECT_EQ(one.rect(hello - 1).h, 26);
  EXPECT_EQ(one.find([](const MountedNode& n) { return n.text && n.text->weight == 400; }),
            std::nullopt);

  // Title and text: 18 px bold title, then 16 px text at alpha 0.78.
  T both = T::error(5, "sin red", 4s);
  both.title = "Error";
  const LaidOut two = stack({both});
  const auto title = *two.with_text("Error");
  const auto body = *two.with_text("sin red");
  EXPECT_EQ(two.rect(title - 1).h, 18);
  EXPECT_EQ(two.rect(body - 1).h, 16);
  // The text row starts exactly at the title row's bottom, with no spacing between them.
  EXPECT_EQ(two.rect(body - 1).y, two.rect(title - 1).y + 18);
  EXPECT_EQ(two.node(body).text->size, 11.5f);
  // The title in the accent; the text, fainter, still reads on the whole card.
  const KindStyle error = kind_style(ToastKind::Error);
  EXPECT_EQ(two.node(title).text->color, error.accent);
  const Color body_ink = two.node(body).text->color;
  EXPECT_NE(body_ink, error.accent);
  // Contrast is taken against both gradient stops, so the body ink must read at either end of the
  // card.
  EXPECT_GE(tavok_theme::worst_contrast(body_ink, {error.start, error.end}),
            tavok_theme::kReadableContrast);
  EXPECT_EQ(*two.node(cards(two)[0]).semantics->label, "Error. sin red");

  // A title and an empty text: 46 px, the title alone.
  T bare = T::info(6, "", 4s);
  bare.title = "Solo título";
  const LaidOut lone = stack({bare});
  // An empty text counts as no second line, so the card keeps the one-line height and the label
  // has no separator.
  EXPECT_EQ(lone.rect(cards(lone)[0]).h, 46);
  EXPECT_EQ(lone.rect(*lone.with_text("Solo título") - 1).h, 26);
  EXPECT_EQ(*lone.node(cards(lone)[0]).semantics->label, "Solo título");

  // Long text is cut at the text column's edge: the column clips and the line never wraps.
  const LaidOut wide = stack({T::info(7, std::string(300, 'x'), 4s)});
  const auto text = *wide.with_text(std::string(300, 'x'));
  // Two nodes before the text is the clipping column. The wrapper is exactly as wide as the
  // column, and the column ends at least 12 px inside the card's right edge at 764 + 340.
  const auto column = text - 2;
  EXPECT_TRUE(wide.node(column).clip_children);
  EXPECT_EQ(wide.rect(text - 1).w, wide.rect(column).w);
  EXPECT_LE(wide.rect(column).x + wide.rect(column).w, 764 + 340 - 12);
}

TEST(Toast, LineBreaksShowAsSpacesOnOneLine) {
  // A scenario's name read from its file may hold breaks of any kind.
  const char* raw = "Valle\nalto\r\ndel\rnorte\u2028y\u0085sur";
  const std::string shown = "Valle alto del norte y sur";
  EXPECT_EQ(on_one_line(raw), shown);
  // U+2027 is not a break, so it passes through unchanged, as does the two-byte ñ.
  EXPECT_EQ(on_one_line("sin saltos: ñ\u2027"), "sin saltos: ñ\u2027");
  T titled = T::info(2, raw, 4s);
  titled.title = raw;
  const LaidOut broken = stack({T::info(1, raw, 4s), titled});
  const LaidOut plain = stack({T::info(1, shown, 4s)});
  const auto one = *plain.with_text(shown);
  // Each line's text is laid out exactly as the same words without breaks: one line high.
  for (std::size_t from : {std::size_t{0}, cards(broken)[1]}) {
    const auto text =
        broken.find([&](const MountedNode& n) { return n.text && n.text->text == shown; }, from);
    ASSERT_TRUE(text);
    EXPECT_EQ(broken.rect(*text).h, plain.rect(one).h);
    EXPECT_EQ(broken.rect(*text).w, plain.rect(one).w);
  }
  // The broken text still yields a one-line card.
  EXPECT_EQ(broken.rect(cards(broken)[0]).h, 46);
}

// The expected gradient stops carry alpha 250 and 245 over the kind's opaque start and end
// colours.
TEST(Toast, CardLookAndAnimation) {
  struct Case {
    ToastKind kind;
    tavok_icons::Icon icon;
    Color accent, start, end;
  } cases[] = {
      {ToastKind::Info, tavok_icons::Icon::Info, Color::rgba8(180, 220, 250),
       Color::rgba8(46, 92, 142, 250), Color::rgba8(28, 56, 88, 245)},
      {ToastKind::Success, tavok_icons::Icon::Check, Color::rgba8(180, 240, 200),
       Color::rgba8(42, 112, 70, 250), Color::rgba8(28, 72, 44, 245)},
      {ToastKind::Warning, tavok_icons::Icon::Warning, Color::rgba8(250, 220, 160),
       Color::rgba8(136, 98, 30, 250), Color::rgba8(88, 64, 20, 245)},
      {ToastKind::Error, tavok_icons::Icon::Error, Color::rgba8(250, 200, 200),
       Color::rgba8(150, 48, 48, 250), Color::rgba8(96, 32, 32, 245)},
  };
  for (const auto& c : cases) {
    T t = T::info(9, "x", 1s);
    t.kind = c.kind;
    EXPECT_EQ(kind_style(c.kind).icon, c.icon);
    const LaidOut lo = stack({t});
    const auto& card = lo.node(cards(lo)[0]);
    const auto& rare = card.rare_or_default();
    ASSERT_TRUE(rare.gradient);
    EXPECT_EQ(rare.gradient->start, (platform::geom::Point{0, 0}));
    EXPECT_EQ(rare.gradient->end, (platform::geom::Point{1, 1}));
    ASSERT_EQ(rare.gradient->stops.size(), 2u);
    EXPECT_EQ(rare.gradient->stops[0].color, c.start);
    EXPECT_EQ(rare.gradient->stops[1].color, c.end);
    // The border is the accent at 0.45 alpha, and the shadow is fixed for all kinds.
    EXPECT_EQ(rare.border->color, c.accent.with_alpha(0.45f));
    EXPECT_EQ(card.corner_radius, 8);
    EXPECT_EQ(rare.shadow, (tavok_compositor::Shadow{Color::rgba8(0, 0, 0, 84), 18, 0, 8, 0}));
    // Stripe, then the icon box with the icon in the accent colour.
    const auto stripe = cards(lo)[0] + 1;
    EXPECT_EQ(lo.node(stripe).fill, c.accent);
    EXPECT_EQ(lo.rect(stripe).w, 4);
    EXPECT_EQ(lo.rect(stripe).h, 46);
    EXPECT_EQ(lo.rect(stripe + 1).w, 26);
    EXPECT_EQ(lo.rect(stripe + 1).h, 26);
    // The icon box begins 10 px past the 4 px stripe's right edge.
    EXPECT_EQ(lo.rect(stripe + 1).x, lo.rect(stripe).x + 4 + 10);
    // The node after the box draws the icon through a painter.
    EXPECT_TRUE(lo.node(stripe + 2).painter);
  }
  // Enter and exit: a 160 ms fade with the ease-out cubic, keyed by the id.
  const LaidOut lo = stack({T::info(42, "x", 1s), T::info(42, "y", 1s)});
  for (auto i : cards(lo)) {
    const auto& anim = *lo.node(i).rare_or_default().enter_exit;
    EXPECT_EQ(anim.key, 42u);
    EXPECT_EQ(anim.duration, std::chrono::milliseconds(160));
    EXPECT_TRUE(anim.enter && anim.exit && anim.fade);
    EXPECT_FALSE(anim.from);
    // The ease-out cubic 1 − (1 − t)³ at t = 0.5 gives 1 − 0.125 = 0.875.
    EXPECT_EQ(anim.easing(0.5f), 0.875f);
  }
}

TEST(Toast, ActionButtons) {
  const T one = T::info(1, "x", 1s).con_acciones({{"Ver", Msg{.action = "ver"}}});
  const LaidOut single = stack({one});
  EXPECT_EQ(single.rect(cards(single)[0]).h, 46);
  // With one action no button is mounted, so its label never appears.
  EXPECT_FALSE(single.with_text("Ver"));

  const T two =
      T::info(2, "x", 1s)
          .con_acciones({{"Ver", Msg{.action = "ver"}}, {"Deshacer", Msg{.action = "undo"}}});
  const LaidOut lo = stack({two});
  const auto card = lo.rect(cards(lo)[0]);
  EXPECT_EQ(card.h, 80);
  const auto view_text = *lo.with_text("Ver");
  const auto button = lo.rect(view_text - 1);
  EXPECT_EQ(button.h, 26);
  // The button row lies below the first 46 px and ends within the 80 px card.
  EXPECT_GT(button.y, card.y + 46);
  EXPECT_LE(button.y + button.h, card.y + card.h);
  EXPECT_EQ(lo.node(view_text).text->color, kind_style(ToastKind::Info).accent);
  EXPECT_EQ(lo.node(view_text - 1).fill, Color::rgba8(255, 255, 255, 30));
  // A click at a button's middle posts that action's message instead of closing the toast.
  EXPECT_EQ(lo.click<Msg>(button.x + button.w / 2, button.y + 13), (Msg{.action = "ver"}));
  const auto undo = lo.rect(*lo.with_text("Deshacer") - 1);
  // Buttons are laid out left to right, 8 px apart.
  EXPECT_EQ(undo.x, button.x + button.w + 8);
  // A click on the card away from the buttons still closes it with its id.
  EXPECT_EQ(lo.click<Msg>(card.x + 200, card.y + 20), (Msg{.closed = 2}));
}

TEST(Toast, EveryKindsTextReadsOnItsCard) {
  // The warning's gold is too light on its own card's start; the others keep their accent.
  const struct {
    ToastKind kind;
    bool accent_kept;
  } cases[] = {{ToastKind::Info, true},
               {ToastKind::Success, true},
               {ToastKind::Warning, false},
               {ToastKind::Error, true}};
  for (const auto& c : cases) {
    const KindStyle k = kind_style(c.kind);
    const ToastInks inks = toast_inks(k);
    // The kind's number is streamed so a failure names its case.
    EXPECT_EQ(inks.first == k.accent, c.accent_kept) << int(c.kind);
    for (const Color ink : {inks.first, inks.second})
      EXPECT_GE(tavok_theme::worst_contrast(ink, {k.start, k.end}), tavok_theme::kReadableContrast)
          << int(c.kind);
  }
}

} // namespace
} // namespace tavok_widget_toast
