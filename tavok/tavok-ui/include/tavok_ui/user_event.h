// What other threads can put into the event loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <variant>

namespace tavok_ui {

// An event of the accessibility layer for the main window.
struct AccessibilityEvent {
  enum class Kind : std::uint8_t { InitialTree, Action, Disabled };
  enum class Action : std::uint8_t { Click, Focus, Collapse, Expand, ScrollIntoView, Other };
  Kind kind = Kind::InitialTree;
  std::uint64_t node = 0; // target of an action
  Action action = Action::Other;
  std::optional<std::string> data;
};

namespace user_event {
template <typename Msg> struct Message { Msg msg; };
struct Exit {};
struct OpenWindow {
  std::string title;
  std::uint64_t id = 0;                // chosen by the sender
  std::uint32_t width = 0, height = 0; // logical pixels
};
struct CloseWindow {
  std::uint64_t id = 0;
};
struct Minimize {
  bool minimize = true; // false restores
};
struct Fullscreen {
  bool enable = true; // false goes back to a window
};
struct Wake {};
struct Accessibility {
  AccessibilityEvent user_event;
};
struct TextHook {
  std::string text;
};
struct PathRequest {
  std::promise<std::optional<std::filesystem::path>> reply;
};
} // namespace user_event

// The variants in their fixed order; only Message and Accessibility are posted in this system.
template <typename Msg>
using UserEvent = std::variant<user_event::Message<Msg>, user_event::Exit, user_event::OpenWindow,
                               user_event::CloseWindow, user_event::Minimize,
                               user_event::Fullscreen, user_event::Wake, user_event::Accessibility,
                               user_event::TextHook, user_event::PathRequest>;

} // namespace tavok_ui
