/*
 * Tests formatting of localized messages through a Bundle. A table of parameterized cases formats
 * messages from one shared source text and checks both the output and the resolver errors.
 * Separate tests cover the placeable limit, bidi isolation marks, plural selection in two locales,
 * and how duplicate messages are handled when resources are added. Helpers parse a source into a
 * bundle with isolation off, then format a message's value into text plus the display strings of
 * its errors.
 */
#include "platform/fluent/bundle.h"
#include "platform/fluent/parser.h"

#include <gtest/gtest.h>

namespace platform::fluent {
namespace {

struct Formatted {
  std::string text;
  std::vector<std::string> errors;
};

// Both EXPECTs record a failure but still return the bundle. Isolation is turned off so expected
// strings carry no bidi marks; the isolation test turns it back on.
Bundle make_bundle(std::string_view source, std::string_view language = "es-PE") {
  ParseResult parsed = parse(source);
  // The streamed message is evaluated only when the expectation fails, so errors[0] is read only
  // when there is at least one error.
  EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0].display();
  Bundle bundle(*LanguageIdentifier::parse(language));
  bundle.set_use_isolating(false);
  EXPECT_TRUE(
      bundle.add_resource(std::make_shared<const Resource>(std::move(parsed.resource))).empty());
  return bundle;
}

// A missing message, or one with only attributes, fails the test and yields empty text with no
// errors. args may be null, as in the placeable-limit test.
Formatted format(const Bundle& bundle, std::string_view id, const Args* args) {
  std::vector<ResolverError> errors;
  const Message* m = bundle.get_message(id);
  EXPECT_TRUE(m && m->value) << id;
  if (!m || !m->value)
    return {};
  Formatted f{bundle.format_pattern(*m->value, args, errors), {}};
  for (const ResolverError& e : errors)
    f.errors.push_back(e.display());
  return f;
}

// digits is the count of fraction digits, so num(1, 1) stands for 1.0 and selects differently from
// num(1) in English.
Number num(double v, std::optional<int> digits = std::nullopt) {
  return Number{v, digits};
}

// Cases rely on this text: 1.50 keeps its zero and 007 becomes 7, -scoped is defined after the
// message that uses it, and lol expands to 5 × 10 × 10 copies of lol.
constexpr std::string_view kSource = R"(
plain = Hola
greet = Hola, { $name }!
numbers = { 1.50 } { -3 } { 007 }
escapes = { "\u00e9\\\"\U01F600" }
ref = { plain } y { attrs.title }
attrs =
    .title = Título
missing-message = { nope } { attrs.nope } { attrs }
-brand = Velmorin
    .gender = masculine
-thing = { $case ->
    [gen] de la cosa
   *[nom] la cosa
}
terms = { -brand } es { -brand.gender ->
    [masculine] él
   *[other] ello
}, { -thing(case: "gen") }, { -thing }, { -nope }
term-scope = { -scoped }
-scoped = [{ $x }]
count = { $n ->
    [0] ninguno
    [one] uno
    [many] un millón o más
   *[other] { $n } cosas
}
nested = { $a ->
    [x] { $b ->
        [y] xy
       *[z] xz
    }
   *[other] o
}
multiline =
    Línea uno
      sangrada

    Línea tres
inline-then-block = Uno
    dos
text-brackets = [ SIM ] y *nota*
cycle-a = { cycle-b }
cycle-b = { cycle-a }
self = a { self }
function = { NUMBER($n) }
-lol0 = lol
-lol1 = { -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }{ -lol0 }
-lol2 = { -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }{ -lol1 }
lol = { -lol2 }{ -lol2 }{ -lol2 }{ -lol2 }{ -lol2 }
spaces = capa:  media   ·   fin
)";

struct ResolveCase {
  const char* name;
  const char* id;
  std::vector<std::pair<std::string, Value>> args;
  const char* expected;
  std::vector<std::string> errors;
};

class Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, Formats) {
  // Built once and shared read-only by every row, since format only takes a const bundle.
  static const Bundle bundle = make_bundle(kSource);
  const ResolveCase& c = GetParam();
  Args args;
  for (const auto& [name, value] : c.args)
    args.set(name, value);
  const Formatted f = format(bundle, c.id, &args);
  EXPECT_EQ(f.text, c.expected);
  EXPECT_EQ(f.errors, c.errors);
}

// An unresolved reference renders as its source in braces. missing_selector_takes_default logs $n
// twice: once for the selector and once for { $n } in the default variant. A string "1" never
// matches [one], but "one" does. term_sees_only_its_arguments yields [{$x}] with no error because
// -scoped is called without arguments.
const ResolveCase kResolveCases[] = {
    {"plain", "plain", {}, "Hola", {}},
    {"string_variable", "greet", {{"name", std::string("Ana")}}, "Hola, Ana!", {}},
    {"missing_variable", "greet", {}, "Hola, {$name}!", {"Unknown variable: $name"}},
    {"number_literals_keep_precision", "numbers", {}, "1.50 -3 7", {}},
    {"string_escapes", "escapes", {}, "é\\\"😀", {}},
    {"message_and_attribute_references", "ref", {}, "Hola y Título", {}},
    {"missing_references",
     "missing-message",
     {},
     "{nope} {attrs.nope} {attrs}",
     {"Unknown message: nope", "Unknown attribute: attrs.nope", "No value: attrs"}},
    {"terms", "terms", {}, "Velmorin es él, de la cosa, la cosa, {-nope}", {"Unknown term: -nope"}},
    {"term_sees_only_its_arguments", "term-scope", {{"x", std::string("outer")}}, "[{$x}]", {}},
    {"exact_number_first", "count", {{"n", num(0)}}, "ninguno", {}},
    {"plural_one", "count", {{"n", num(1)}}, "uno", {}},
    {"plural_one_decimal_zero", "count", {{"n", num(1, 1)}}, "uno", {}},
    {"plural_many", "count", {{"n", num(2000000)}}, "un millón o más", {}},
    {"plural_other", "count", {{"n", num(5)}}, "5 cosas", {}},
    {"plural_other_decimal", "count", {{"n", num(1.5)}}, "1.5 cosas", {}},
    {"string_never_selects_number", "count", {{"n", std::string("1")}}, "1 cosas", {}},
    {"string_matches_identifier_key", "count", {{"n", std::string("one")}}, "uno", {}},
    {"missing_selector_takes_default",
     "count",
     {},
     "{$n} cosas",
     {"Unknown variable: $n", "Unknown variable: $n"}},
    {"nested_select", "nested", {{"a", std::string("x")}, {"b", std::string("y")}}, "xy", {}},
    {"nested_select_default", "nested", {{"a", std::string("x")}}, "xz", {"Unknown variable: $b"}},
    {"multiline_dedent", "multiline", {}, "Línea uno\n  sangrada\n\nLínea tres", {}},
    {"inline_then_block", "inline-then-block", {}, "Uno\ndos", {}},
    {"text_with_brackets_inline", "text-brackets", {}, "[ SIM ] y *nota*", {}},
    {"cycle", "cycle-a", {}, "{cycle-a}", {"Cyclic reference"}},
    {"self_reference", "self", {}, "a {self}", {"Cyclic reference"}},
    {"unknown_function", "function", {{"n", num(3)}}, "{NUMBER()}", {"Unknown function: NUMBER()"}},
    {"runs_of_spaces_kept", "spaces", {}, "capa:  media   ·   fin", {}},
};

// Each instance is named after its row, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Resolve, testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Full expansion would be 500 copies of "lol", 1500 characters. Staying under 400 and ending with
// "Too many placeables" shows resolution stopped early.
TEST(ResolveLimits, ExpansionStopsAtThePlaceableLimit) {
  const Bundle bundle = make_bundle(kSource);
  const Formatted f = format(bundle, "lol", nullptr);
  EXPECT_LT(f.text.size(), 400u);
  ASSERT_FALSE(f.errors.empty());
  EXPECT_EQ(f.errors.back(), "Too many placeables");
}

// Only a placeable among other elements that is not a string literal gets U+2068/U+2069: a is
// wrapped, but lone b and literal c are not.
TEST(ResolveIsolation, MarksSurroundPlaceablesOnlyWhenOn) {
  Bundle bundle = make_bundle("a = Hola { $n }!\nb = { $n }\nc = x { \"lit\" }\n");
  Args args;
  args.set("n", std::string("Ana"));
  bundle.set_use_isolating(true);
  EXPECT_EQ(format(bundle, "a", &args).text, "Hola \u2068Ana\u2069!");
  EXPECT_EQ(format(bundle, "b", &args).text, "Ana");
  EXPECT_EQ(format(bundle, "c", &args).text, "x lit");
  bundle.set_use_isolating(false);
  EXPECT_EQ(format(bundle, "a", &args).text, "Hola Ana!");
}

// With 1, en-US picks [one] while qu-PE falls to other. In English, 1.0 and 1000000 both select
// other.
TEST(ResolvePlural, EnglishAndQuechuaRules) {
  const char* source = "a = { $n ->\n    [one] one\n    [many] many\n   *[other] other\n}\n";
  const Bundle en = make_bundle(source, "en-US");
  const Bundle qu = make_bundle(source, "qu-PE");
  Args args;
  args.set("n", num(1));
  EXPECT_EQ(format(en, "a", &args).text, "one");
  EXPECT_EQ(format(qu, "a", &args).text, "other");
  args.set("n", num(1, 1)); // "1.0" is not singular in English
  EXPECT_EQ(format(en, "a", &args).text, "other");
  args.set("n", num(1000000));
  EXPECT_EQ(format(en, "a", &args).text, "other");
}

// add_resource reports the duplicate a, yet still adds the term -t from the same resource.
// add_resource_overriding replaces a and keeps b.
TEST(BundleResources, DuplicatesKeepTheFirstUnlessOverriding) {
  Bundle bundle(*LanguageIdentifier::parse("es"));
  auto first = std::make_shared<const Resource>(parse("a = uno\nb = B\n").resource);
  auto again = std::make_shared<const Resource>(parse("a = dos\n-t = T\n").resource);
  auto over = std::make_shared<const Resource>(parse("a = tres\n").resource);
  EXPECT_TRUE(bundle.add_resource(first).empty());
  const auto errors = bundle.add_resource(again);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].display(), "Attempt to override an existing message: \"a\"");
  std::vector<ResolverError> resolve_errors;
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("a")->value, nullptr, resolve_errors), "uno");
  EXPECT_NE(bundle.get_term("t"), nullptr);
  bundle.add_resource_overriding(over);
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("a")->value, nullptr, resolve_errors),
            "tres");
  EXPECT_EQ(bundle.format_pattern(*bundle.get_message("b")->value, nullptr, resolve_errors), "B");
}

} // namespace
} // namespace platform::fluent
