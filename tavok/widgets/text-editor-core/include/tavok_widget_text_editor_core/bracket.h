#pragma once
// The partner of the bracket at or just before the caret: ( ), [ ] and { }. Only brackets of
// the scanned kind count; strings and comments are not considered.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"

#include <optional>
#include <utility>

namespace tavok_widget_text_editor_core {

// (position of the bracket, position of its partner).
[[nodiscard]] std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b,
                                                                   const Cursor& c);

} // namespace tavok_widget_text_editor_core
