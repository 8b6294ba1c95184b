#pragma once
// Finding a text in the buffer and replacing matches as undoable edits. Nothing is cached:
// every call searches the whole text afresh.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"
#include "tavok_widget_text_editor_core/ops.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor_core {

struct FindQuery {
  std::string pattern;
  bool case_sensitive = true; // false: text and pattern compare in full Unicode lower case
};

// Character offsets of the buffer, start < end.
struct Match {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Match&, const Match&) = default;
};

// Leftmost, non-overlapping matches in ascending order. A case-insensitive match covers the
// whole characters whose lower-case forms matched, also where lower-casing changes a
// character's length.
[[nodiscard]] std::vector<Match> all_matches(const Buffer& b, const FindQuery& q);
// The first match starting at or after the caret, else (wrapping) the first of the text.
[[nodiscard]] std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const FindQuery& q,
                                                           const Cursor& c);
// The last match ending before the caret, else (wrapping) the last of the text.
[[nodiscard]] std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const FindQuery& q,
                                                           const Cursor& c);
// Selects the next match and replaces it.
std::optional<EditDelta> replace_next(Buffer& b, const FindQuery& q, Cursor& c,
                                      std::string_view replacement);
// Replaces every match in one delta; the count of matches replaced beside it.
std::optional<std::pair<EditDelta, std::size_t>>
replace_all(Buffer& b, const FindQuery& q, Cursor& c, std::string_view replacement);

} // namespace tavok_widget_text_editor_core
