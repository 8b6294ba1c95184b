#pragma once
// Where a single-line field's text lies inside its boxes. The view draws with these and the
// geometry maps a pointer x to a caret and keeps the caret in view with the same ones, so a
// click lands on the glyph drawn under it. Lengths in logical pixels.

namespace tavok_widget_text_input {

// The outer box's padding: the frame around the inner box, thicker while focused.
inline constexpr float kFrame = 1;
inline constexpr float kFrameFocused = 2;
// The inner box's padding left and right: the text area starts and ends this far inside it.
inline constexpr float kTextPadding = 10;
// Kept free at the text area's right end, so that a caret (1.5 px wide) after the last
// character of an overflowing text still shows whole.
inline constexpr float kCaretRoom = 2;
// While the text overflows, the scroll keeps this much of it after the caret in view.
inline constexpr float kCaretLead = 8;

[[nodiscard]] constexpr float frame_width(bool focused) {
  return focused ? kFrameFocused : kFrame;
}

// x of the text area's left edge from the outer box's left edge: where a pointer x, which is
// local to the outer box, meets the text's start.
[[nodiscard]] constexpr float text_left(bool focused) {
  return frame_width(focused) + kTextPadding;
}

// The width the scroll keeps the caret within, for an inner box `box` wide.
[[nodiscard]] constexpr float scroll_width(float box) {
  return box - 2 * kTextPadding - kCaretRoom;
}

} // namespace tavok_widget_text_input
