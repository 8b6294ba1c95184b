// Recursive-descent parser for Fluent 1.0.
//
// Sections: the character stream; entries and junk recovery; patterns and dedentation;
// expressions; literals and identifiers.
//
// Faults are thrown as `Fault` inside this file only and caught per entry, where the entry's
// text becomes junk and parsing resumes at the next line that can start an entry.

#include "platform/fluent/parser.h"

#include <platform/unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <set>

namespace platform::fluent {
namespace {

// −1 never equals a byte, because char_at returns bytes as 0–255.
constexpr int kEof = -1;
// char_at folds "\r\n" into this value, so both line-end forms look the same; a lone "\r" reads as
// itself.
constexpr int kEol = '\n';
// Placeables and call arguments may nest; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 100;

// offset is the position at the throw. entry_or_junk clamps it, and locate later turns it into a
// line and column.
struct Fault {
  std::string code;
  std::string message;
  std::size_t offset;
};

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
// Identifiers start with an ASCII letter; is_id_char adds digits, '_' and '-'.
bool is_id_start(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_id_char(int c) {
  return is_id_start(c) || is_digit(c) || c == '_' || c == '-';
}
bool is_hex(int c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A pattern piece before dedentation: indents are measured over the whole pattern first.
struct RawElement {
  // Indent text holds the line ends passed plus the leading spaces of a continuation line, with
  // the spaces last, so dedent can cut the common indent from its end.
  enum class Kind { Text, Indent, Placeable };
  Kind kind;
  std::string text;
  Placeable placeable;
};

class Parser {
public:
  // The byte-order mark is skipped by starting at 3. Error offsets still index the full source,
  // mark included.
  explicit Parser(std::string_view source) : m_s(source) {
    if (m_s.starts_with("\xEF\xBB\xBF"))
      m_pos = 3;
  }

  ParseResult run() {
    ParseResult result;
    skip_blank_block();
    std::optional<Comment> pending_comment;
    while (current() != kEof) {
      Entry entry = entry_or_junk(result.errors);
      // The count of blank lines after an entry decides whether a comment stays attached.
      const std::size_t blank_lines = skip_blank_block();
      // A plain comment directly above a message or term belongs to it; above anything else
      // it stands alone. It is only attached once the next entry parsed.
      auto* comment = std::get_if<Comment>(&entry);
      // For "# note\nhello = Hi" the comment has no blank line after it, so it is held and stored
      // as hello's comment. With a blank line between them, both become separate entries. A
      // comment at the very end is stored directly.
      if (comment && comment->level == Comment::Level::Comment && blank_lines == 0 &&
          current() != kEof) {
        pending_comment = std::move(*comment);
        continue;
      }
      if (pending_comment) {
        if (auto* m = std::get_if<Message>(&entry)) {
          m->comment = std::move(pending_comment->content);
        } else if (auto* t = std::get_if<Term>(&entry)) {
          t->comment = std::move(pending_comment->content);
        } else {
          result.resource.body.emplace_back(std::move(*pending_comment));
        }
        pending_comment.reset();
      }
      result.resource.body.push_back(std::move(entry));
    }
    if (pending_comment)
      result.resource.body.emplace_back(std::move(*pending_comment));
    // Lines and columns are computed once, after parsing, from each error's offset.
    for (ParseError& e : result.errors)
      locate(e);
    return result;
  }

private:
  // ---- the character stream ------------------------------------------------------------
  // "\r\n" reads as one "\n"; every other byte reads as itself (UTF-8 continuation bytes are
  // never special characters, so text is copied byte for byte).

  int char_at(std::size_t i) const {
    if (i >= m_s.size())
      return kEof;
    // Read as unsigned, so bytes of 0x80 and above are positive and never equal kEof.
    const auto c = static_cast<unsigned char>(m_s[i]);
    if (c == '\r' && i + 1 < m_s.size() && m_s[i + 1] == '\n')
      return kEol;
    return c;
  }
  int current() const { return char_at(m_pos); }
  // Steps over "\r\n" as a pair, so the position never rests between the two bytes.
  std::size_t after(std::size_t i) const {
    if (i >= m_s.size())
      return i;
    if (m_s[i] == '\r' && i + 1 < m_s.size() && m_s[i + 1] == '\n')
      return i + 2;
    return i + 1;
  }
  void next() { m_pos = after(m_pos); }

  [[noreturn]] void fail(std::string code, std::string message) const {
    throw Fault{std::move(code), std::move(message), m_pos};
  }

  void expect_char(char c) {
    if (current() == static_cast<unsigned char>(c)) {
      next();
      return;
    }
    fail("E0003", std::string("Expected token: \"") + c + "\"");
  }

  // End of text counts as a line end, so a last entry without a trailing newline is accepted.
  void expect_line_end() {
    if (current() == kEof)
      return;
    if (current() == kEol) {
      next();
      return;
    }
    fail("E0003", "Expected token: \"\xE2\x90\xA4\"");
  }

  // Only spaces count as inline blanks; a tab is text.
  std::size_t skip_blank_inline() {
    const std::size_t start = m_pos;
    while (current() == ' ')
      next();
    return m_pos - start;
  }

  // Also crosses line ends. It is used inside placeables and calls, and between attributes and
  // variants, where line breaks are allowed.
  void skip_blank() {
    while (current() == ' ' || current() == kEol)
      next();
  }

  // Skips whole blank lines; returns how many line ends were passed. Leaves the position at
  // the start of the first line with content (or at the end of the text).
  std::size_t skip_blank_block() {
    std::size_t lines = 0;
    while (true) {
      const std::size_t line_start = m_pos;
      skip_blank_inline();
      if (current() == kEol) {
        next();
        ++lines;
        continue;
      }
      if (current() == kEof)
        return lines;
      // A line with content is rewound to its start, so the caller can still measure its indent.
      m_pos = line_start;
      return lines;
    }
  }

  // Whether the line at the position continues a pattern: it is indented and does not start
  // with a character that opens something else, or it starts (after any indent) with "{".
  bool is_value_continuation(std::size_t at) const {
    // "  hello" continues a pattern, while "hello" at column 0 does not. Indented ".", "[", "*"
    // and "}" are left for the attribute, variant and placeable parsers. "{" continues even at
    // column 0.
    std::size_t i = at;
    while (char_at(i) == ' ')
      ++i;
    const int c = char_at(i);
    if (c == '{')
      return true;
    if (i == at)
      return false;
    return c != kEof && c != kEol && c != '}' && c != '.' && c != '[' && c != '*';
  }

  // ---- entries and junk recovery ---------------------------------------------------------

  Entry entry_or_junk(std::vector<ParseError>& errors) {
    const std::size_t start = m_pos;
    // A DepthGuard whose constructor throws never runs its destructor, which leaves m_depth
    // raised, so the count restarts for each entry.
    m_depth = 0;
    try {
      Entry entry = get_entry();
      // An entry must end its line; text left after a complete entry turns the whole entry into
      // junk.
      expect_line_end();
      return entry;
    } catch (const Fault& fault) {
      std::size_t error_at = fault.offset;
      skip_to_next_entry_start(start);
      // Clamped so the reported offset never lies past the end of the junk.
      error_at = std::min(error_at, m_pos);
      errors.push_back(
          ParseError{.code = fault.code, .message = fault.message, .offset = error_at});
      // The junk runs from the entry's first byte up to the next entry start, including the line
      // ends between them.
      return Junk{std::string(m_s.substr(start, m_pos - start))};
    }
  }

  void skip_to_next_entry_start(std::size_t junk_start) {
    // Resume from the start of the line where the fault happened, so that an entry which
    // begins on that very line is not swallowed.
    const std::size_t probe = std::min(m_pos, m_s.empty() ? 0 : m_s.size() - 1);
    const std::size_t last_newline = m_s.empty() ? std::string_view::npos : m_s.rfind('\n', probe);
    // Rewinds only when that newline lies after the junk's start, so the scan never returns to the
    // failing entry's first line and re-parses it.
    if (last_newline != std::string_view::npos && junk_start < last_newline)
      m_pos = last_newline;
    while (current() != kEof) {
      if (current() != kEol) {
        next();
        continue;
      }
      next();
      const int first = current();
      // Only a letter, '-' or '#' in column 0 starts an entry; indented lines and lines starting
      // with ".", "[" or "}" stay in the junk.
      if (is_id_start(first) || first == '-' || first == '#')
        break;
    }
  }

  Entry get_entry() {
    if (current() == '#')
      return get_comment();
    if (current() == '-')
      return get_term();
    if (is_id_start(current()))
      return get_message();
    fail("E0002", "Expected an entry start");
  }

  // True only when the next line has exactly level+1 '#' followed by a space or line end. For a
  // "##" block, a following "###" line fails because its third byte is '#'.
  bool is_next_line_comment(int level) const {
    if (current() != kEol)
      return false;
    std::size_t i = after(m_pos);
    for (int k = 0; k <= level; ++k, ++i) {
      if (char_at(i) != '#')
        return false;
    }
    const int c = char_at(i);
    return c == ' ' || c == kEol;
  }

  Comment get_comment() {
    int level = -1; // 0, 1, 2 for #, ##, ###
    std::string content;
    while (true) {
      int i = -1;
      // The first line reads up to three '#' and fixes the level from their count, e.g. "### x"
      // gives Resource. Later lines read exactly level+1, as is_next_line_comment already checked.
      while (current() == '#' && i < (level == -1 ? 2 : level)) {
        next();
        ++i;
      }
      if (level == -1)
        level = i;
      if (current() != kEol && current() != kEof) {
        // A marker must be followed by a space unless the line ends, so "#x" and "####" fail with
        // E0003.
        expect_char(' ');
        while (current() != kEol && current() != kEof) {
          content += m_s[m_pos];
          next();
        }
      }
      if (!is_next_line_comment(level))
        break;
      content += '\n';
      // Consumes the line end, so the next pass starts at the following line's markers.
      next();
    }
    Comment comment;
    comment.level = level == 0   ? Comment::Level::Comment
                    : level == 1 ? Comment::Level::Group
                                 : Comment::Level::Resource;
    comment.content = std::move(content);
    return comment;
  }

  // Value and attributes are each optional but may not both be absent (E0005).
  Message get_message() {
    Message message;
    message.id = get_identifier();
    skip_blank_inline();
    expect_char('=');
    message.value = maybe_pattern();
    message.attributes = get_attributes();
    if (!message.value && message.attributes.empty()) {
      fail("E0005", "Expected message \"" + message.id + "\" to have a value or attributes");
    }
    return message;
  }

  Term get_term() {
    expect_char('-');
    Term term;
    term.id = get_identifier();
    skip_blank_inline();
    expect_char('=');
    auto value = maybe_pattern();
    if (!value)
      fail("E0006", "Expected term \"-" + term.id + "\" to have a value");
    term.value = std::move(*value);
    term.attributes = get_attributes();
    return term;
  }

  std::vector<Attribute> get_attributes() {
    std::vector<Attribute> attributes;
    while (true) {
      // Attributes may sit on later lines. When no "." follows, the lookahead rewinds, leaving the
      // line ends for expect_line_end and for the blank-block skip in run.
      const std::size_t save = m_pos;
      skip_blank();
      if (current() != '.') {
        m_pos = save;
        return attributes;
      }
      next();
      Attribute attribute;
      attribute.id = get_identifier();
      skip_blank_inline();
      expect_char('=');
      auto value = maybe_pattern();
      if (!value)
        fail("E0012", "Expected value");
      attribute.value = std::move(*value);
      attributes.push_back(std::move(attribute));
    }
  }

  // ---- patterns and dedentation ----------------------------------------------------------

  std::optional<Pattern> maybe_pattern() {
    // "key = Hello" starts the pattern on the same line. In "key =\n    Hello" it starts on the
    // next line, and that line's indent counts toward the common indent. If nothing continues, the
    // position rewinds and there is no value.
    const std::size_t save = m_pos;
    skip_blank_inline();
    if (current() != kEol && current() != kEof)
      return get_pattern(false);
    skip_blank_block();
    if (is_value_continuation(m_pos))
      return get_pattern(true);
    m_pos = save;
    return std::nullopt;
  }

  Pattern get_pattern(bool block_start) {
    std::vector<RawElement> raw;
    // Starts at the maximum, so an inline first line never limits the indent. Only continuation
    // lines, and a block-start first line, set it.
    std::size_t common_indent = std::numeric_limits<std::size_t>::max();
    if (block_start) {
      const std::size_t indent = skip_blank_inline();
      raw.push_back({RawElement::Kind::Indent, std::string(indent, ' '), {}});
      common_indent = indent;
    }
    while (true) {
      const int c = current();
      if (c == kEof)
        break;
      if (c == kEol) {
        const std::size_t save = m_pos;
        // One "\n" is collected per line end passed, so blank lines inside a pattern survive as
        // newlines. Spaces on blank lines are dropped and never lower common_indent.
        std::string blank_lines;
        // The line end itself, then one more per blank line that follows.
        while (true) {
          const std::size_t line_start = m_pos;
          skip_blank_inline();
          if (current() == kEol) {
            next();
            blank_lines += '\n';
            continue;
          }
          if (current() != kEof)
            m_pos = line_start;
          break;
        }
        // A line that does not continue ends the pattern. The position returns to the first line
        // end so the caller still sees it.
        if (!is_value_continuation(m_pos)) {
          m_pos = save;
          break;
        }
        const std::size_t indent = skip_blank_inline();
        // Lines indented 4 and 6 give a common indent of 4, and after dedent the second keeps 2
        // spaces.
        common_indent = std::min(common_indent, indent);
        raw.push_back({RawElement::Kind::Indent, blank_lines + std::string(indent, ' '), {}});
        continue;
      }
      if (c == '{') {
        raw.push_back({RawElement::Kind::Placeable, {}, get_placeable()});
        continue;
      }
      if (c == '}')
        fail("E0027", "Unbalanced closing brace in TextElement.");
      const std::size_t start = m_pos;
      // Text runs up to a brace or a line end; UTF-8 bytes are copied unchanged.
      while (current() != kEof && current() != kEol && current() != '{' && current() != '}')
        next();
      raw.push_back({RawElement::Kind::Text, std::string(m_s.substr(start, m_pos - start)), {}});
    }
    return dedent(std::move(raw), common_indent);
  }

  // Removes the indent common to all continuation lines, joins adjacent text and trims the
  // pattern's trailing blanks.
  static Pattern dedent(std::vector<RawElement> raw, std::size_t common_indent) {
    Pattern pattern;
    for (RawElement& e : raw) {
      if (e.kind == RawElement::Kind::Placeable) {
        pattern.elements.emplace_back(std::move(e.placeable));
        continue;
      }
      if (e.kind == RawElement::Kind::Indent) {
        // Cuts common_indent from the end: "\n      " with a common indent of 4 becomes "\n  ". An
        // indent left empty, such as a block-start first line, is dropped.
        e.text.resize(e.text.size() - std::min(common_indent, e.text.size()));
        if (e.text.empty())
          continue;
      }
      // Text and indents merge into a preceding text element, so text elements only ever sit
      // between placeables.
      if (!pattern.elements.empty()) {
        if (auto* prev = std::get_if<TextElement>(&pattern.elements.back())) {
          prev->value += e.text;
          continue;
        }
      }
      pattern.elements.emplace_back(TextElement{std::move(e.text)});
    }
    if (!pattern.elements.empty()) {
      if (auto* last = std::get_if<TextElement>(&pattern.elements.back())) {
        // Trims trailing spaces and line ends from the last text. If that leaves it empty, the
        // element is removed; a pattern ending in a placeable is left as is.
        const auto end = last->value.find_last_not_of(" \n\r");
        last->value.resize(end == std::string::npos ? 0 : end + 1);
        if (last->value.empty())
          pattern.elements.pop_back();
      }
    }
    return pattern;
  }

  // ---- expressions -----------------------------------------------------------------------

  struct DepthGuard {
    // Every placeable and every inline expression adds one. "{ {" costs two per level, so 50
    // nested braces fit within kMaxDepth and the 51st fails.
    explicit DepthGuard(Parser& p) : parser(p) {
      if (++parser.m_depth > kMaxDepth)
        parser.fail("E0001", "Expressions are nested too deeply");
    }
    ~DepthGuard() { --parser.m_depth; }
    Parser& parser;
  };

  Placeable get_placeable() {
    DepthGuard guard(*this);
    expect_char('{');
    skip_blank();
    Expression expression = get_expression();
    skip_blank();
    expect_char('}');
    return Placeable{std::make_unique<Expression>(std::move(expression))};
  }

  Expression get_expression() {
    Expression selector = get_inline_expression();
    skip_blank();
    const auto* term = std::get_if<TermReference>(&selector.value);
    // "->" after the selector makes a select expression. A message reference can never be a
    // selector, a term reference only with an attribute ("-brand.gender ->"), and a nested
    // placeable not at all.
    if (current() == '-' && char_at(m_pos + 1) == '>') {
      if (const auto* m = std::get_if<MessageReference>(&selector.value)) {
        if (!m->attribute)
          fail("E0016", "Message references cannot be used as selectors");
        fail("E0018", "Attributes of messages cannot be used as selectors");
      }
      if (term && !term->attribute)
        fail("E0017", "Terms cannot be used as selectors");
      if (std::holds_alternative<Placeable>(selector.value)) {
        fail("E0029", "Expected simple expression as selector");
      }
      next();
      next();
      skip_blank_inline();
      // The selector's line must end after "->"; the variants start on the lines below.
      expect_line_end();
      SelectExpression select;
      select.selector = std::make_unique<Expression>(std::move(selector));
      select.variants = get_variants();
      return Expression{std::move(select)};
    }
    // A term attribute is allowed only as a selector, so "{ -brand.gender }" alone fails with
    // E0019.
    if (term && term->attribute)
      fail("E0019", "Attributes of terms cannot be used as placeables");
    return selector;
  }

  std::vector<Variant> get_variants() {
    std::vector<Variant> variants;
    bool has_default = false;
    skip_blank();
    // The list continues only while the next non-blank is "[" or "*[".
    while (current() == '[' || (current() == '*' && char_at(m_pos + 1) == '[')) {
      Variant variant;
      if (current() == '*') {
        if (has_default)
          fail("E0015", "Only one variant can be marked as default (*)");
        next();
        variant.is_default = true;
        has_default = true;
      }
      expect_char('[');
      skip_blank();
      variant.key = get_variant_key();
      skip_blank();
      expect_char(']');
      auto value = maybe_pattern();
      if (!value)
        fail("E0012", "Expected value");
      variant.value = std::move(*value);
      variants.push_back(std::move(variant));
      expect_line_end();
      skip_blank();
    }
    if (variants.empty())
      fail("E0011", "Expected at least one variant after \"->\"");
    if (!has_default)
      fail("E0010", "Expected one of the variants to be marked as default (*)");
    return variants;
  }

  VariantKey get_variant_key() {
    const int c = current();
    if (c == kEof)
      fail("E0013", "Expected variant key");
    // Keys that start with a digit or '-' are numbers kept as written, so "[1.0]" stays "1.0".
    if (is_digit(c) || c == '-')
      return {VariantKey::Kind::Number, get_number().raw};
    return {VariantKey::Kind::Identifier, get_identifier()};
  }

  Expression get_inline_expression() {
    DepthGuard guard(*this);
    const int c = current();
    if (c == '{')
      return Expression{get_placeable()};
    // '-' followed by a digit is a negative number; any other '-' starts a term reference.
    if (is_digit(c) || (c == '-' && is_digit(char_at(m_pos + 1))))
      return Expression{get_number()};
    if (c == '"')
      return Expression{get_string()};
    if (c == '$') {
      next();
      return Expression{VariableReference{get_identifier()}};
    }
    if (c == '-') {
      next();
      TermReference term;
      term.id = get_identifier();
      if (current() == '.') {
        next();
        term.attribute = get_identifier();
      }
      // Blanks may separate a term id from "(", but if no "(" follows they are given back.
      const std::size_t save = m_pos;
      skip_blank();
      if (current() == '(') {
        term.arguments = get_call_arguments();
      } else {
        m_pos = save;
      }
      return Expression{std::move(term)};
    }
    if (is_id_start(c)) {
      std::string id = get_identifier();
      const std::size_t save = m_pos;
      skip_blank();
      if (current() == '(') {
        // A callee may use only uppercase letters, digits, '_' and '-'. "NUMBER(" is a function,
        // while "number(" fails with E0008.
        const bool upper = std::all_of(id.begin(), id.end(), [](char ch) {
          return (ch >= 'A' && ch <= 'Z') || is_digit(ch) || ch == '_' || ch == '-';
        });
        if (!upper)
          fail("E0008", "The callee has to be an upper-case identifier or a term");
        return Expression{FunctionReference{std::move(id), get_call_arguments()}};
      }
      // Not a call, so the blanks are given back. A message attribute must follow the id with "."
      // and no space.
      m_pos = save;
      MessageReference message{std::move(id), std::nullopt};
      if (current() == '.') {
        next();
        message.attribute = get_identifier();
      }
      return Expression{std::move(message)};
    }
    fail("E0028", "Expected an inline expression");
  }

  CallArguments get_call_arguments() {
    CallArguments arguments;
    // Tracks named arguments to catch duplicates (E0022) and to reject a positional argument after
    // a named one (E0021).
    std::set<std::string> names;
    expect_char('(');
    skip_blank();
    while (current() != ')') {
      Expression argument = get_inline_expression();
      skip_blank();
      if (current() == ':') {
        // A name is first parsed as an inline expression, so only a bare message reference
        // qualifies, as in "NUMBER($n, minimumFractionDigits: 2)".
        auto* name = std::get_if<MessageReference>(&argument.value);
        if (!name || name->attribute) {
          fail("E0009", "The argument name has to be a simple identifier");
        }
        next();
        skip_blank();
        NamedArgument named{name->id, StringLiteral{}};
        // Named values may only be string or number literals.
        if (current() == '"') {
          named.value = get_string();
        } else if (is_digit(current()) || current() == '-') {
          named.value = get_number();
        } else {
          fail("E0014", "Expected literal");
        }
        if (!names.insert(named.name).second)
          fail("E0022", "Named arguments must be unique");
        arguments.named.push_back(std::move(named));
      } else if (!names.empty()) {
        fail("E0021", "Positional arguments must not follow named arguments");
      } else {
        arguments.positional.push_back(std::move(argument));
      }
      skip_blank();
      // After "," the loop re-checks for ")", so a trailing comma as in "F(1,)" is accepted.
      if (current() != ',')
        break;
      next();
      skip_blank();
    }
    expect_char(')');
    return arguments;
  }

  // ---- literals and identifiers ----------------------------------------------------------

  std::string get_identifier() {
    if (!is_id_start(current()))
      fail("E0004", "Expected a character from range: \"a-zA-Z\"");
    const std::size_t start = m_pos;
    // Includes '-', so a term "-brand-name" gets the id "brand-name".
    while (is_id_char(current()))
      next();
    return std::string(m_s.substr(start, m_pos - start));
  }

  void take_digits() {
    if (!is_digit(current()))
      fail("E0004", "Expected a character from range: \"0-9\"");
    while (is_digit(current()))
      next();
  }

  NumberLiteral get_number() {
    const std::size_t start = m_pos;
    // An optional minus, digits, then optionally "." with at least one digit. "1." fails with
    // E0004.
    if (current() == '-')
      next();
    take_digits();
    if (current() == '.') {
      next();
      take_digits();
    }
    return NumberLiteral{std::string(m_s.substr(start, m_pos - start))};
  }

  StringLiteral get_string() {
    expect_char('"');
    std::string value;
    // A string cannot cross a line end; reaching one gives E0020.
    while (current() != '"' && current() != kEol && current() != kEof) {
      if (current() != '\\') {
        value += m_s[m_pos];
        next();
        continue;
      }
      next();
      const int e = current();
      if (e == '\\' || e == '"') {
        value += static_cast<char>(e);
        next();
      } else if (e == 'u' || e == 'U') {
        const int digits = e == 'u' ? 4 : 6;
        next();
        std::string hex;
        for (int k = 0; k < digits && is_hex(current()); ++k) {
          hex += static_cast<char>(current());
          next();
        }
        if (static_cast<int>(hex.size()) != digits) {
          fail("E0026", std::string("Invalid Unicode escape sequence: \\") + static_cast<char>(e) +
                            hex + ".");
        }
        // hex holds exactly 4 or 6 valid digits here, so stoul cannot throw; the code point is
        // appended as UTF-8.
        unicode::append_utf8(value, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
      } else {
        // At a line end or at end of text, the message shows nothing after the backslash.
        std::string shown =
            e == kEof || e == kEol ? std::string() : std::string(1, static_cast<char>(e));
        fail("E0025", "Unknown escape sequence: \\" + shown + ".");
      }
    }
    if (current() != '"')
      fail("E0020", "Unterminated string expression");
    next();
    return StringLiteral{std::move(value)};
  }

  // Counts '\n' bytes before the offset. Example: offset 10 with the last newline at 6 gives
  // line_start 7 and column 4.
  void locate(ParseError& e) const {
    e.line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < e.offset && i < m_s.size(); ++i) {
      if (m_s[i] == '\n') {
        ++e.line;
        line_start = i + 1;
      }
    }
    e.column = e.offset - line_start + 1;
  }

  std::string_view m_s;
  std::size_t m_pos = 0;
  int m_depth = 0;
};

} // namespace

std::string ParseError::display() const {
  return code + ": " + message + " (line " + std::to_string(line) + ", column " +
         std::to_string(column) + ")";
}

// Text is copied into the AST, so the source only needs to outlive this call.
ParseResult parse(std::string_view source) {
  return Parser(source).run();
}

} // namespace platform::fluent
