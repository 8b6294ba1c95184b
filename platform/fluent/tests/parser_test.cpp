/*
 * Checks the Fluent parser by turning each ParseResult into a one-line outline and comparing it
 * with an expected string. Further tests inspect error positions, deep nesting, and the shape of
 * select expressions and call arguments directly. The outline lists entries in source order, each
 * followed by " | ", then every error code followed by a space, so one string pins both the
 * recovered entries and their errors.
 */
#include "platform/fluent/parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platform::fluent {
namespace {

// A one-line summary per entry ("message id", "term id", "comment: text", "junk: text") and
// the error codes, so each case reads as input and expected outline.
std::string outline(const ParseResult& r) {
  std::ostringstream out;
  for (const Entry& e : r.resource.body) {
    if (const auto* m = std::get_if<Message>(&e)) {
      out << "message " << m->id;
      if (m->comment)
        out << " #" << *m->comment;
      for (const Attribute& a : m->attributes)
        out << " ." << a.id;
    } else if (const auto* t = std::get_if<Term>(&e)) {
      out << "term " << t->id;
    } else if (const auto* c = std::get_if<Comment>(&e)) {
      // Comment levels print as integers: in the cases "#" is 0, "##" is 1 and "###" is 2.
      out << "comment" << static_cast<int>(c->level) << ": " << c->content;
    } else {
      out << "junk: " << std::get<Junk>(e).content;
    }
    out << " | ";
  }
  for (const ParseError& err : r.errors)
    out << err.code << " ";
  return out.str();
}

struct OutlineCase {
  const char* name;
  const char* source;
  const char* expected;
};

class ParseOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(ParseOutline, Matches) {
  EXPECT_EQ(outline(parse(GetParam().source)), GetParam().expected);
}

// Junk keeps its raw text, final newline included, and parsing resumes at the next line that
// starts an entry. In missing_equals, the first line becomes junk with E0003 and ok = 1 still
// parses. A comment attaches to a message only when it sits directly above it, and its lines join
// with newlines.
const OutlineCase kOutlines[] = {
    {"simple", "a = A\nb = B", "message a | message b | "},
    {"blank_lines_and_crlf", "\n\na = A\r\n\r\n  \r\nb = B\r\n", "message a | message b | "},
    {"attributes_only", "a =\n    .title = T\n    .alt = U\n", "message a .title .alt | "},
    {"term", "-brand = Velmorin\n    .gender = m\n", "term brand | "},
    {"comments_attach_only_when_adjacent",
     "### res\n\n## group\n\n# about a\na = A\n\n# loose\n\nb = B\n",
     "comment2: res | comment1: group | message a #about a | comment0: loose | message b | "},
    {"multiline_comment", "# one\n# two\n#\na = A\n", "message a #one\ntwo\n | "},
    {"comment_before_junk_stays_alone", "# c\n!bad\n", "comment0: c | junk: !bad\n | E0002 "},
    {"junk_recovers_at_next_entry", "a = A\n!bad line\n  more junk\nb = B\n",
     "message a | junk: !bad line\n  more junk\n | message b | E0002 "},
    {"missing_equals", "key value\nok = 1\n", "junk: key value\n | message ok | E0003 "},
    {"message_without_value", "a =\nb = B\n", "junk: a =\n | message b | E0005 "},
    {"term_without_value", "-t =\n    .attr = x\n", "junk: -t =\n    .attr = x\n | E0006 "},
    {"comment_needs_space", "#nospace\na = A\n", "junk: #nospace\n | message a | E0003 "},
    {"four_hashes", "#### x\n", "junk: #### x\n | E0003 "},
    {"unbalanced_brace", "a = x } y\nb = B\n", "junk: a = x } y\n | message b | E0027 "},
    {"no_default_variant", "a = { $n ->\n    [one] x\n    [other] y\n}\nb = B\n",
     "junk: a = { $n ->\n    [one] x\n    [other] y\n}\n | message b | E0010 "},
    {"two_defaults", "a = { $n ->\n   *[one] x\n   *[other] y\n}\n",
     "junk: a = { $n ->\n   *[one] x\n   *[other] y\n}\n | E0015 "},
    {"no_variants", "a = { $n ->\n}\n", "junk: a = { $n ->\n}\n | E0011 "},
    {"message_as_selector", "a = { b ->\n *[x] y\n}\n", "junk: a = { b ->\n *[x] y\n}\n | E0016 "},
    {"term_as_selector", "a = { -b ->\n *[x] y\n}\n", "junk: a = { -b ->\n *[x] y\n}\n | E0017 "},
    {"message_attribute_as_selector", "a = { b.c ->\n *[x] y\n}\n",
     "junk: a = { b.c ->\n *[x] y\n}\n | E0018 "},
    {"term_attribute_as_placeable", "a = { -b.c }\n", "junk: a = { -b.c }\n | E0019 "},
    {"closing_brace_on_variant_line", "a = { $n ->\n *[x] y }\n",
     "junk: a = { $n ->\n *[x] y }\n | E0027 "},
    {"unterminated_string", "a = { \"abc }\n", "junk: a = { \"abc }\n | E0020 "},
    {"unknown_escape", "a = { \"\\q\" }\n", "junk: a = { \"\\q\" }\n | E0025 "},
    {"short_unicode_escape", "a = { \"\\u12\" }\n", "junk: a = { \"\\u12\" }\n | E0026 "},
    {"lower_case_callee", "a = { num(1) }\n", "junk: a = { num(1) }\n | E0008 "},
    {"duplicate_named_argument", "a = { F(x: 1, x: 2) }\n",
     "junk: a = { F(x: 1, x: 2) }\n | E0022 "},
    {"positional_after_named", "a = { F(x: 1, $y) }\n", "junk: a = { F(x: 1, $y) }\n | E0021 "},
    {"named_argument_needs_literal", "a = { F(x: $y) }\n", "junk: a = { F(x: $y) }\n | E0014 "},
    {"empty_placeable", "a = { }\n", "junk: a = { }\n | E0028 "},
    {"variant_without_value", "a = { $n ->\n *[x]\n}\n", "junk: a = { $n ->\n *[x]\n}\n | E0012 "},
    {"bad_variant_key", "a = { $n ->\n *[%] x\n}\n", "junk: a = { $n ->\n *[%] x\n}\n | E0004 "},
    {"indented_entry_is_junk", "  a = A\nb = B\n", "junk:   a = A\n | message b | E0002 "},
    {"several_junks_each_reported", "!x\na = A\n?y\n",
     "junk: !x\n | message a | junk: ?y\n | E0002 E0002 "},
};

// The case name becomes the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParseOutline, testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Parse, ErrorsCarryPositionAndDisplayText) {
  const ParseResult r = parse("a = A\nb c\n");
  ASSERT_EQ(r.errors.size(), 1u);
  // Lines and columns count from 1: in "b c", column 3 is the c, where "=" was expected.
  EXPECT_EQ(r.errors[0].line, 2u);
  EXPECT_EQ(r.errors[0].column, 3u);
  EXPECT_EQ(r.errors[0].display(), "E0003: Expected token: \"=\" (line 2, column 3)");
}

TEST(Parse, DeepNestingIsJunkNotACrash) {
  // The test requires this nesting to become one E0001 junk entry, with b still parsed after it,
  // rather than a crash.
  const std::string source = "a = " + std::string(5000, '{') + "\nb = B\n";
  const ParseResult r = parse(source);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].code, "E0001");
  // The junk from the first line, then message b.
  ASSERT_EQ(r.resource.body.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Message>(r.resource.body[1]));
}

TEST(Parse, SelectExpressionTree) {
  const ParseResult r =
      parse("a = { $n ->\n    [0] none\n    [one] one\n   *[other] { $n } many\n}\n");
  ASSERT_TRUE(r.errors.empty());
  const Message& m = std::get<Message>(r.resource.body.at(0));
  // The whole select is one placeable. The default variant's value holds the inner { $n }
  // placeable and the text " many".
  ASSERT_EQ(m.value->elements.size(), 1u);
  const Expression& e = *std::get<Placeable>(m.value->elements[0]).expression;
  const auto& select = std::get<SelectExpression>(e.value);
  EXPECT_EQ(std::get<VariableReference>(select.selector->value).id, "n");
  ASSERT_EQ(select.variants.size(), 3u);
  // [0] is a numeric key kept as its text, while [one] is an identifier key.
  EXPECT_EQ(select.variants[0].key.kind, VariantKey::Kind::Number);
  EXPECT_EQ(select.variants[0].key.text, "0");
  EXPECT_EQ(select.variants[1].key.text, "one");
  EXPECT_TRUE(select.variants[2].is_default);
  EXPECT_EQ(select.variants[2].value.elements.size(), 2u);
}

TEST(Parse, FunctionAndTermArguments) {
  const ParseResult r =
      parse("a = { NUMBER($n, style: \"percent\", digits: -2.5) } { -t(case: \"gen\") }\n");
  // gtest evaluates the streamed message only when the assertion fails, so errors[0] is read only
  // when errors is non-empty.
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].display();
  const Message& m = std::get<Message>(r.resource.body.at(0));
  const auto& f =
      std::get<FunctionReference>(std::get<Placeable>(m.value->elements[0]).expression->value);
  EXPECT_EQ(f.id, "NUMBER");
  ASSERT_EQ(f.arguments.positional.size(), 1u);
  ASSERT_EQ(f.arguments.named.size(), 2u);
  EXPECT_EQ(std::get<StringLiteral>(f.arguments.named[0].value).value, "percent");
  // Number literals keep their raw text, sign included.
  EXPECT_EQ(std::get<NumberLiteral>(f.arguments.named[1].value).raw, "-2.5");
  // elements[1] is the text " " between the two placeables, so the term is at index 2.
  const auto& t =
      std::get<TermReference>(std::get<Placeable>(m.value->elements[2]).expression->value);
  EXPECT_EQ(t.id, "t");
  ASSERT_TRUE(t.arguments);
  EXPECT_EQ(t.arguments->named.at(0).name, "case");
}

TEST(Parse, ByteOrderMarkIsSkipped) {
  // The three leading bytes are skipped, leaving no error and message a as the first entry.
  const ParseResult r = parse("\xEF\xBB\xBF"
                              "a = A\n");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(std::get<Message>(r.resource.body.at(0)).id, "a");
}

} // namespace
} // namespace platform::fluent
