#pragma once
// The X CLIPBOARD selection read straight from its owner, for what SDL cannot say: SDL reads
// an empty text and no text alike as "", and after an owner refuses text it reads the text
// of an earlier answer again.

#include <chrono>
#include <functional>
#include <string>

namespace tavok_clipboard::detail {

// What the owner of the CLIPBOARD selection hands over as UTF8_STRING on the X server of
// $DISPLAY.
struct SelectionText {
  enum class Kind {
    None,       // no server, no owner, the owner refuses text (it holds an image or files),
                // or no answer within the timeout
    Text,       // `text`, possibly empty
    Incremental // too large for one reply: the owner sends it in pieces (INCR)
  };
  Kind kind = Kind::None;
  std::string text;
};

// Asks the owner afresh on a connection of its own. `pump` runs while waiting, so that an
// owner served by this thread's event loop (SDL's clipboard window) can answer.
[[nodiscard]] SelectionText read_clipboard_selection(const std::function<void()>& pump,
                                                     std::chrono::milliseconds timeout);

} // namespace tavok_clipboard::detail
