/*
 * Parses number literals into Number, prints a Number in fixed notation padded to its minimum
 * fraction digits, and stores call arguments as name-value pairs. The count of digits after a
 * literal's dot becomes the Number's minimum, so "-0012.50" prints as "-12.50".
 */
#include "platform/fluent/value.h"

#include <array>
#include <charconv>
#include <cmath>

namespace platform::fluent {

std::optional<Number> Number::from_literal(std::string_view text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // The fixed format rejects exponents such as "1e5", and the whole text must be consumed.
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || end != last || text.empty())
    return std::nullopt;
  Number number{.value = value};
  if (const auto dot = text.find('.'); dot != std::string_view::npos) {
    number.minimum_fraction_digits = static_cast<int>(text.size() - dot - 1);
  }
  return number;
}

std::string Number::format() const {
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
  std::array<char, 400> buffer{};
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer.data(), end) : std::string("NaN");
  // Dropping the sign, rather than assigning "0", keeps g++ 12 under the sanitizers from a
  // false -Wrestrict warning about the assignment's copy.
  if (text == "-0")
    text.erase(0, 1);
  // Padding only appends zeros and never trims: 1.5 with a minimum of 3 gives "1.500", and 2 with
  // 1 gives "2.0".
  if (minimum_fraction_digits && *minimum_fraction_digits > 0) {
    const auto dot = text.find('.');
    const std::size_t have = dot == std::string::npos ? 0 : text.size() - dot - 1;
    if (dot == std::string::npos)
      text += '.';
    const auto want = static_cast<std::size_t>(*minimum_fraction_digits);
    if (have < want)
      text.append(want - have, '0');
  }
  return text;
}

// Setting an existing name replaces its value in place, and new names are appended, so each name
// has at most one entry.
void Args::set(std::string name, Value value) {
  for (auto& [n, v] : m_items) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  m_items.emplace_back(std::move(name), std::move(value));
}

const Value* Args::get(std::string_view name) const {
  for (const auto& [n, v] : m_items) {
    if (n == name)
      return &v;
  }
  return nullptr;
}

} // namespace platform::fluent
