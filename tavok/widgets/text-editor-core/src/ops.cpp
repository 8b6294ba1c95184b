// Edit operations. Each reads the cursor, changes the buffer through Buffer only, places the
// caret, and reports the replacement it made.

#include "tavok_widget_text_editor_core/ops.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/rope/rope.h"
#include "platform/unicode/utf8.h"

#include <algorithm>
#include <vector>

namespace tavok_widget_text_editor_core {

namespace {

// Start of line l; the text's end past the last line.
std::size_t start_of_line(const Buffer& b, std::size_t l) {
  return b.line_to_char(l);
}

// The block of lines first..last: from the start of `first` to the start of the line after
// `last`, or to the end of the text.
std::pair<std::size_t, std::size_t> block_of(const Buffer& b, std::size_t first, std::size_t last) {
  // Taking the start of line last + 1 means a block that ends on the text's last line runs to the
  // text's end, with no break after it.
  return {start_of_line(b, first), start_of_line(b, last + 1)};
}

// Removing first keeps start valid. Inserting first would push the old range to the right.
void replace_range(Buffer& b, std::size_t start, std::size_t end, std::string_view text) {
  b.remove(start, end);
  b.insert(start, text);
}

// Removes [start, end) behind the caret and leaves the caret at `start`, unselected.
EditDelta remove_backward(Buffer& b, Cursor& c, std::size_t start, std::size_t end) {
  // The removed text is sliced before the buffer changes, so undo can put it back.
  EditDelta d;
  d.cursor_before = c;
  d.removed = b.slice(start, end);
  d.at = start;
  b.remove(start, end);
  c.caret = b.offset_to_pos(start);
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.cursor_after = c;
  return d;
}

} // namespace

// Replays the edit on a buffer in its before state. With at 4, removed "ab" and inserted "xyz", it
// deletes [4, 6) and inserts at 4; undo deletes [4, 7) and reinserts "ab". Both count characters,
// not bytes.
void EditDelta::apply(Buffer& b, Cursor& c) const {
  b.remove(at, at + count_chars(removed));
  b.insert(at, inserted);
  c = cursor_after;
}

void EditDelta::undo(Buffer& b, Cursor& c) const {
  b.remove(at, at + count_chars(inserted));
  b.insert(at, removed);
  c = cursor_before;
}

std::string indent_str(UseSpaces spaces, std::size_t width) {
  // With tabs the width is not used: the unit is always one tab.
  return spaces == UseSpaces::Yes ? std::string(width, ' ') : std::string("\t");
}

std::optional<LineSwap> swap_lines_text(const Buffer& b, std::size_t l) {
  // Swapping lines l and l + 1 is done as moving the one-line block l + 1 up.
  return move_blocks_text(b, {LineBlock{l + 1, l + 1}}, true);
}

std::optional<LineSwap> move_blocks_text(const Buffer& b, std::vector<LineBlock> blocks, bool up) {
  if (blocks.empty())
    return std::nullopt;
  // Ascending and apart: touching blocks are one block.
  std::vector<LineBlock> merged;
  // A reversed block is put right first. Each block then merges into the previous one when it
  // starts at most one line after it: {2, 3} then {4, 4} become {2, 4}, while {2, 2} and {5, 5}
  // stay apart.
  for (LineBlock k : blocks) {
    if (k.last < k.first)
      std::swap(k.first, k.last);
    if (!merged.empty() && k.first <= merged.back().last + 1)
      merged.back().last = std::max(merged.back().last, k.last);
    else
      merged.push_back(k);
  }
  const std::size_t n = b.len_lines();
  if (merged.back().last >= n || (up ? merged.front().first == 0 : merged.back().last + 1 >= n))
    return std::nullopt;
  // The region is the blocks plus the line each one crosses. Moving {3, 4} and {7, 7} up gives r0
  // = 2 and r1 = 7.
  const std::size_t r0 = up ? merged.front().first - 1 : merged.front().first;
  const std::size_t r1 = up ? merged.back().last : merged.back().last + 1;

  // The region's lines in their new order.
  std::vector<std::size_t> order;
  order.reserve(r1 - r0 + 1);
  std::size_t next_block = 0;
  // Builds the new order line by line. Moving {3, 4} and {7, 7} up from r0 = 2 yields 3, 4, 2, 5,
  // 7, 6; moving {3, 3} down yields 4, 3. Lines not next to a block keep their place.
  for (std::size_t l = r0; l <= r1;) {
    const bool moves = next_block < merged.size() &&
                       (up ? l + 1 == merged[next_block].first : l == merged[next_block].first);
    if (!moves) {
      order.push_back(l);
      ++l;
      continue;
    }
    const LineBlock k = merged[next_block++];
    if (up) {
      for (std::size_t m = k.first; m <= k.last; ++m)
        order.push_back(m);
      order.push_back(l);
      l = k.last + 1;
    } else {
      order.push_back(k.last + 1);
      for (std::size_t m = k.first; m <= k.last; ++m)
        order.push_back(m);
      l = k.last + 2;
    }
  }

  struct Piece {
    std::string content;
    std::string brk;
  };
  std::vector<Piece> pieces(r1 - r0 + 1);
  LineSwap swap;
  swap.at = start_of_line(b, r0);
  for (std::size_t l = r0; l <= r1; ++l) {
    std::string text = b.line(l);
    swap.removed += text;
    // Each line is split into its content and the bytes of its break, which are empty for the
    // text's last line. removed keeps the region's text as it was.
    const std::size_t k = platform::rope::break_bytes_at_end(text);
    pieces[l - r0].brk = text.substr(text.size() - k);
    text.resize(text.size() - k);
    pieces[l - r0].content = std::move(text);
  }
  // Only the text's last line lacks a break; whichever line ends the region now gives its
  // break to that one, so no two lines join.
  const std::size_t tail = order.back() - r0;
  // Example: "a\n" then a last line "b". Moving b up gives the order 1, 0, so b takes the LF and
  // a, now last, ends without a break: "b\na".
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    Piece& p = pieces[order[i] - r0];
    if (p.brk.empty()) {
      std::swap(p.brk, pieces[tail].brk);
      break;
    }
  }
  for (std::size_t l : order)
    swap.inserted += pieces[l - r0].content + pieces[l - r0].brk;
  // A line ending in a lone CR put before an empty line ending in LF would make one CR LF
  // break of the two: such a move is refused rather than joining lines.
  const bool joins =
      platform::rope::split_lines(swap.inserted).size() !=
          platform::rope::split_lines(swap.removed).size() ||
      (swap.at > 0 && b.char_at(swap.at - 1) == U'\r' && swap.inserted.starts_with('\n')) ||
      (swap.inserted.ends_with('\r') && b.char_at(swap.at + count_chars(swap.removed)) == U'\n');
  // A change in the line count also counts as a join. The buffer is only read here, so a refused
  // move leaves nothing to undo.
  if (joins)
    return std::nullopt;
  return swap;
}

EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view raw) {
  // Counted as the buffer will store it, so the caret lands after what was inserted.
  const std::string text = platform::rope::to_valid_utf8(raw);
  EditDelta d;
  d.cursor_before = c;
  // With no selection, start equals end and only the insert happens.
  const auto [start, end] = c.selection_range(b);
  d.removed = b.slice(start, end);
  if (start != end)
    b.remove(start, end);
  b.insert(start, text);
  // The caret lands after the inserted text: inserting "ab\ncd" at offset 10 puts it at offset 15.
  c.caret = b.offset_to_pos(start + count_chars(text));
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.inserted = text;
  d.at = start;
  d.cursor_after = c;
  return d;
}

std::optional<EditDelta> delete_backward(Buffer& b, Cursor& c) {
  // A selection is deleted as a replacement with empty text, in either direction.
  if (c.has_selection())
    return replace_selection(b, c, "");
  const std::size_t p = b.pos_to_offset(c.caret);
  if (p == 0)
    return std::nullopt;
  // One character goes, so a CR LF break takes two presses.
  return remove_backward(b, c, p - 1, p);
}

std::optional<EditDelta> delete_forward(Buffer& b, Cursor& c) {
  if (c.has_selection())
    return replace_selection(b, c, "");
  const std::size_t p = b.pos_to_offset(c.caret);
  if (p >= b.len_chars())
    return std::nullopt;
  // Only text after the caret shrinks, so the caret and preferred column stay as they were.
  EditDelta d;
  d.cursor_before = c;
  d.removed = b.slice(p, p + 1);
  d.at = p;
  b.remove(p, p + 1);
  d.cursor_after = c;
  return d;
}

std::optional<EditDelta> delete_word_backward(Buffer& b, Cursor& c) {
  if (c.has_selection())
    return replace_selection(b, c, "");
  const std::size_t p = b.pos_to_offset(c.caret);
  if (p == 0)
    return std::nullopt;
  // A copy of the cursor is moved to find where the word starts. The real cursor moves only
  // through remove_backward.
  Cursor moved = c;
  moved.move_word_left(b, Extend::No);
  const std::size_t q = b.pos_to_offset(moved.caret);
  // No movement means nothing to delete, so no delta is reported.
  if (q == p)
    return std::nullopt;
  return remove_backward(b, c, q, p);
}

std::optional<EditDelta> delete_word_forward(Buffer& b, Cursor& c) {
  if (c.has_selection())
    return replace_selection(b, c, "");
  const std::size_t p = b.pos_to_offset(c.caret);
  if (p >= b.len_chars())
    return std::nullopt;
  Cursor moved = c;
  moved.move_word_right(b, Extend::No);
  const std::size_t q = b.pos_to_offset(moved.caret);
  if (q == p)
    return std::nullopt;
  EditDelta d;
  d.cursor_before = c;
  d.removed = b.slice(p, q);
  d.at = p;
  b.remove(p, q);
  c.anchor.reset();
  d.cursor_after = c;
  return d;
}

EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, UseSpaces spaces, std::size_t width) {
  const std::string unit = indent_str(spaces, width);
  // With no anchor, or with both ends on one line, the selection is replaced by one indent unit
  // instead of indenting lines.
  if (!c.anchor || c.anchor->line == c.caret.line)
    return replace_selection(b, c, unit);
  EditDelta d;
  d.cursor_before = c;
  const std::size_t first = std::min(c.anchor->line, c.caret.line);
  // The later end is clamped to the last line so that block_of and the insert loop stay in range.
  const std::size_t last = std::min(std::max(c.anchor->line, c.caret.line), b.last_line());
  const auto [start, end] = block_of(b, first, last);
  d.removed = b.slice(start, end);
  // Each insert shifts later offsets, so each line's start is looked up again after the previous
  // insert.
  for (std::size_t l = first; l <= last; ++l)
    b.insert(start_of_line(b, l), unit);
  const std::size_t grow = count_chars(unit);
  // Both ends grow by the unit's length in characters on their own lines: 4 for four spaces, 1 for
  // a tab.
  c.anchor->col += grow;
  c.caret.col += grow;
  c.preferred_col = c.caret.col;
  d.at = start;
  // inserted is read back from the changed buffer, so removed and inserted both cover the whole
  // block.
  d.inserted = b.slice(start, start_of_line(b, last + 1));
  d.cursor_after = c;
  return d;
}

std::optional<EditDelta> dedent(Buffer& b, Cursor& c, UseSpaces spaces, std::size_t width) {
  const Cursor before = c;
  const std::size_t caret_line = std::min(c.caret.line, b.last_line());
  const std::size_t anchor_line = c.anchor ? std::min(c.anchor->line, b.last_line()) : caret_line;
  const std::size_t first = std::min(anchor_line, caret_line);
  const std::size_t last = std::max(anchor_line, caret_line);
  const auto [start, old_end] = block_of(b, first, last);
  const std::string old_block = b.slice(start, old_end);

  std::vector<std::size_t> deleted(last - first + 1, 0);
  for (std::size_t l = first; l <= last; ++l) {
    const std::size_t ls = start_of_line(b, l);
    std::size_t n = 0;
    if (spaces == UseSpaces::Yes) {
      // A line loses up to width leading spaces or one leading tab. With width 4, "  x" loses 2
      // and "      x" loses 4.
      while (n < width && b.char_at(ls + n) == U' ')
        ++n;
    } else if (b.char_at(ls) == U'\t') {
      n = 1;
    }
    // Lines are handled top to bottom. A removal shifts only later lines, whose starts are looked
    // up afresh.
    b.remove(ls, ls + n);
    deleted[l - first] = n;
  }
  std::size_t total = 0;
  for (std::size_t n : deleted)
    total += n;
  // When no line had anything to remove the buffer is unchanged, so no delta is reported.
  if (total == 0)
    return std::nullopt;

  // Each end moves left by what its own line lost, and stays on a valid column.
  auto shift = [&](Pos p) {
    const std::size_t line = std::min(p.line, b.last_line());
    const std::size_t lost = line >= first && line <= last ? deleted[line - first] : 0;
    // Removing a tab between a CR and an LF joins them into one break: the line count can drop.
    return Pos{line, std::min(p.col > lost ? p.col - lost : 0, b.line_len_chars(line))};
  };
  c.caret = shift(c.caret);
  if (c.anchor)
    c.anchor = shift(*c.anchor);
  c.preferred_col = c.caret.col;

  EditDelta d;
  d.cursor_before = before;
  d.cursor_after = c;
  d.at = start;
  // One line gives a small delta: just the removed indent at the line's start. Several lines give
  // the whole old and new block.
  if (first == last) {
    d.removed = old_block.substr(0, deleted[0]); // spaces or a tab: one byte each
    d.inserted.clear();
  } else {
    d.removed = old_block;
    d.inserted = b.slice(start, start_of_line(b, last + 1));
  }
  return d;
}

EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c) {
  // Copies the leading spaces and tabs of the whole caret line, wherever the caret sits on it.
  // With the caret at column 1 of "    x", the new line gets four spaces.
  const std::string line = b.line(std::min(c.caret.line, b.last_line()));
  std::size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
    ++n;
  return replace_selection(b, c, "\n" + line.substr(0, n));
}

namespace {

// Leading whitespace of a piece, in bytes.
std::size_t leading_whitespace(std::string_view piece) {
  // Stops at the first byte that does not decode or is not whitespace. The result is a count of
  // bytes.
  std::size_t i = 0;
  while (i < piece.size()) {
    const auto d = platform::unicode::decode(piece, i);
    if (d.length == 0 || !is_whitespace(d.code_point))
      break;
    i += d.length;
  }
  return i;
}

} // namespace

std::optional<EditDelta> toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix) {
  // An empty prefix would match every line, so it is refused.
  if (prefix.empty())
    return std::nullopt;
  const auto [sel_start, sel_end] = c.selection_range(b);
  const std::size_t first = b.char_to_line(sel_start);
  // A selection that ends at column 0 of a line leaves that line out.
  const std::size_t last = sel_start < sel_end ? b.char_to_line(sel_end - 1) : first;
  const auto [start, end] = block_of(b, first, last);
  const std::string old = b.slice(start, end);

  std::vector<std::string_view> pieces;
  // Pieces are cut only after each LF, and each keeps its break. A lone CR does not start a new
  // piece.
  for (std::size_t i = 0; i < old.size();) {
    const std::size_t lf = old.find('\n', i);
    const std::size_t stop = lf == std::string::npos ? old.size() : lf + 1;
    pieces.emplace_back(std::string_view(old).substr(i, stop - i));
    i = stop;
  }
  auto blank = [](std::string_view p) { return leading_whitespace(p) == p.size(); };
  // Comments are removed only when every non-blank piece starts with the prefix after its
  // indentation. Blank pieces do not count either way.
  bool remove = true;
  for (std::string_view p : pieces) {
    if (!blank(p) && !p.substr(leading_whitespace(p)).starts_with(prefix))
      remove = false;
  }
  std::string fresh;
  fresh.reserve(old.size() + pieces.size() * (prefix.size() + 1));
  for (std::string_view p : pieces) {
    if (blank(p)) {
      fresh.append(p);
      continue;
    }
    const std::size_t ws = leading_whitespace(p);
    fresh.append(p.substr(0, ws));
    std::string_view rest = p.substr(ws);
    if (remove) {
      // Removal takes the prefix and one following space, so "  // a" and "  //a" both become "
      // a". Adding puts the prefix and a space after the indentation, so "  a" becomes "  // a".
      rest.remove_prefix(prefix.size());
      if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    } else {
      fresh.append(prefix);
      fresh += ' ';
    }
    fresh.append(rest);
  }
  // Lines that are all blank give the same text back, so nothing is reported.
  if (fresh == old)
    return std::nullopt;

  EditDelta d;
  d.cursor_before = c;
  replace_range(b, start, end, fresh);
  // The caret keeps its line and its column, clamped to the new line length, and the selection is
  // dropped.
  const std::size_t line = std::min(c.caret.line, b.last_line());
  c.caret = {line, std::min(c.caret.col, b.line_len_chars(line))};
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.cursor_after = c;
  d.removed = old;
  d.inserted = std::move(fresh);
  d.at = start;
  return d;
}

EditDelta duplicate_line(Buffer& b, Cursor& c) {
  EditDelta d;
  d.cursor_before = c;
  const std::size_t n = std::min(c.caret.line, b.last_line());
  const std::string text = b.line(n);
  // The copy goes right after the line's text and break, so it becomes line n + 1.
  const std::size_t at = start_of_line(b, n) + count_chars(text);
  if (platform::rope::break_bytes_at_end(text) > 0) {
    d.inserted = text;
  } else {
    // The last line: the copy follows the break of the line above, so that a lone CR before
    // it does not become a CR LF with the copy's break.
    std::string brk = "\n";
    if (n > 0) {
      const std::string above = b.line(n - 1);
      brk = above.substr(above.size() - platform::rope::break_bytes_at_end(above));
    }
    d.inserted = brk + text;
  }
  b.insert(at, d.inserted);
  // The caret moves to the copy and keeps its column where it fits.
  const std::size_t line = std::min(n + 1, b.last_line());
  c.caret = {line, std::min(c.caret.col, b.line_len_chars(line))};
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.at = at;
  d.cursor_after = c;
  return d;
}

namespace {

// upper is the upper line of the pair that swaps; target is the line the caret ends on.
std::optional<EditDelta> swap_with(Buffer& b, Cursor& c, std::size_t upper, std::size_t target) {
  auto swap = swap_lines_text(b, upper);
  if (!swap)
    return std::nullopt;
  EditDelta d;
  d.cursor_before = c;
  replace_range(b, swap->at, swap->at + count_chars(swap->removed), swap->inserted);
  c.caret = {target, std::min(c.caret.col, b.line_len_chars(target))};
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.cursor_after = c;
  d.removed = std::move(swap->removed);
  d.inserted = std::move(swap->inserted);
  d.at = swap->at;
  return d;
}

} // namespace

std::optional<EditDelta> move_line_up(Buffer& b, Cursor& c) {
  const std::size_t line = std::min(c.caret.line, b.last_line());
  if (line == 0)
    return std::nullopt;
  return swap_with(b, c, line - 1, line - 1);
}

std::optional<EditDelta> move_line_down(Buffer& b, Cursor& c) {
  const std::size_t line = std::min(c.caret.line, b.last_line());
  // The last line has no line below to swap with.
  if (line + 1 >= b.len_lines())
    return std::nullopt;
  return swap_with(b, c, line, line + 1);
}

} // namespace tavok_widget_text_editor_core
