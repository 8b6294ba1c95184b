#include "platform/fluent/plural.h"

#include <algorithm>

namespace platform::fluent {
namespace {

// The CLDR operands the rules below need, read off the number as it is shown, so that
// "1.0" (v = 1) and "1" (v = 0) differ as the rules require. Integer parts are kept as digit
// strings: a huge number must not overflow into a wrong category.
struct Operands {
  std::string integer;  // i, without sign or leading zeros ("0" for zero)
  std::string fraction; // the visible fraction digits; v is its length
  [[nodiscard]] bool fraction_is_zero() const {
    return std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
  }
};

Operands operands_of(const Number& number) {
  std::string text = number.format();
  if (!text.empty() && text[0] == '-')
    text.erase(0, 1);
  Operands ops;
  const auto dot = text.find('.');
  ops.integer = text.substr(0, dot);
  if (dot != std::string::npos)
    ops.fraction = text.substr(dot + 1);
  const auto first = ops.integer.find_first_not_of('0');
  ops.integer = first == std::string::npos ? "0" : ops.integer.substr(first);
  return ops;
}

PluralCategory spanish(const Operands& ops) {
  // one: n = 1
  if (ops.integer == "1" && ops.fraction_is_zero())
    return PluralCategory::One;
  // many: i != 0 and i % 1000000 = 0 and v = 0
  if (ops.fraction.empty() && ops.integer != "0" && ops.integer.size() > 6 &&
      ops.integer.ends_with("000000")) {
    return PluralCategory::Many;
  }
  return PluralCategory::Other;
}

PluralCategory english(const Operands& ops) {
  // one: i = 1 and v = 0
  if (ops.integer == "1" && ops.fraction.empty())
    return PluralCategory::One;
  return PluralCategory::Other;
}

} // namespace

std::string_view category_name(PluralCategory category) {
  switch (category) {
  case PluralCategory::Zero:
    return "zero";
  case PluralCategory::One:
    return "one";
  case PluralCategory::Two:
    return "two";
  case PluralCategory::Few:
    return "few";
  case PluralCategory::Many:
    return "many";
  case PluralCategory::Other:
    return "other";
  }
  return "other";
}

PluralCategory plural_category(std::string_view language, const Number& number) {
  if (language == "es")
    return spanish(operands_of(number));
  if (language == "en")
    return english(operands_of(number));
  return PluralCategory::Other; // qu and every language without rules here
}

} // namespace platform::fluent
