// Rope operations: the descents that convert indices, the copies out, and edits (in place
// when the chunk has room, by split and join otherwise).

#include "platform/rope/rope.h"

#include "chunk.h"
#include "tree.h"

#include <cstdio>
#include <cstdlib>

namespace platform::rope {

using detail::Tree;

namespace {

[[noreturn]] void out_of_range(const char* what, std::size_t value, std::size_t limit) {
  std::fprintf(stderr, "rope: %s %zu out of range (limit %zu)\n", what, value, limit);
  std::abort();
}

// The node whose chunk holds character c, preferring the earlier chunk at a seam (so an
// offset at a chunk's end lands in that chunk); `local` is c within the chunk and `before`
// the summary of all text before the chunk.
struct Place {
  const Node* node = nullptr;
  std::size_t local = 0;
  Summary before;
};

Place locate(const Node* n, std::size_t c) {
  Place p;
  while (n) {
    const std::size_t lc = detail::sum_of(n->left).chars;
    if (n->left && c <= lc) {
      n = n->left.get();
      continue;
    }
    p.before = combine(p.before, detail::sum_of(n->left));
    c -= lc;
    if (c <= n->own.chars || !n->right) {
      p.node = n;
      p.local = c;
      return p;
    }
    p.before = combine(p.before, n->own);
    c -= n->own.chars;
    n = n->right.get();
  }
  return p;
}

// The node whose chunk holds the l-th line break (l >= 1), the summary of all text before
// the chunk and the characters before it; no node when the text holds fewer breaks.
struct BreakPlace {
  const Node* node = nullptr;
  Summary before;
  std::size_t base = 0;
};

BreakPlace locate_break(const Node* n, std::size_t l) {
  BreakPlace p;
  while (n) {
    const Summary with_left = combine(p.before, detail::sum_of(n->left));
    if (n->left && with_left.breaks >= l) {
      n = n->left.get();
      continue;
    }
    p.before = with_left;
    p.base += detail::sum_of(n->left).chars;
    if (combine(p.before, n->own).breaks >= l) {
      p.node = n;
      return p;
    }
    p.before = combine(p.before, n->own);
    p.base += n->own.chars;
    n = n->right.get();
  }
  return p;
}

// Visits the chunk pieces that overlap characters [start, end), in order.
template <class Visit>
void visit_range(const Node* n, std::size_t start, std::size_t end, Visit& visit) {
  if (!n || start >= end)
    return;
  const std::size_t lc = detail::sum_of(n->left).chars;
  if (start < lc)
    visit_range(n->left.get(), start, std::min(end, lc), visit);
  const std::size_t own = n->own.chars;
  if (start < lc + own && end > lc) {
    const std::size_t a = start > lc ? start - lc : 0;
    const std::size_t b = std::min(end - lc, own);
    std::string_view chunk = n->chunk;
    const std::size_t ba = detail::byte_of_char(chunk, a);
    const std::size_t bb =
        b == own ? chunk.size() : ba + detail::byte_of_char(chunk.substr(ba), b - a);
    visit(chunk.substr(ba, bb - ba));
  }
  if (end > lc + own)
    visit_range(n->right.get(), start > lc + own ? start - lc - own : 0, end - lc - own, visit);
}

template <class Visit> void visit_all(const Node* n, Visit& visit) {
  if (!n)
    return;
  visit_all(n->left.get(), visit);
  visit(std::string_view(n->chunk));
  visit_all(n->right.get(), visit);
}

// Runs `edit` on the chunk holding c (as `locate` picks it) and refreshes the summaries on
// the way back up; false, and nothing changed, when `edit` declines.
template <class Edit> bool edit_in_place(Node* n, std::size_t c, Edit& edit) {
  const std::size_t lc = detail::sum_of(n->left).chars;
  bool done = false;
  if (n->left && c <= lc) {
    done = edit_in_place(n->left.get(), c, edit);
  } else if (c - lc <= n->own.chars || !n->right) {
    done = edit(*n, c - lc);
    if (done)
      n->own = summarize(n->chunk);
  } else {
    done = edit_in_place(n->right.get(), c - lc - n->own.chars, edit);
  }
  if (done)
    detail::update(*n);
  return done;
}

} // namespace

Rope::Rope() = default;
Rope::Rope(std::string_view text) : m_root(detail::build(detail::sanitize(text))) {}
Rope::Rope(const Rope& other) : m_root(detail::clone(other.m_root)) {}
Rope& Rope::operator=(const Rope& other) {
  if (this != &other)
    m_root = detail::clone(other.m_root);
  return *this;
}
Rope::Rope(Rope&&) noexcept = default;
Rope& Rope::operator=(Rope&&) noexcept = default;
Rope::~Rope() = default;

std::size_t Rope::len_bytes() const {
  return detail::sum_of(m_root).bytes;
}
std::size_t Rope::len_chars() const {
  return detail::sum_of(m_root).chars;
}
std::size_t Rope::len_breaks() const {
  return detail::sum_of(m_root).breaks;
}

std::size_t Rope::char_to_byte(std::size_t c) const {
  if (c > len_chars())
    out_of_range("char index", c, len_chars());
  if (c == len_chars())
    return len_bytes();
  const Place p = locate(m_root.get(), c);
  return p.before.bytes + detail::byte_of_char(p.node->chunk, p.local);
}

std::size_t Rope::char_to_line(std::size_t c) const {
  if (c > len_chars())
    out_of_range("char index", c, len_chars());
  if (c == 0)
    return 0;
  const Place p = locate(m_root.get(), c);
  const std::string_view chunk = p.node->chunk;
  const detail::PrefixBreaks prefix = detail::prefix_breaks(chunk, p.local, p.before.last_cr);
  const std::size_t breaks = p.before.breaks + prefix.breaks;
  // An offset between a CR and its LF still belongs to the CR's line.
  if (prefix.ends_cr && c < len_chars()) {
    const bool lf_next =
        prefix.next < chunk.size() ? chunk[prefix.next] == '\n' : char_at(c) == U'\n';
    if (lf_next)
      return breaks - 1;
  }
  return breaks;
}

std::size_t Rope::line_to_char(std::size_t l) const {
  if (l > len_lines())
    out_of_range("line index", l, len_lines());
  if (l == 0)
    return 0;
  if (l == len_lines())
    return len_chars();
  // Smallest offset e whose prefix holds l breaks, then past the LF of a CR LF.
  const BreakPlace p = locate_break(m_root.get(), l);
  if (!p.node)
    return len_chars();
  const detail::BreakScan s = detail::scan_breaks(p.node->chunk, p.before.last_cr, p.before.breaks,
                                                  [l](std::size_t k) { return k >= l; });
  std::size_t e = p.base + s.chars;
  if (s.last_was_cr && e < len_chars() && char_at(e) == U'\n')
    ++e;
  return e;
}

Rope::LineBounds Rope::line_bounds(std::size_t l) const {
  if (l >= len_lines())
    out_of_range("line index", l, len_lines());
  auto slow = [&] {
    LineBounds b{line_to_char(l), line_to_char(l + 1), false};
    b.ends_with_lf = b.next > b.start && char_at(b.next - 1) == U'\n';
    return b;
  };
  // 1. The chunk and byte where the line starts.
  const Node* n = m_root.get();
  if (!n)
    return {};
  std::size_t start = 0;
  std::size_t byte = 0;
  if (l == 0) {
    while (n->left)
      n = n->left.get();
  } else {
    const BreakPlace p = locate_break(n, l);
    if (!p.node)
      return slow();
    n = p.node;
    const detail::BreakScan s = detail::scan_breaks(n->chunk, p.before.last_cr, p.before.breaks,
                                                    [l](std::size_t k) { return k >= l; });
    start = p.base + s.chars;
    byte = s.bytes;
    if (s.last_was_cr) {
      if (byte >= n->chunk.size())
        return slow(); // its LF, if any, is in the next chunk
      if (n->chunk[byte] == '\n') {
        ++start;
        ++byte;
      }
    }
  }
  // 2. The next break in the same chunk, when it lies there whole.
  const std::string_view rest = std::string_view(n->chunk).substr(byte);
  const detail::BreakScan t = detail::scan_breaks(rest, false, 0, [](std::size_t) { return true; });
  if (!t.stopped)
    return slow();
  LineBounds b{start, start + t.chars, rest[t.bytes - 1] == '\n'};
  if (t.last_was_cr) {
    if (t.bytes >= rest.size())
      return slow();
    if (rest[t.bytes] == '\n') {
      ++b.next;
      b.ends_with_lf = true;
    }
  }
  return b;
}

std::size_t Rope::line_to_byte(std::size_t l) const {
  return char_to_byte(line_to_char(l));
}

std::size_t Rope::lfs_before(std::size_t c) const {
  if (c > len_chars())
    out_of_range("char index", c, len_chars());
  if (c == len_chars())
    return detail::sum_of(m_root).lfs;
  const Place p = locate(m_root.get(), c);
  std::size_t lfs = p.before.lfs;
  const std::string_view chunk = p.node->chunk;
  const std::size_t cut = detail::byte_of_char(chunk, p.local);
  for (std::size_t i = 0; i < cut; ++i)
    lfs += chunk[i] == '\n' ? 1 : 0;
  return lfs;
}

std::size_t Rope::lf_row_to_byte(std::size_t k) const {
  if (k > detail::sum_of(m_root).lfs)
    out_of_range("LF row", k, detail::sum_of(m_root).lfs);
  if (k == 0)
    return 0;
  std::size_t lfs = 0;
  std::size_t bytes = 0;
  const Node* n = m_root.get();
  while (n) {
    const Summary& left = detail::sum_of(n->left);
    if (lfs + left.lfs >= k) {
      n = n->left.get();
      continue;
    }
    lfs += left.lfs;
    bytes += left.bytes;
    if (lfs + n->own.lfs >= k) {
      for (std::size_t i = 0; i < n->chunk.size(); ++i) {
        if (n->chunk[i] == '\n' && ++lfs == k)
          return bytes + i + 1;
      }
    }
    lfs += n->own.lfs;
    bytes += n->own.bytes;
    n = n->right.get();
  }
  return len_bytes();
}

char32_t Rope::char_at(std::size_t c) const {
  if (c >= len_chars())
    out_of_range("char index", c, len_chars());
  // Characters at a chunk's end belong to the next chunk's start.
  const Place p = locate(m_root.get(), c + 1);
  const std::string_view chunk = p.node->chunk;
  return detail::decode_at(chunk, detail::byte_of_char(chunk, p.local - 1));
}

std::string Rope::slice(std::size_t start, std::size_t end) const {
  if (end > len_chars() || start > end)
    out_of_range("slice end", end, len_chars());
  std::string out;
  auto append = [&](std::string_view piece) { out.append(piece); };
  visit_range(m_root.get(), start, end, append);
  return out;
}

std::string Rope::line(std::size_t l) const {
  if (l >= len_lines())
    out_of_range("line index", l, len_lines());
  return slice(line_to_char(l), line_to_char(l + 1));
}

std::string Rope::to_string() const {
  std::string out;
  out.reserve(len_bytes());
  auto append = [&](std::string_view piece) { out.append(piece); };
  visit_all(m_root.get(), append);
  return out;
}

void Rope::insert(std::size_t at, std::string_view raw) {
  if (at > len_chars())
    out_of_range("insert index", at, len_chars());
  if (raw.empty())
    return;
  const std::string text = detail::sanitize(raw);
  if (!m_root) {
    m_root = detail::build(text);
    return;
  }
  auto grow = [&](Node& n, std::size_t local) {
    if (n.chunk.size() + text.size() > detail::kMaxChunk)
      return false;
    n.chunk.insert(detail::byte_of_char(n.chunk, local), text);
    return true;
  };
  if (edit_in_place(m_root.get(), at, grow))
    return;
  auto [left, right] = detail::split(std::move(m_root), at);
  m_root = detail::join2(detail::join2(std::move(left), detail::build(text)), std::move(right));
}

void Rope::remove(std::size_t start, std::size_t end) {
  if (end > len_chars() || start > end)
    out_of_range("remove range end", end, len_chars());
  if (start == end)
    return;
  // In place when the range lies inside one chunk that keeps a character.
  const Place p = locate(m_root.get(), start + 1);
  if (p.local - 1 + (end - start) < p.node->own.chars) {
    const std::size_t count = end - start;
    auto shrink = [&](Node& n, std::size_t local) {
      const std::size_t a = detail::byte_of_char(n.chunk, local - 1);
      const std::size_t b = a + detail::byte_of_char(std::string_view(n.chunk).substr(a), count);
      n.chunk.erase(a, b - a);
      return true;
    };
    (void)edit_in_place(m_root.get(), start + 1, shrink);
    return;
  }
  auto [left, rest] = detail::split(std::move(m_root), start);
  auto [gone, right] = detail::split(std::move(rest), end - start);
  m_root = detail::join2(std::move(left), std::move(right));
}

void Rope::for_each_chunk(const std::function<void(std::string_view)>& visit) const {
  visit_all(m_root.get(), visit);
}

void Rope::for_each_line(const std::function<void(std::string_view)>& visit) const {
  // Lines are gathered across chunks; a CR that ends a chunk waits for the next chunk's
  // first character before its line is handed out.
  std::string line;
  bool pending_cr = false;
  auto feed = [&](std::string_view chunk) {
    std::size_t i = 0;
    while (i < chunk.size()) {
      const auto b = static_cast<unsigned char>(chunk[i]);
      const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (pending_cr) {
        pending_cr = false;
        if (b == '\n') {
          line += '\n';
          visit(line);
          line.clear();
          i += 1;
          continue;
        }
        visit(line);
        line.clear();
      }
      line.append(chunk.substr(i, len));
      i += len;
      const bool brk = b == '\n' || b == 0x0B || b == 0x0C ||
                       (b == 0xC2 && static_cast<unsigned char>(chunk[i - 1]) == 0x85) ||
                       (b == 0xE2 && static_cast<unsigned char>(chunk[i - 2]) == 0x80 &&
                        (static_cast<unsigned char>(chunk[i - 1]) == 0xA8 ||
                         static_cast<unsigned char>(chunk[i - 1]) == 0xA9));
      if (b == '\r') {
        pending_cr = true;
      } else if (brk) {
        visit(line);
        line.clear();
      }
    }
  };
  visit_all(m_root.get(), feed);
  if (pending_cr) {
    visit(line);
    line.clear();
  }
  visit(line);
}

int Rope::height() const {
  return detail::height_of(m_root);
}

std::size_t Rope::chunk_count() const {
  std::size_t n = 0;
  auto count = [&](std::string_view) { ++n; };
  visit_all(m_root.get(), count);
  return n;
}

std::optional<std::pair<std::size_t, std::size_t>> find_break(std::string_view text,
                                                            std::size_t from) {
  if (from >= text.size())
    return std::nullopt;
  const detail::BreakScan s =
      detail::scan_breaks(text.substr(from), false, 0, [](std::size_t) { return true; });
  if (!s.stopped)
    return std::nullopt;
  std::size_t end = from + s.bytes;
  // A break is one byte, C2 85 or E2 80 A8/A9.
  const auto last = static_cast<unsigned char>(text[end - 1]);
  const std::size_t start = end - (last < 0x80 ? 1 : last == 0x85 ? 2 : 3);
  if (s.last_was_cr && end < text.size() && text[end] == '\n')
    ++end;
  return std::pair{start, end};
}

std::size_t break_bytes_at_end(std::string_view line) {
  // The last break ends within the line's last three bytes (CR LF included).
  const std::size_t n = line.size();
  for (auto brk = find_break(line, n - std::min<std::size_t>(n, 3)); brk;
       brk = find_break(line, brk->second))
    if (brk->second == n)
      return brk->second - brk->first;
  return 0;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (const auto brk = find_break(text, start)) {
    out.push_back(text.substr(start, brk->second - start));
    start = brk->second;
  }
  out.push_back(text.substr(start));
  return out;
}

} // namespace platform::rope
