/*
 * UTF-8 helpers built on a shared decoder. Each scan calls decode at the current offset and moves
 * on by the sequence length, or by d.bad bytes when the bytes there are invalid and length is 0.
 * split and equals_ascii_nocase instead work on raw bytes, and to_lower goes through ICU.
 */
#include "text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>

namespace app_bus::text {
namespace {

using platform::unicode::append_utf8;
using platform::unicode::decode;
using platform::unicode::Decoded;
using platform::unicode::is_white_space;

} // namespace

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    // Each invalid stretch of d.bad bytes becomes one U+FFFD, while valid sequences are copied
    // unchanged.
    if (d.length == 0) {
      append_utf8(out, 0xFFFD);
      i += d.bad;
    } else {
      out.append(s.substr(i, d.length));
      i += d.length;
    }
  }
  return out;
}

std::vector<std::string> split_whitespace(std::string_view s) {
  std::vector<std::string> pieces;
  std::string current;
  bool in_piece = false;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    // Invalid bytes are never treated as white space, so they stay in the current piece.
    const std::size_t step = d.length == 0 ? d.bad : d.length;
    if (d.length != 0 && is_white_space(d.code_point)) {
      if (in_piece)
        pieces.push_back(std::move(current));
      current.clear();
      in_piece = false;
    } else {
      current.append(s.substr(i, step));
      in_piece = true;
    }
    i += step;
  }
  if (in_piece)
    pieces.push_back(std::move(current));
  return pieces;
}

// Pieces are views into s. For example, "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""}, and an
// empty s gives one empty piece.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(s.substr(start));
      return pieces;
    }
    pieces.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// An invalid stretch counts as one character, the same as the single U+FFFD that utf8_lossy puts
// in its place.
std::size_t char_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    i += d.length == 0 ? d.bad : d.length;
    ++count;
  }
  return count;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  // Only 'A' to 'Z' are folded; all other bytes, including UTF-8 lead and continuation bytes, must
  // match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

std::string to_lower(std::string_view s) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  // The root locale keeps the mapping free of language-specific rules such as the Turkish dotted
  // and dotless i.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

} // namespace app_bus::text
