/*
 * Builds the text of errors: the placed form of `Error`, and the messages for missing, duplicate,
 * mistyped or unknown fields, lengths, values and variants. These messages describe the offending
 * value in words such as "integer `5`", a Debug-quoted "string", or "sequence".
 */
#include "platform/json/json.h"
#include "platform/json/text.h"

#include <limits>

namespace platform::json {

std::string Error::to_string() const {
  if (line == 0)
    return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace messages {

namespace {

std::string backquoted(std::string_view s) {
  std::string out = "`";
  out += s;
  out += '`';
  return out;
}

// The shortest form that reads back, with the names of the non-finite values.
std::string float_text(double v) {
  // Only NaN compares unequal to itself.
  if (v != v)
    return "NaN";
  if (v == std::numeric_limits<double>::infinity())
    return "inf";
  if (v == -std::numeric_limits<double>::infinity())
    return "-inf";
  return format_f64(v);
}

} // namespace

std::string missing_field(std::string_view key) {
  return "missing field " + backquoted(key);
}

std::string duplicate_field(std::string_view key) {
  return "duplicate field " + backquoted(key);
}

std::string invalid_length(std::size_t got, std::string_view expected) {
  return "invalid length " + std::to_string(got) + ", expected " + std::string(expected);
}

std::string invalid_type(std::string_view what, std::string_view expected) {
  return "invalid type: " + std::string(what) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view what, std::string_view expected) {
  return "invalid value: " + std::string(what) + ", expected " + std::string(expected);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants) {
  std::string out = "unknown variant " + backquoted(name);
  // Phrases the choices by their count: none, one, "`a` or `b`", or for three or more "expected
  // one of `a`, `b`, `c`".
  switch (variants.size()) {
  case 0:
    return out + ", there are no variants";
  case 1:
    return out + ", expected " + backquoted(variants[0]);
  case 2:
    return out + ", expected " + backquoted(variants[0]) + " or " + backquoted(variants[1]);
  default:
    out += ", expected one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0)
        out += ", ";
      out += backquoted(variants[i]);
    }
    return out;
  }
}

std::string describe(const Number& n) {
  // Names the number by its stored kind, so an integer the cursor read as a double, such as one
  // past 64 bits, is described as floating point.
  switch (n.kind) {
  case Number::Kind::PosInt:
    return "integer " + backquoted(std::to_string(n.u));
  case Number::Kind::NegInt:
    return "integer " + backquoted(std::to_string(n.i));
  case Number::Kind::Float:
    return "floating point " + backquoted(float_text(n.f));
  }
  return {};
}

std::string describe_string(std::string_view s) {
  return "string " + quote(s, QuoteStyle::Debug);
}

std::string describe(const Value& v) {
  struct Describe {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(const Number& n) const { return describe(n); }
    std::string operator()(const std::string& s) const { return describe_string(s); }
    std::string operator()(const Array&) const { return "sequence"; }
    std::string operator()(const Object&) const { return "map"; }
  };
  // Dispatches on the alternative the value holds; arrays and objects are named by kind only,
  // without their contents.
  return std::visit(Describe{}, v.storage());
}

} // namespace messages
} // namespace platform::json
