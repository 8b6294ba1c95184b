// Input-method events. The runtime never enables the platform input method and never
// produces one; the editor and the widgets that forward one use this type.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavok_entrada {

struct ImeEnabled {
  friend bool operator==(const ImeEnabled&, const ImeEnabled&) = default;
};
// The composition in progress; an empty text ends it. `cursor` is a (start, end) range
// within `text` as the input method reports it.
struct ImePreedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> cursor;
  friend bool operator==(const ImePreedit&, const ImePreedit&) = default;
};
struct ImeCommit {
  std::string text;
  friend bool operator==(const ImeCommit&, const ImeCommit&) = default;
};
struct ImeDisabled {
  friend bool operator==(const ImeDisabled&, const ImeDisabled&) = default;
};

using ImeEvent = std::variant<ImeEnabled, ImePreedit, ImeCommit, ImeDisabled>;

} // namespace tavok_entrada
