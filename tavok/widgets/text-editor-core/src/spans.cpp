#include "tavok_widget_text_editor_core/spans.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "platform/unicode/utf8.h"

#include <unicode/uchar.h>

namespace tavok_widget_text_editor_core {

std::vector<std::string_view> iterate_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (b > 0x0D && b != 0xC2 && b != 0xE2)
      continue;
    if (b == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    } else if (b == '\r') {
      if (i + 1 < n && p[i + 1] == '\n')
        continue; // the LF ends this break; the CR stays in the line
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    } else if (b == 0x0B || b == 0x0C) {
      lines.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    } else if (b == 0xC2 && i + 1 < n && p[i + 1] == 0x85) {
      lines.push_back(text.substr(start, i + 2 - start));
      start = i + 2;
      i += 1;
    } else if (b == 0xE2 && i + 2 < n && p[i + 1] == 0x80 &&
               (p[i + 2] == 0xA8 || p[i + 2] == 0xA9)) {
      lines.push_back(text.substr(start, i + 3 - start));
      start = i + 3;
      i += 2;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

SpanLines plain_lines(std::string_view text) {
  SpanLines out;
  for (std::string_view line : iterate_lines(text))
    out.push_back({{0, count_chars(line), SpanKind::Plain}});
  return out;
}

SpanLine fill_gaps(SpanLine spans, std::size_t line_len) {
  if (spans.empty())
    return {{0, line_len, SpanKind::Plain}};
  SpanLine out;
  out.reserve(spans.size() * 2 + 1);
  std::size_t cursor = 0;
  for (const Span& s : spans) {
    if (s.start > cursor)
      out.push_back({cursor, s.start, SpanKind::Plain});
    if (s.end > cursor) {
      out.push_back({std::max(s.start, cursor), s.end, s.kind});
      cursor = s.end;
    }
  }
  if (cursor < line_len)
    out.push_back({cursor, line_len, SpanKind::Plain});
  // Only zero-width spans on an empty line: it still gets its one span.
  if (out.empty())
    out.push_back({0, line_len, SpanKind::Plain});
  return out;
}

std::optional<SpanKind> simbolo(std::string_view token) {
  if (token.empty())
    return std::nullopt;
  for (char c : token) {
    const bool punct = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                       (c >= '{' && c <= '~');
    if (!punct)
      return std::nullopt;
  }
  if (token.size() == 1 && std::string_view("#(),.:;[]{}").find(token[0]) != std::string_view::npos)
    return SpanKind::Punctuation;
  if (token == "::" || token == "->" || token == "=>")
    return SpanKind::Punctuation;
  return SpanKind::Operator;
}

bool empieza_en_mayuscula(std::string_view text) {
  if (text.empty())
    return false;
  const auto d = platform::unicode::decode(text, 0);
  if (d.length == 0)
    return false;
  const char32_t c = d.code_point;
  if (c >= 'A' && c <= 'Z')
    return true;
  return c > 0xBF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

} // namespace tavok_widget_text_editor_core
