/*
 * Parses a language tag into canonical form and prints it back. parse splits on '-' or '_' and
 * rejects empty subtags. It then reads in fixed order: a required language, an optional
 * four-letter script, an optional region, and variants up to the end. Each optional slot is taken
 * only when the next subtag fits its shape, so "es-PE" skips the script and sets the region. Case
 * is normalized during parsing, so to_string just joins the stored subtags with "-".
 */
#include "platform/fluent/langid.h"

#include <algorithm>

namespace platform::fluent {
namespace {

bool all_of(std::string_view s, bool (*pred)(char)) {
  return std::all_of(s.begin(), s.end(), pred);
}
bool alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool alnum(char c) {
  return alpha(c) || digit(c);
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Languages are 2–3 or 5–8 letters; four letters are left to scripts.
bool is_language(std::string_view s) {
  return ((s.size() >= 2 && s.size() <= 3) || (s.size() >= 5 && s.size() <= 8)) && all_of(s, alpha);
}
bool is_script(std::string_view s) {
  return s.size() == 4 && all_of(s, alpha);
}
bool is_region(std::string_view s) {
  return (s.size() == 2 && all_of(s, alpha)) || (s.size() == 3 && all_of(s, digit));
}
// A variant is 5–8 alphanumerics, or four beginning with a digit. So "1996" is a variant, while a
// four-letter subtag like "abcd" is not.
bool is_variant(std::string_view s) {
  return ((s.size() >= 5 && s.size() <= 8) && all_of(s, alnum)) ||
         (s.size() == 4 && digit(s[0]) && all_of(s, alnum));
}

} // namespace

std::expected<LanguageIdentifier, LanguageIdentifierError>
LanguageIdentifier::parse(std::string_view tag) {
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  // Runs to tag.size() inclusive so that the last subtag is pushed. An empty tag or a trailing
  // "en-" therefore yields an empty subtag, which is rejected, and subtags[0] always exists below.
  for (std::size_t i = 0; i <= tag.size(); ++i) {
    if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
      subtags.push_back(tag.substr(start, i - start));
      start = i + 1;
    }
  }
  for (std::string_view s : subtags) {
    if (s.empty())
      return std::unexpected(LanguageIdentifierError{"empty subtag"});
  }
  if (!is_language(subtags[0])) {
    return std::unexpected(
        LanguageIdentifierError{"invalid language subtag '" + std::string(subtags[0]) + "'"});
  }
  LanguageIdentifier id;
  id.language = lowered(subtags[0]);
  std::size_t k = 1;
  // At most one script and one region are taken. In "en-US-GB", GB is two letters, which is no
  // variant, so it fails as "invalid subtag 'GB'".
  if (k < subtags.size() && is_script(subtags[k])) {
    std::string script = lowered(subtags[k++]);
    // Title case: "LATN" becomes "latn" and then "Latn".
    script[0] = upper(script[0]);
    id.script = std::move(script);
  }
  if (k < subtags.size() && is_region(subtags[k])) {
    std::string region(subtags[k++]);
    std::transform(region.begin(), region.end(), region.begin(), upper);
    id.region = std::move(region);
  }
  for (; k < subtags.size(); ++k) {
    if (!is_variant(subtags[k])) {
      return std::unexpected(
          LanguageIdentifierError{"invalid subtag '" + std::string(subtags[k]) + "'"});
    }
    std::string variant = lowered(subtags[k]);
    // Variants are compared after lowering, so "ca-valencia-VALENCIA" is caught as a repeat.
    if (std::find(id.variants.begin(), id.variants.end(), variant) != id.variants.end()) {
      return std::unexpected(LanguageIdentifierError{"repeated variant '" + variant + "'"});
    }
    id.variants.push_back(std::move(variant));
  }
  return id;
}

std::string LanguageIdentifier::to_string() const {
  std::string out = language;
  if (script)
    out += "-" + *script;
  if (region)
    out += "-" + *region;
  for (const std::string& v : variants)
    out += "-" + v;
  return out;
}

} // namespace platform::fluent
