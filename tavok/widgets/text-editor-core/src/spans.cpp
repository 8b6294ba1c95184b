/*
 * Stores per-line syntax spans compactly and provides helpers that build and normalise them.
 * SpanLines keeps its lines in blocks of at most 64 encoded lines, each a byte run inside a Block.
 * m_first holds each block's first line index, so locate can binary-search for a line, and reads
 * decode that line's bytes into a SpanLine on demand. Blocks are held by shared_ptr: push_back
 * copies the last block before writing whenever another owner still holds it, and splice rebuilds
 * only the blocks an edit touches, then renumbers m_first from there on. The free functions split
 * text into lines, lex plain text, pad spans to cover a line, and classify punctuation tokens and
 * leading capitals.
 */
#include "tavok_widget_text_editor_core/spans.h"

#include "lexing.h"

#include "platform/unicode/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <stdexcept>

namespace tavok_widget_text_editor_core {

// A line's spans as bytes: per span one head byte (kind in the low four bits, 0x10 when the
// span does not start where the previous one ended, the length in the top three bits when it
// is below 7), then the start's distance from the previous end and the length as
// zigzag varints when the head byte does not hold them. A covering line of short tokens thus
// takes one byte per span.
struct SpanLines::Block {
  // Cumulative offsets, so line i occupies [ends[i-1], ends[i]) and its size needs no separate
  // field.
  std::vector<std::uint32_t> ends; // end of each line's bytes in `data`
  std::vector<std::uint8_t> data;

  [[nodiscard]] std::size_t lines() const { return ends.size(); }
  [[nodiscard]] std::pair<const std::uint8_t*, const std::uint8_t*> line(std::size_t i) const {
    const std::uint32_t from = i == 0 ? 0 : ends[i - 1];
    return {data.data() + from, data.data() + ends[i]};
  }
  void append_raw(const std::uint8_t* from, const std::uint8_t* to) {
    data.insert(data.end(), from, to);
    ends.push_back(static_cast<std::uint32_t>(data.size()));
  }
};

namespace {

constexpr std::size_t kBlockLines = 64;
constexpr std::uint8_t kExplicitStart = 0x10;
constexpr std::uint8_t kKindEscape = 0x0F;
constexpr std::uint8_t kLengthEscape = 7;

// Little-endian base-128: seven bits per byte, high bit set on every byte but the last, so 300
// becomes 0xAC 0x02.
void put_varint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// Advances p past the varint it reads and expects a terminating byte before the buffer ends.
std::uint64_t get_varint(const std::uint8_t*& p) {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80))
      return v;
  }
}

// Differences wrap as unsigned words, so every pair of columns round-trips.
std::uint64_t zigzag(std::uint64_t d) {
  const auto s = static_cast<std::int64_t>(d);
  return (static_cast<std::uint64_t>(s) << 1) ^ static_cast<std::uint64_t>(s >> 63);
}

// Inverse of zigzag: ~(z & 1) + 1 is the negation of the low bit, all ones for odd z. With start 2
// after prev_end 5, zigzag gives 5, and unzigzag(5) = 2 ^ ~0 = -3 as a wrapped word, so 5 + (-3)
// restores 2.
std::uint64_t unzigzag(std::uint64_t z) {
  return (z >> 1) ^ (~(z & 1) + 1);
}

// Example: a span {3, 5} after prev_end 0 gets head kind | 0x10 | 2 << 5, then zigzag(3) = 6 as
// one varint byte. A following span {5, 6} needs only its head byte.
void encode(const SpanLine& line, std::vector<std::uint8_t>& out) {
  std::size_t prev_end = 0;
  for (const Span& s : line) {
    const auto kind = static_cast<std::uint8_t>(s.kind);
    const std::size_t length = s.end - s.start; // wraps when end < start
    std::uint8_t head = kind < kKindEscape ? kind : kKindEscape;
    if (s.start != prev_end)
      head |= kExplicitStart;
    head |= static_cast<std::uint8_t>((length < kLengthEscape ? length : kLengthEscape) << 5);
    out.push_back(head);
    if (kind >= kKindEscape)
      out.push_back(kind);
    if (s.start != prev_end)
      put_varint(out, zigzag(s.start - prev_end));
    if (length >= kLengthEscape)
      put_varint(out, zigzag(length));
    prev_end = s.end;
  }
}

// Mirrors encode field for field: head, optional kind byte, optional start gap, optional length.
// The bytes must come from encode, since nothing here checks that a varint stays inside [p, end).
SpanLine decode(const std::uint8_t* p, const std::uint8_t* end) {
  SpanLine line;
  std::size_t prev_end = 0;
  while (p < end) {
    const std::uint8_t head = *p++;
    std::uint8_t kind = head & 0x0F;
    if (kind == kKindEscape)
      kind = *p++;
    std::size_t start = prev_end;
    if (head & kExplicitStart)
      start = prev_end + unzigzag(get_varint(p));
    std::size_t length = head >> 5;
    if (length == kLengthEscape)
      length = unzigzag(get_varint(p));
    line.push_back({start, start + length, static_cast<SpanKind>(kind)});
    prev_end = start + length;
  }
  return line;
}

} // namespace

SpanLines::SpanLines(std::initializer_list<SpanLine> lines) {
  for (const SpanLine& l : lines)
    push_back(l);
}

// upper_bound finds the first block starting after line, and the block before it holds the line.
// The result is meaningful only for line < m_size with at least one block, which at() checks and
// operator[] does not.
std::pair<std::size_t, std::size_t> SpanLines::locate(std::size_t line) const {
  const auto it = std::upper_bound(m_first.begin(), m_first.end(), line);
  const auto b = static_cast<std::size_t>(it - m_first.begin()) - 1;
  return {b, line - m_first[b]};
}

SpanLine SpanLines::operator[](std::size_t line) const {
  const auto [b, i] = locate(line);
  const auto [from, to] = m_blocks[b]->line(i);
  return decode(from, to);
}

SpanLine SpanLines::at(std::size_t line) const {
  if (line >= m_size)
    throw std::out_of_range("SpanLines::at");
  return (*this)[line];
}

// A new block starts whenever the last one holds 64 lines. Otherwise the line is appended to the
// last block, which is copied first if another SpanLines still shares it.
void SpanLines::push_back(const SpanLine& line) {
  if (m_blocks.empty() || m_blocks.back()->lines() >= kBlockLines) {
    m_blocks.push_back(std::make_shared<Block>());
    m_first.push_back(m_size);
  } else if (m_blocks.back().use_count() > 1) {
    m_blocks.back() = std::make_shared<Block>(*m_blocks.back()); // shared: copy before writing
  }
  Block& block = *m_blocks.back();
  encode(line, block.data);
  block.ends.push_back(static_cast<std::uint32_t>(block.data.size()));
  ++m_size;
}

void SpanLines::clear() {
  m_blocks.clear();
  m_first.clear();
  m_size = 0;
}

void SpanLines::splice(std::size_t first, std::size_t last, const SpanLines& lines) {
  last = std::min(last, m_size);
  first = std::min(first, last);
  // Blocks [from_block, to_block) are rebuilt: the kept lines of the first before the new
  // ones, the kept lines of the last after them.
  const std::size_t from_block = first < m_size ? locate(first).first : m_blocks.size();
  std::size_t to_block = from_block;
  std::size_t tail_from = 0; // first kept line of block to_block - 1
  if (last < m_size) {
    const auto [b, i] = locate(last);
    // When last opens a block, that block is kept whole; otherwise it is rebuilt from its line i
    // on.
    to_block = i == 0 ? b : b + 1;
    tail_from = i;
  } else {
    to_block = m_blocks.size();
  }
  std::vector<std::shared_ptr<Block>> fresh;
  // Copies encoded bytes as they are, without decoding, and opens a new block every 64 lines. As a
  // result, blocks after a splice may hold fewer than 64 lines, and no empty block is created.
  const auto add = [&](const std::uint8_t* from, const std::uint8_t* to) {
    if (fresh.empty() || fresh.back()->lines() >= kBlockLines)
      fresh.push_back(std::make_shared<Block>());
    fresh.back()->append_raw(from, to);
  };
  if (from_block < m_blocks.size()) {
    const Block& head = *m_blocks[from_block];
    for (std::size_t i = 0; i < first - m_first[from_block]; ++i) {
      const auto [from, to] = head.line(i);
      add(from, to);
    }
  }
  for (const auto& block : lines.m_blocks) {
    for (std::size_t i = 0; i < block->lines(); ++i) {
      const auto [from, to] = block->line(i);
      add(from, to);
    }
  }
  if (last < m_size && tail_from > 0) {
    const Block& tail = *m_blocks[to_block - 1];
    for (std::size_t i = tail_from; i < tail.lines(); ++i) {
      const auto [from, to] = tail.line(i);
      add(from, to);
    }
  }
  const auto at = static_cast<std::ptrdiff_t>(from_block);
  m_blocks.erase(m_blocks.begin() + at, m_blocks.begin() + static_cast<std::ptrdiff_t>(to_block));
  m_blocks.insert(m_blocks.begin() + at, fresh.begin(), fresh.end());
  m_size = m_size - (last - first) + lines.m_size;
  m_first.resize(m_blocks.size());
  // Blocks before from_block are unchanged, so numbering resumes from the end of the previous one.
  std::size_t line =
      from_block == 0 ? 0 : m_first[from_block - 1] + m_blocks[from_block - 1]->lines();
  for (std::size_t b = from_block; b < m_blocks.size(); ++b) {
    m_first[b] = line;
    line += m_blocks[b]->lines();
  }
}

// Walks both sides line by line rather than block by block, because equal contents can be split
// into blocks differently after splices. Comparing encoded bytes is enough, since encode produces
// one byte form per span list.
bool operator==(const SpanLines& a, const SpanLines& b) {
  if (a.m_size != b.m_size)
    return false;
  std::size_t ab = 0, ai = 0, bb = 0, bi = 0;
  for (std::size_t n = 0; n < a.m_size; ++n) {
    while (ai >= a.m_blocks[ab]->lines()) {
      ++ab;
      ai = 0;
    }
    while (bi >= b.m_blocks[bb]->lines()) {
      ++bb;
      bi = 0;
    }
    const auto [af, at] = a.m_blocks[ab]->line(ai++);
    const auto [bf, bt] = b.m_blocks[bb]->line(bi++);
    if (!std::equal(af, at, bf, bt))
      return false;
  }
  return true;
}

// Always yields at least one view, even for empty text, because a line is pushed before line_at's
// next position is checked.
std::vector<std::string_view> iterate_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::optional<std::size_t> at = 0; at;) {
    const sintaxis::detail::LineCut cut = sintaxis::detail::line_at(text, *at);
    lines.push_back(cut.line);
    at = cut.next;
  }
  return lines;
}

SpanLines plain_lines(std::string_view text) {
  return sintaxis::detail::lex_all(text, sintaxis::detail::plain_lexer());
}

// Expects spans ordered by start. For line_len 8 with {2,4,K} and {3,6,S}, the output is
// {0,2,Plain}, {2,4,K}, {4,6,S} and {6,8,Plain}: the overlap is cut at the cursor, and spans
// ending at or before the cursor are dropped.
SpanLine fill_gaps(SpanLine spans, std::size_t line_len) {
  if (spans.empty())
    return {{0, line_len, SpanKind::Plain}};
  SpanLine out;
  out.reserve(spans.size() * 2 + 1);
  std::size_t cursor = 0;
  for (const Span& s : spans) {
    // The gap moves the cursor too, so an empty span right after it is dropped below.
    if (s.start > cursor) {
      out.push_back({cursor, s.start, SpanKind::Plain});
      cursor = s.start;
    }
    if (s.end > cursor) {
      out.push_back({cursor, s.end, s.kind}); // from its start or where an overlap ends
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

// Only tokens made entirely of ASCII punctuation qualify. The single characters listed and the
// tokens "::", "->" and "=>" are Punctuation, so "->" is Punctuation and "+=" is Operator.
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

// ASCII A–Z is answered directly; other code points above 0xBF go to ICU's uppercase property.
// Other ASCII characters, 0x80–0xBF and an undecodable first character count as not capitalised.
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
