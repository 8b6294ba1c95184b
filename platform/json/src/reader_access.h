#pragma once
// The steps of `Reader` over its private state. The value-tree parser takes the cursor and
// the pending colon from here and walks the rest itself.

#include "cursor.h"

namespace platform::json {

struct ReaderAccess {
  static Cursor cursor(Reader& r);
  // An error unless the innermost open container is of this kind.
  static Result<void> expect_open(const Reader& r, bool is_object);
  // Consumes the colon after a key, if one is due.
  static Result<void> settle_colon(Reader& r);
  // At '[' or '{': checks the nesting budget, consumes it and opens a level.
  static Result<void> enter(Reader& r, bool is_object);
  // Whether another element or key of the innermost array or object follows; leaves the
  // closing character unread.
  static Result<bool> has_next(Reader& r, Kind container);
  // Consumes the closing character of the innermost level.
  static void leave(Reader& r);
  // At the opening quote of a key: the key, with the colon left due.
  static Result<std::string> key(Reader& r);
};

} // namespace platform::json
