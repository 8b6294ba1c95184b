#pragma once
// Short notifications as a stack of cards in the bottom-right corner of the window. The
// owner keeps the list and removes a toast when it expires; the widget only builds the view.
// Clicking a card sends the owner's close message for its id; cards fade in and out keyed by
// their id, so a card that leaves the list plays its exit animation.

#include <platform/geom/color.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>
#include <tavok_icons/icon.h>
#include <tavok_icons/icon_view.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_toast {

using platform::geom::Color;

enum class ToastKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

template <class Msg> struct Toast {
  std::uint64_t id = 0; // the card's animation key and the close message's payload
  ToastKind kind = ToastKind::Info;
  std::string title; // first line when not empty
  std::string text;
  std::vector<std::pair<std::string, Msg>> actions;
  std::chrono::steady_clock::time_point expires_at; // not read by the views

  template <class Text>
  static Toast info(std::uint64_t id, Text&& text, std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Info, std::string(std::forward<Text>(text)), ttl);
  }
  template <class Text>
  static Toast success(std::uint64_t id, Text&& text, std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Success, std::string(std::forward<Text>(text)), ttl);
  }
  template <class Text>
  static Toast error(std::uint64_t id, Text&& text, std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Error, std::string(std::forward<Text>(text)), ttl);
  }
  // The toast with its actions replaced.
  [[nodiscard]] Toast con_acciones(std::vector<std::pair<std::string, Msg>> list) && {
    actions = std::move(list);
    return std::move(*this);
  }

private:
  static Toast make(std::uint64_t id, ToastKind kind, std::string text,
                    std::chrono::nanoseconds ttl) {
    Toast t;
    t.id = id;
    t.kind = kind;
    t.text = std::move(text);
    t.expires_at = std::chrono::steady_clock::now() + ttl;
    return t;
  }
};

// The look of a kind: its icon, the accent of stripe, icon, border and text, and the
// card's gradient from top-left to bottom-right.
struct KindStyle {
  tavok_icons::Icon icon;
  Color accent;
  Color start; // alpha 250/255
  Color end;   // alpha 245/255
};
[[nodiscard]] KindStyle kind_style(ToastKind kind);

// The two lines' text colours: the accent (the second line at 78 % over the card) where it
// reads on the whole gradient, else the nearest colour of its hue that does.
struct ToastInks {
  Color first;
  Color second;
};
[[nodiscard]] ToastInks toast_inks(const KindStyle& style);

inline constexpr float kStackWidth = 340;
inline constexpr float kMargin = 16;
inline constexpr float kGap = 8;

// 64 with both a title and a text, else 46; 34 more with two or more actions.
[[nodiscard]] float card_height(bool title_and_text, std::size_t actions);
template <class Msg> [[nodiscard]] float card_height(const Toast<Msg>& t) {
  return card_height(!t.title.empty() && !t.text.empty(), t.actions.size());
}

// The text on one line: each line break (CR LF counted once) becomes one space.
[[nodiscard]] std::string on_one_line(std::string_view text);

// title + ". " + text when both are present, else whichever is.
[[nodiscard]] std::string etiqueta_accesible(std::string_view title, std::string_view text);
template <class Msg> [[nodiscard]] std::string etiqueta_accesible(const Toast<Msg>& t) {
  return etiqueta_accesible(t.title, t.text);
}

// Where the stack goes: bottom-right, 16 px in, never above or left of 16.
struct StackPlacement {
  float left = 0;
  float top = 0;
  float height = 0;
};
[[nodiscard]] StackPlacement place_stack(std::span<const float> card_heights, float window_w,
                                         float window_h);

// One action button.
template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> boton_accion(std::string label, Msg msg, Color color) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  std::vector<V> text;
  text.push_back(V{}.text_aligned(std::move(label), 11, color, 1));
  return V{}
      .size(kAuto, pt(26))
      .padding(0, 10, 0, 10)
      .row()
      .align_items(AlignItems::Center)
      .fill(Color::rgba8(255, 255, 255, 30))
      .corner_radius(6)
      .children(std::move(text))
      .on_click(std::move(msg));
}

// The toast's actions as buttons in list order, in its accent colour.
template <class Msg>
[[nodiscard]] std::vector<tavok_compositor::View<Msg>> action_buttons(const Toast<Msg>& t) {
  std::vector<tavok_compositor::View<Msg>> out;
  const Color accent = kind_style(t.kind).accent;
  for (const auto& [label, msg] : t.actions)
    out.push_back(boton_accion<Msg>(label, msg, accent));
  return out;
}

template <class Msg, class OnClose>
[[nodiscard]] tavok_compositor::View<Msg> single_toast_view(const Toast<Msg>& t,
                                                            const OnClose& on_close) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  const KindStyle k = kind_style(t.kind);
  const float h = card_height(t);
  const bool two_lines = h > 46;

  auto line = [](std::string text, float height, float size, float weight, Color color) {
    std::vector<V> leaf;
    leaf.push_back(
        V{}.text_aligned(on_one_line(text), size, color, 0).text_weight(weight).text_no_wrap());
    return V{}.size(pct(100), pt(height)).align_items(AlignItems::Center).children(std::move(leaf));
  };
  std::vector<V> lines;
  const bool titled = !t.title.empty();
  const ToastInks inks = toast_inks(k);
  lines.push_back(line(titled ? t.title : t.text, two_lines ? 18 : 26, 13, 700, inks.first));
  if (two_lines)
    lines.push_back(line(titled ? t.text : std::string(), 16, 11.5f, 400, inks.second));

  std::vector<V> icon;
  icon.push_back(tavok_icons::icon_view<Msg>(k.icon, k.accent, 1.8f).size(pct(100), pct(100)));
  std::vector<V> kids;
  kids.push_back(V{}.size(pt(4), pct(100)).fill(k.accent));
  kids.push_back(V{}.size(pt(26), pt(26)).children(std::move(icon)));
  kids.push_back(V{}.flex_grow(1)
                     .flex_shrink(1)
                     .min_width(pt(0))
                     .column()
                     .justify_content(AlignContent::Center)
                     .clip_children()
                     .children(std::move(lines)));
  // Two or more actions make the card 34 px taller: their buttons sit in that strip.
  if (t.actions.size() >= 2) {
    kids.push_back(V{}.absolute(pt(14), pt(h - 30))
                       .height(pt(26))
                       .row()
                       .gap(8, 0)
                       .children(action_buttons(t)));
  }

  Gradient g = Gradient::linear({0, 0}, {1, 1})
                   .with_stops({{0.0f, k.start.with_alpha(250.0f / 255.0f)},
                                {1.0f, k.end.with_alpha(245.0f / 255.0f)}});
  return V{}
      .size(pct(100), pt(h))
      .padding(0, 12, 0, 0)
      .gap(10, 0)
      .row()
      .align_items(AlignItems::Center)
      .clip_children()
      .fill_gradient(std::move(g))
      .border(1, k.accent.with_alpha(0.45f))
      .corner_radius(8)
      .shadow(Shadow{.color = Color::rgba8(0, 0, 0, 84),
                     .blur = 18,
                     .offset_x = 0,
                     .offset_y = 8,
                     .spread = 0})
      .animated_inout(t.id, std::chrono::milliseconds(160))
      .role(role::kAlert)
      .aria_label(etiqueta_accesible(t))
      .on_click(on_close(t.id))
      .children(std::move(kids));
}

// The overlay layer holding the stack. on_close: toast id -> Msg.
template <class Msg, class OnClose>
[[nodiscard]] tavok_compositor::View<Msg> toast_stack_view(std::span<const Toast<Msg>> toasts,
                                                           float window_w, float window_h,
                                                           OnClose on_close) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  std::vector<float> heights;
  std::vector<V> cards;
  for (const auto& t : toasts) {
    heights.push_back(card_height(t));
    cards.push_back(single_toast_view(t, on_close));
  }
  const StackPlacement at = place_stack(heights, window_w, window_h);
  std::vector<V> stack;
  stack.push_back(V{}.absolute(pt(at.left), pt(at.top))
                      .size(pt(kStackWidth), pt(at.height))
                      .column()
                      .gap(0, kGap)
                      .children(std::move(cards)));
  return V{}
      .position(Position::Absolute)
      .inset(pt(0), pt(0), pt(0), pt(0))
      .size(pct(100), pct(100))
      .children(std::move(stack));
}

} // namespace tavok_widget_toast
