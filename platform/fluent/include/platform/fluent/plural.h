#pragma once
// Cardinal plural categories by the CLDR rules of the languages the catalogs carry.

#include "platform/fluent/value.h"

#include <string_view>

namespace platform::fluent {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// "zero", "one", "two", "few", "many", "other": the identifiers of select-expression keys.
[[nodiscard]] std::string_view category_name(PluralCategory category);

// The category of `number` as shown (its visible fraction digits count) in `language`, a
// primary language subtag. Rules: es (one, many, other), en (one, other), qu (other); any
// other language gets "other".
[[nodiscard]] PluralCategory plural_category(std::string_view language, const Number& number);

} // namespace platform::fluent
