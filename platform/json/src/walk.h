#pragma once
// One walk over a nested value, shared by skipping a value and building a tree of it: the
// walk reads the structure (brackets, commas, colons and the nesting budget), its steps
// read the scalars and the keys and keep what they want of them.

#include "cursor.h"

#include <cstddef>

namespace platform::json {

class WalkSteps {
public:
  virtual ~WalkSteps() = default;
  // At the first byte of a null, boolean, number or string (unread): consumes it.
  [[nodiscard]] virtual Result<void> scalar(Cursor& c, Kind kind) = 0;
  // After the opening bracket or brace of an array or object was consumed.
  virtual void open(Kind kind) = 0;
  // At a key's opening quote: consumes the key; the colon is left to the walk.
  [[nodiscard]] virtual Result<void> key(Cursor& c) = 0;
  // After the closing bracket or brace was consumed.
  virtual void close() = 0;
};

// Walks the value at the cursor with at most `levels` arrays and objects open inside it.
// It keeps its own stack of them, so deep input cannot exhaust the call stack.
[[nodiscard]] Result<void> walk_value(Cursor& c, std::size_t levels, Commas commas,
                                      WalkSteps& steps);

} // namespace platform::json
