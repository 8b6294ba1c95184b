// Formatting of patterns: placeables, references, select expressions.

#include "platform/fluent/bundle.h"
#include "platform/fluent/plural.h"

#include <algorithm>

namespace platform::fluent {
namespace {

// A pattern may expand references; past this many placeables in one call the text stops
// growing, so a few lines of hostile Fluent cannot expand into gigabytes.
constexpr int kMaxPlaceables = 100;

constexpr std::string_view kFsi = "\xE2\x81\xA8"; // U+2068 FIRST STRONG ISOLATE
constexpr std::string_view kPdi = "\xE2\x81\xA9"; // U+2069 POP DIRECTIONAL ISOLATE

// The value of an inline expression; `Error` carries the text written in its place.
struct Resolved {
  // A Number keeps its value unformatted so a select can match it against numeric keys or its
  // plural category; write_expression is where it becomes text.
  enum class Kind { String, Number, Error };
  Kind kind = Kind::Error;
  std::string text; // the string, or the fallback of an error
  Number number;
};

// Mutable state for one format_pattern call. It is passed by reference through every helper, so
// the placeable count, the cycle stack and the error list cover all nested references.
struct Scope {
  const Bundle& bundle;
  const Args* args;
  // Inside a term: its call's named arguments. Outer variables are not visible there.
  const Args* local_args = nullptr;
  std::vector<ResolverError>& errors;
  std::vector<const Pattern*> travelled; // patterns being expanded, to catch cycles
  // Counts placeables across the whole call, nested references included.
  int placeables = 0;
  bool dirty = false; // the placeable limit was hit; write nothing more
};

// Builds the source-like text shown in place of a failed expression: a term keeps its leading "-"
// and an attribute follows a dot, so -brand.gender gives "-brand.gender"; literals, placeables and
// selects fall to the last branch.
std::string fallback_of(const Expression& expression) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, MessageReference>) {
          return e.attribute ? e.id + "." + *e.attribute : e.id;
        } else if constexpr (std::is_same_v<T, TermReference>) {
          return e.attribute ? "-" + e.id + "." + *e.attribute : "-" + e.id;
        } else if constexpr (std::is_same_v<T, FunctionReference>) {
          return e.id + "()";
        } else if constexpr (std::is_same_v<T, VariableReference>) {
          return "$" + e.id;
        } else {
          return "???";
        }
      },
      expression.value);
}

// Patterns, expressions and inline values recurse into one another through references, placeables
// and select variants.
void write_pattern(std::string& out, const Pattern& pattern, Scope& scope);
void write_expression(std::string& out, const Expression& expression, Scope& scope);
Resolved resolve_inline(const Expression& expression, Scope& scope);

// Wraps the fallback in braces, so a missing $user yields "{$user}"; the number is never read
// because the kind is Error.
Resolved error_value(const Expression& expression) {
  return Resolved{Resolved::Kind::Error, "{" + fallback_of(expression) + "}", {}};
}

// Expands a referenced pattern unless it is already being expanded.
void track(std::string& out, const Pattern& pattern, const Expression& reference, Scope& scope) {
  // Pointer identity decides a cycle. With a = { b } and b = { a }, formatting a pushes a, then b,
  // then finds a again and writes "{a}".
  if (std::find(scope.travelled.begin(), scope.travelled.end(), &pattern) !=
      scope.travelled.end()) {
    scope.errors.push_back({ResolverError::Kind::Cyclic, {}});
    out += "{" + fallback_of(reference) + "}";
    return;
  }
  // Popping after the expansion lets the same pattern appear side by side, as in { b } { b },
  // without counting as a cycle.
  scope.travelled.push_back(&pattern);
  write_pattern(out, pattern, scope);
  scope.travelled.pop_back();
}

const Pattern* find_attribute(const std::vector<Attribute>& attributes, const std::string& id) {
  for (const Attribute& a : attributes) {
    if (a.id == id)
      return &a.value;
  }
  return nullptr;
}

Resolved resolve_variable(const VariableReference& v, const Expression& e, Scope& scope) {
  // Inside a term only its own named arguments are searched, never the outer args.
  const Args* args = scope.local_args ? scope.local_args : scope.args;
  const Value* value = args ? args->get(v.id) : nullptr;
  // A missing variable becomes the {$id} fallback, but it is recorded as an error only outside a
  // term, so a term that reads a parameter its caller did not pass adds no error.
  if (!value) {
    if (!scope.local_args)
      scope.errors.push_back({ResolverError::Kind::UnknownVariable, "$" + v.id});
    return error_value(e);
  }
  if (const auto* s = std::get_if<std::string>(value))
    return {Resolved::Kind::String, *s, {}};
  return {Resolved::Kind::Number, {}, std::get<Number>(*value)};
}

// Message and term references resolve to the text of their pattern.
Resolved resolve_message(const MessageReference& m, const Expression& e, Scope& scope) {
  const Message* message = scope.bundle.get_message(m.id);
  if (!message) {
    scope.errors.push_back({ResolverError::Kind::UnknownMessage, m.id});
    return error_value(e);
  }
  const Pattern* pattern = nullptr;
  if (m.attribute) {
    pattern = find_attribute(message->attributes, *m.attribute);
    if (!pattern) {
      scope.errors.push_back({ResolverError::Kind::UnknownAttribute, m.id + "." + *m.attribute});
      return error_value(e);
    }
  } else if (message->value) {
    pattern = &*message->value;
  } else {
    scope.errors.push_back({ResolverError::Kind::NoValue, m.id});
    return error_value(e);
  }
  // The result is String kind even if the expansion appended errors; nested failures show only as
  // fallback text inside r.text.
  Resolved r{Resolved::Kind::String, {}, {}};
  track(r.text, *pattern, e, scope);
  return r;
}

Resolved resolve_term(const TermReference& t, const Expression& e, Scope& scope) {
  const Term* term = scope.bundle.get_term(t.id);
  if (!term) {
    scope.errors.push_back({ResolverError::Kind::UnknownTerm, "-" + t.id});
    return error_value(e);
  }
  // A term's value is always present; an attribute reference swaps it for the named attribute's
  // pattern.
  const Pattern* pattern = &term->value;
  if (t.attribute) {
    pattern = find_attribute(term->attributes, *t.attribute);
    if (!pattern) {
      scope.errors.push_back(
          {ResolverError::Kind::UnknownAttribute, "-" + t.id + "." + *t.attribute});
      return error_value(e);
    }
  }
  // A term sees only the named arguments of its own call; positional ones have no meaning.
  Args local;
  // Only literals are copied in. A number literal that Number::from_literal rejects is dropped, so
  // the term sees that argument as unset.
  if (t.arguments) {
    for (const NamedArgument& named : t.arguments->named) {
      if (const auto* s = std::get_if<StringLiteral>(&named.value)) {
        local.set(named.name, s->value);
      } else if (auto n = Number::from_literal(std::get<NumberLiteral>(named.value).raw)) {
        local.set(named.name, *n);
      }
    }
  }
  // The previous locals are restored afterwards. Nested terms each see their own call's arguments,
  // and placeables after this term see the outer ones again; with no enclosing term, outer is null
  // and variables come from scope.args.
  const Args* outer = scope.local_args;
  scope.local_args = &local;
  Resolved r{Resolved::Kind::String, {}, {}};
  track(r.text, *pattern, e, scope);
  scope.local_args = outer;
  return r;
}

Resolved resolve_inline(const Expression& expression, Scope& scope) {
  return std::visit(
      [&](const auto& e) -> Resolved {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, StringLiteral>) {
          return {Resolved::Kind::String, e.value, {}};
        } else if constexpr (std::is_same_v<T, NumberLiteral>) {
          // A raw literal that is not a fixed-notation number becomes a fallback with no error
          // recorded.
          if (auto n = Number::from_literal(e.raw))
            return {Resolved::Kind::Number, {}, *n};
          return error_value(expression);
        } else if constexpr (std::is_same_v<T, VariableReference>) {
          return resolve_variable(e, expression, scope);
        } else if constexpr (std::is_same_v<T, MessageReference>) {
          return resolve_message(e, expression, scope);
        } else if constexpr (std::is_same_v<T, TermReference>) {
          return resolve_term(e, expression, scope);
        } else if constexpr (std::is_same_v<T, FunctionReference>) {
          // No functions are registered with a bundle.
          scope.errors.push_back({ResolverError::Kind::UnknownFunction, e.id + "()"});
          return error_value(expression);
        } else if constexpr (std::is_same_v<T, Placeable>) {
          // A nested placeable goes through write_expression, so it gets no isolation of its own;
          // write_pattern decides isolation.
          Resolved r{Resolved::Kind::String, {}, {}};
          write_expression(r.text, *e.expression, scope);
          return r;
        } else {
          // A new Expression alternative without its own branch fails to compile here instead of
          // being treated as a select.
          static_assert(std::is_same_v<T, SelectExpression>);
          Resolved r{Resolved::Kind::String, {}, {}};
          write_expression(r.text, expression, scope);
          return r;
        }
      },
      expression.value);
}

// Numeric keys compare by value against a Number selector, so [1] matches a selector written 1.0.
// Identifier keys match a string selector by equal text, and a number selector by its plural
// category in the bundle's language: for es, 1000000 gives "many".
bool key_matches(const VariantKey& key, const Resolved& selector, const Scope& scope) {
  if (key.kind == VariantKey::Kind::Number) {
    if (selector.kind != Resolved::Kind::Number)
      return false;
    const auto n = Number::from_literal(key.text);
    return n && n->value == selector.number.value;
  }
  if (selector.kind == Resolved::Kind::String)
    return key.text == selector.text;
  if (selector.kind == Resolved::Kind::Number) {
    return category_name(plural_category(scope.bundle.language().language, selector.number)) ==
           key.text;
  }
  return false;
}

void write_select(std::string& out, const SelectExpression& select, Scope& scope) {
  // A failed selector skips matching and goes straight to the default; otherwise variants are
  // tried in order and the first match wins.
  const Resolved selector = resolve_inline(*select.selector, scope);
  if (selector.kind != Resolved::Kind::Error) {
    for (const Variant& variant : select.variants) {
      if (key_matches(variant.key, selector, scope)) {
        write_pattern(out, variant.value, scope);
        return;
      }
    }
  }
  // With no matching key, the first variant flagged default is written.
  for (const Variant& variant : select.variants) {
    if (variant.is_default) {
      write_pattern(out, variant.value, scope);
      return;
    }
  }
}

void write_expression(std::string& out, const Expression& expression, Scope& scope) {
  if (const auto* select = std::get_if<SelectExpression>(&expression.value)) {
    write_select(out, *select, scope);
    return;
  }
  const Resolved r = resolve_inline(expression, scope);
  // Numbers become text only here, with their minimum fraction digits; errors append their braced
  // fallback.
  out += r.kind == Resolved::Kind::Number ? r.number.format() : r.text;
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope) {
  for (const PatternElement& element : pattern.elements) {
    // Once the limit is hit, every pattern still being expanded stops at its next element, so
    // output stops growing at every nesting level.
    if (scope.dirty)
      return;
    if (const auto* text = std::get_if<TextElement>(&element)) {
      out += text->value;
      continue;
    }
    const Expression& expression = *std::get<Placeable>(element).expression;
    // With the limit at 100, the 101st placeable anywhere in the call, even inside a referenced
    // message, sets dirty, and nothing after it is written.
    if (++scope.placeables > kMaxPlaceables) {
      scope.dirty = true;
      scope.errors.push_back({ResolverError::Kind::TooManyPlaceables, {}});
      return;
    }
    // Isolation protects the surrounding text from the direction of inserted values; a lone
    // placeable, a literal or a reference to our own text needs none.
    const bool isolate = scope.bundle.use_isolating() && pattern.elements.size() > 1 &&
                         !std::holds_alternative<MessageReference>(expression.value) &&
                         !std::holds_alternative<TermReference>(expression.value) &&
                         !std::holds_alternative<StringLiteral>(expression.value);
    // For "Hello { $name }" in an isolating bundle there are two elements and a variable, so the
    // name lands between kFsi and kPdi.
    if (isolate)
      out += kFsi;
    write_expression(out, expression, scope);
    if (isolate)
      out += kPdi;
  }
}

} // namespace

std::string Bundle::format_pattern(const Pattern& pattern, const Args* args,
                                   std::vector<ResolverError>& errors) const {
  // A pattern that is a single text element is returned as is, without building a Scope or
  // touching errors.
  if (pattern.elements.size() == 1) {
    if (const auto* text = std::get_if<TextElement>(&pattern.elements[0]))
      return text->value;
  }
  Scope scope{.bundle = *this, .args = args, .errors = errors};
  std::string out;
  // The top pattern goes on the cycle stack first, so a message whose value refers back to that
  // message is caught on the first step.
  scope.travelled.push_back(&pattern);
  write_pattern(out, pattern, scope);
  return out;
}

} // namespace platform::fluent
