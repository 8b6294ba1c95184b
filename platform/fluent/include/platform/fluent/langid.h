#pragma once
// BCP 47 language identifiers (the Unicode language identifier subset: language, script,
// region and variants; no extensions).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fluent {

struct LanguageIdentifierError {
  std::string description; // e.g. "invalid language subtag 'x'"
};

struct LanguageIdentifier {
  std::string language;              // lower case, "und" when unknown
  std::optional<std::string> script; // title case, "Latn"
  std::optional<std::string> region; // upper case, "PE", or three digits
  std::vector<std::string> variants; // lower case

  // Subtags may be separated by "-" or "_" and written in any letter case; the result is in
  // canonical case.
  [[nodiscard]] static std::expected<LanguageIdentifier, LanguageIdentifierError>
  parse(std::string_view tag);
  // "es-PE", subtags joined by "-".
  [[nodiscard]] std::string to_string() const;
};

} // namespace platform::fluent
