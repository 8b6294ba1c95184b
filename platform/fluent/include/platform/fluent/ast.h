#pragma once
// The syntax tree of a Fluent resource. Every node owns its text; a resource is immutable once
// parsed and is shared between bundles through `std::shared_ptr<const Resource>`.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform::fluent {

struct Expression;

// `"text"`: `value` has its escape sequences already replaced.
struct StringLiteral {
  std::string value;
};

// `-12.50`: kept as written, since the written precision is part of the value.
struct NumberLiteral {
  std::string raw;
};

struct VariableReference {
  std::string id; // without the dollar sign
};

struct NamedArgument {
  std::string name;
  std::variant<StringLiteral, NumberLiteral> value;
};

struct CallArguments {
  std::vector<Expression> positional;
  std::vector<NamedArgument> named;
};

struct MessageReference {
  std::string id;
  std::optional<std::string> attribute;
};

struct TermReference {
  std::string id; // without the leading hyphen
  std::optional<std::string> attribute;
  std::optional<CallArguments> arguments;
};

struct FunctionReference {
  std::string id;
  CallArguments arguments;
};

// A placeable nested directly inside another (`{ { $x } }`).
struct Placeable {
  std::unique_ptr<Expression> expression;
};

struct TextElement {
  std::string value;
};

using PatternElement = std::variant<TextElement, Placeable>;

struct Pattern {
  std::vector<PatternElement> elements;
};

// A variant key is either an identifier (`[one]`) or a number literal (`[0]`).
struct VariantKey {
  enum class Kind { Identifier, Number };
  Kind kind = Kind::Identifier;
  std::string text; // the identifier, or the number as written
};

struct Variant {
  VariantKey key;
  Pattern value;
  bool is_default = false;
};

struct SelectExpression {
  std::unique_ptr<Expression> selector;
  std::vector<Variant> variants; // exactly one of them is the default
};

struct Expression {
  std::variant<StringLiteral, NumberLiteral, VariableReference, MessageReference, TermReference,
               FunctionReference, Placeable, SelectExpression>
      value;
};

struct Attribute {
  std::string id;
  Pattern value;
};

struct Message {
  std::string id;
  std::optional<Pattern> value; // absent when the message has attributes only
  std::vector<Attribute> attributes;
  std::optional<std::string> comment; // the comment right above it, if any
};

struct Term {
  std::string id; // without the leading hyphen
  Pattern value;
  std::vector<Attribute> attributes;
  std::optional<std::string> comment;
};

struct Comment {
  enum class Level { Comment, Group, Resource }; // #, ## and ###
  Level level = Level::Comment;
  std::string content; // lines joined by "\n", without the markers
};

// Text that could not be parsed, kept verbatim up to the next entry start.
struct Junk {
  std::string content;
};

using Entry = std::variant<Message, Term, Comment, Junk>;

struct Resource {
  std::vector<Entry> body;
};

} // namespace platform::fluent
