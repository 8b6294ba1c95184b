/*
 * Converts the input types to and from JSON values. Writing maps each enum through a name table
 * indexed by the enumerator's value, and reading goes back through index_of, so each table must
 * list its names in the enumerators' order. Readers of tagged unions first split a value into tag
 * and payload with variant_of, then pick the case by the tag's position in the table. Every reader
 * stops at the first mismatch and returns a message built by the platform's shared messages
 * instead of a partial value.
 */
#include "tavok_entrada/serde.h"

#include <array>
#include <string_view>

namespace tavok_entrada::serde {
namespace {

namespace msg = platform::json::messages;
using platform::json::Object;
template <typename T> using R = std::expected<T, std::string>;

// Every type mismatch goes through here, so all such messages share one form, e.g. "invalid type:
// boolean `true`, expected enum SentidoRueda".
std::unexpected<std::string> wrong_type(const Value& v, std::string_view expected_what) {
  return std::unexpected(msg::invalid_type(msg::describe(v), expected_what));
}

// The variant named by `v`: its tag and payload (null for a unit variant written as a string).
struct Variant {
  std::string name;
  // Points into the object being read, so it is valid only while that Value lives.
  const Value* payload = nullptr;
};
// A bare string is a unit variant, and an object with exactly one member is a tag plus payload; an
// empty object, one with several members, or any other kind fails with expected_what.
R<Variant> variant_of(const Value& v, std::string_view expected_what) {
  if (const auto* s = v.as_string())
    return Variant{*s, nullptr};
  if (const auto* o = v.as_object(); o != nullptr && o->size() == 1)
    return Variant{o->front().first, &o->front().second};
  return wrong_type(v, expected_what);
}

template <std::size_t N>
R<std::size_t> index_of(std::string_view name, const std::array<std::string_view, N>& names) {
  // Linear search; callers cast the position found to the enumerator or use it as a case number.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name)
      return i;
  // The message lists the accepted names, all 32 of them for NamedKey.
  return std::unexpected(msg::unknown_variant(name, names));
}

// A unit-only enum: the name as a string.
template <typename E, std::size_t N>
R<E> unit_enum(const Value& v, const std::array<std::string_view, N>& names,
               std::string_view expected_what) {
  const auto* s = v.as_string();
  if (s == nullptr) {
    // The one-member object form: an unknown tag is reported as an unknown variant, and a known
    // tag is still rejected with its payload described, because these enums are read only as
    // strings.
    if (const auto* o = v.as_object(); o != nullptr && o->size() == 1) {
      auto i = index_of(o->front().first, names);
      if (!i)
        return std::unexpected(i.error());
      return wrong_type(o->front().second, "unit variant");
    }
    return wrong_type(v, expected_what);
  }
  auto i = index_of(*s, names);
  if (!i)
    return std::unexpected(i.error());
  // Requires E's enumerators to run from 0 in the table's order.
  return static_cast<E>(*i);
}

R<const Value*> field(const Value& v, std::string_view name) {
  // Only presence is checked here; the member's type is left to the reader applied to it.
  if (const Value* c = v.find(name))
    return c;
  return std::unexpected(msg::missing_field(name));
}

R<bool> boolean(const Value& v) {
  if (const bool* b = v.as_bool())
    return *b;
  return wrong_type(v, "a boolean");
}
R<std::string> string_value(const Value& v) {
  if (const auto* s = v.as_string())
    return *s;
  return wrong_type(v, "a string");
}
R<float> real(const Value& v) {
  // Any JSON number is accepted, integer or floating, taken as double and then narrowed to float.
  if (const auto* n = v.as_number())
    return static_cast<float>(n->as_f64());
  return wrong_type(v, "f32");
}
R<std::size_t> integer(const Value& v) {
  // Only a number of kind PosInt is read; negative or floating numbers fail as "usize".
  if (const auto* n = v.as_number();
      n != nullptr && n->kind == platform::json::Number::Kind::PosInt)
    return static_cast<std::size_t>(n->u);
  return wrong_type(v, "usize");
}

// Must keep NamedKey's order, the same as the table in name_of.
constexpr std::array<std::string_view, 32> kNamedKey = {
    "Enter",   "Escape", "Backspace", "Tab",      "Space", "Delete", "Insert", "Home",
    "End",     "PageUp", "PageDown",  "Up",       "Down",  "Left",   "Right",  "Shift",
    "Control", "Alt",    "Meta",      "CapsLock", "F1",    "F2",     "F3",     "F4",
    "F5",      "F6",     "F7",        "F8",       "F9",    "F10",    "F11",    "F12"};
// The Key reader's switch uses these positions as cases: 0 Named, 1 Character, 2 Unidentified.
constexpr std::array<std::string_view, 3> kKey = {"Named", "Character", "Unidentified"};
constexpr std::array<std::string_view, 2> kKeyState = {"Pressed", "Released"};
// The ImeEvent reader's switch uses these positions: 0 Enabled, 1 Preedit, 2 Commit, 3 Disabled.
constexpr std::array<std::string_view, 4> kIme = {"Enabled", "Preedit", "Commit", "Disabled"};
constexpr std::array<std::string_view, 2> kSources = {"Raton", "Touchpad"};
constexpr std::array<std::string_view, 2> kDirections = {"Clasico", "Natural"};

// Reads the fields of a record, stopping at the first failure.
#define TAVOK_FIELD(var, obj, name, reader)                                                        \
  auto var##_c = field(obj, name);                                                                 \
  if (!var##_c)                                                                                    \
    return std::unexpected(var##_c.error());                                                       \
  auto var = reader(**var##_c);                                                                    \
  if (!var)                                                                                        \
    return std::unexpected(var.error());

} // namespace

Value to_value(NamedKey v) {
  return Value(kNamedKey[static_cast<std::size_t>(v)]);
}

Value to_value(const Key& v) {
  // Named and Character become one-member objects; the remaining case, Unidentified, is written as
  // the bare string, which variant_of reads back as a unit variant.
  if (const auto* n = std::get_if<NamedKey>(&v))
    return Value(Object{{"Named", to_value(*n)}});
  if (const auto* c = std::get_if<std::string>(&v))
    return Value(Object{{"Character", Value(*c)}});
  return Value("Unidentified");
}

Value to_value(const Modifiers& v) {
  return Value(Object{{"shift", v.shift}, {"ctrl", v.ctrl}, {"alt", v.alt}, {"meta", v.meta}});
}

Value to_value(KeyState v) {
  return Value(kKeyState[static_cast<std::size_t>(v)]);
}

Value to_value(const KeyEvent& v) {
  // Every member is written, an absent text as null; the reader takes null like absence.
  return Value(Object{{"key", to_value(v.key)},
                      {"text", v.text ? Value(*v.text) : Value()},
                      {"modifiers", to_value(v.modifiers)},
                      {"state", to_value(v.state)},
                      {"repeat", v.repeat}});
}

Value to_value(const ImeEvent& v) {
  if (std::holds_alternative<ImeEnabled>(v))
    return Value("Enabled");
  if (std::holds_alternative<ImeDisabled>(v))
    return Value("Disabled");
  if (const auto* c = std::get_if<ImeCommit>(&v))
    return Value(Object{{"Commit", Value(c->text)}});
  const auto& p = std::get<ImePreedit>(v);
  // When there is no cursor it stays default-constructed, the same Value() that is written for an
  // absent text.
  Value cursor;
  if (p.cursor)
    cursor = Value(platform::json::Array{Value(std::uint64_t{p.cursor->first}),
                                         Value(std::uint64_t{p.cursor->second})});
  return Value(Object{{"Preedit", Value(Object{{"text", Value(p.text)}, {"cursor", cursor}})}});
}

Value to_value(FuenteRueda v) {
  return Value(kSources[static_cast<std::size_t>(v)]);
}
Value to_value(SentidoRueda v) {
  return Value(kDirections[static_cast<std::size_t>(v)]);
}
Value to_value(const PoliticaRueda& v) {
  return Value(Object{{"raton", to_value(v.raton)}, {"touchpad", to_value(v.touchpad)}});
}
Value to_value(const WheelDelta& v) {
  // The floats are widened to double, and the source goes under the member name "fuente", which
  // the reader also expects.
  return Value(Object{{"dx", Value(static_cast<double>(v.dx))},
                      {"dy", Value(static_cast<double>(v.dy))},
                      {"fuente", to_value(v.wheel_source)}});
}

template <> R<NamedKey> from_value<NamedKey>(const Value& v) {
  return unit_enum<NamedKey>(v, kNamedKey, "enum NamedKey");
}
template <> R<KeyState> from_value<KeyState>(const Value& v) {
  return unit_enum<KeyState>(v, kKeyState, "enum KeyState");
}
template <> R<FuenteRueda> from_value<FuenteRueda>(const Value& v) {
  return unit_enum<FuenteRueda>(v, kSources, "enum FuenteRueda");
}
template <> R<SentidoRueda> from_value<SentidoRueda>(const Value& v) {
  return unit_enum<SentidoRueda>(v, kDirections, "enum SentidoRueda");
}

template <> R<Key> from_value<Key>(const Value& v) {
  auto var = variant_of(v, "enum Key");
  if (!var)
    return std::unexpected(var.error());
  auto i = index_of(var->name, kKey);
  if (!i)
    return std::unexpected(i.error());
  switch (*i) {
  case 0: {
    // A bare "Named" string has no payload, so the error describes the tag string itself.
    if (!var->payload)
      return wrong_type(Value("Named"), "newtype variant");
    auto n = from_value<NamedKey>(*var->payload);
    if (!n)
      return std::unexpected(n.error());
    return Key{*n};
  }
  case 1: {
    if (!var->payload)
      return wrong_type(Value("Character"), "newtype variant");
    auto t = string_value(*var->payload);
    if (!t)
      return std::unexpected(t.error());
    return Key{*t};
  }
  default:
    // Unidentified accepts both the bare string and a one-member object whose payload is null.
    if (var->payload && !var->payload->is_null())
      return wrong_type(*var->payload, "unit variant");
    return Key{Unidentified{}};
  }
}

template <> R<Modifiers> from_value<Modifiers>(const Value& v) {
  if (!v.is_object())
    return wrong_type(v, "struct Modifiers");
  // Each TAVOK_FIELD declares var##_c and var in this scope, and the fields are read in this
  // order, so {"shift":true} fails with "missing field `ctrl`", the first one absent.
  TAVOK_FIELD(shift, v, "shift", boolean)
  TAVOK_FIELD(ctrl, v, "ctrl", boolean)
  TAVOK_FIELD(alt, v, "alt", boolean)
  TAVOK_FIELD(meta, v, "meta", boolean)
  return Modifiers{*shift, *ctrl, *alt, *meta};
}

template <> R<KeyEvent> from_value<KeyEvent>(const Value& v) {
  if (!v.is_object())
    return wrong_type(v, "struct KeyEvent");
  TAVOK_FIELD(key, v, "key", from_value<Key>)
  // An absent optional field reads as none.
  std::optional<std::string> text;
  // Null is treated like absence; any other value that is not a string fails.
  if (const Value* t = v.find("text"); t != nullptr && !t->is_null()) {
    auto s = string_value(*t);
    if (!s)
      return std::unexpected(s.error());
    text = *s;
  }
  TAVOK_FIELD(mods, v, "modifiers", from_value<Modifiers>)
  TAVOK_FIELD(state, v, "state", from_value<KeyState>)
  TAVOK_FIELD(repeat, v, "repeat", boolean)
  return KeyEvent{*key, std::move(text), *mods, *state, *repeat};
}

template <> R<ImeEvent> from_value<ImeEvent>(const Value& v) {
  auto var = variant_of(v, "enum ImeEvent");
  if (!var)
    return std::unexpected(var.error());
  auto i = index_of(var->name, kIme);
  if (!i)
    return std::unexpected(i.error());
  switch (*i) {
  case 0:
  case 3:
    // Enabled and Disabled share this check: either the bare string or a null payload is accepted.
    if (var->payload && !var->payload->is_null())
      return wrong_type(*var->payload, "unit variant");
    return *i == 0 ? ImeEvent{ImeEnabled{}} : ImeEvent{ImeDisabled{}};
  case 2: {
    if (!var->payload)
      return wrong_type(Value("Commit"), "newtype variant");
    auto t = string_value(*var->payload);
    if (!t)
      return std::unexpected(t.error());
    return ImeEvent{ImeCommit{*t}};
  }
  default: {
    // Preedit must carry an object; a bare "Preedit" string is reported as that string, and
    // {"Preedit":"x"} as the string "x".
    if (!var->payload || !var->payload->is_object())
      return wrong_type(var->payload ? *var->payload : Value("Preedit"),
                        "struct variant ImeEvent::Preedit");
    const Value& p = *var->payload;
    TAVOK_FIELD(text, p, "text", string_value)
    ImePreedit pre{*text, std::nullopt};
    // The cursor may be absent or null; otherwise it must be an array of exactly two integers of
    // kind PosInt.
    if (const Value* c = p.find("cursor"); c != nullptr && !c->is_null()) {
      const auto* a = c->as_array();
      if (a == nullptr || a->size() != 2)
        return wrong_type(*c, "a tuple of size 2");
      // Both elements are read before either is checked, and an error in the first element is
      // reported ahead of one in the second.
      auto i0 = integer((*a)[0]);
      auto i1 = integer((*a)[1]);
      if (!i0)
        return std::unexpected(i0.error());
      if (!i1)
        return std::unexpected(i1.error());
      pre.cursor = std::pair{*i0, *i1};
    }
    return ImeEvent{std::move(pre)};
  }
  }
}

template <> R<PoliticaRueda> from_value<PoliticaRueda>(const Value& v) {
  if (!v.is_object())
    return wrong_type(v, "struct PoliticaRueda");
  TAVOK_FIELD(raton, v, "raton", from_value<SentidoRueda>)
  TAVOK_FIELD(touchpad, v, "touchpad", from_value<SentidoRueda>)
  return PoliticaRueda{*raton, *touchpad};
}

template <> R<WheelDelta> from_value<WheelDelta>(const Value& v) {
  if (!v.is_object())
    return wrong_type(v, "struct WheelDelta");
  // Reads dx, dy and then "fuente", reporting the first of them that is missing or has the wrong
  // type.
  TAVOK_FIELD(dx, v, "dx", real)
  TAVOK_FIELD(dy, v, "dy", real)
  TAVOK_FIELD(wheel_source, v, "fuente", from_value<FuenteRueda>)
  return WheelDelta{*dx, *dy, *wheel_source};
}

} // namespace tavok_entrada::serde
