#pragma once
// Values that flow through formatting: strings and numbers, and the named argument set.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::fluent {

struct Number {
  double value = 0;
  // Digits shown after the decimal point at least; a literal `1.50` keeps its two.
  std::optional<int> minimum_fraction_digits;

  // Parses a number literal as written (`-12.50`); none when it is not one.
  [[nodiscard]] static std::optional<Number> from_literal(std::string_view text);
  // The text shown for the number: shortest round-trip form, padded to the minimum fraction
  // digits, never in exponent notation.
  [[nodiscard]] std::string format() const;
};

using Value = std::variant<std::string, Number>;

// Named arguments of one formatting call. Small sets are the norm, so a flat list suffices;
// a later `set` of the same name replaces the earlier value.
class Args {
public:
  void set(std::string name, Value value);
  [[nodiscard]] const Value* get(std::string_view name) const;
  [[nodiscard]] bool empty() const { return m_items.empty(); }
  [[nodiscard]] std::size_t size() const { return m_items.size(); }

private:
  std::vector<std::pair<std::string, Value>> m_items;
};

} // namespace platform::fluent
