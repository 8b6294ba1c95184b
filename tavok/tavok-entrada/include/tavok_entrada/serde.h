// The input types in their serialised form, named after the types: unit variants as their
// name ("Enter"), variants with a payload as a one-member object ({"Named": "Enter"}),
// records as objects with one member per field. Reading reports what did not fit in the
// common vocabulary ("invalid type: integer `1`, expected enum Key", "missing field `ctrl`").
#pragma once

#include <tavok_entrada/ime.h>
#include <tavok_entrada/key.h>
#include <tavok_entrada/rueda.h>

#include <platform/json/json.h>

#include <expected>
#include <string>

namespace tavok_entrada::serde {

using platform::json::Value;

Value to_value(NamedKey v);
Value to_value(const Key& v);
Value to_value(const Modifiers& v);
Value to_value(KeyState v);
Value to_value(const KeyEvent& v);
Value to_value(const ImeEvent& v);
Value to_value(FuenteRueda v);
Value to_value(SentidoRueda v);
Value to_value(const PoliticaRueda& v);
Value to_value(const WheelDelta& v);

template <typename T> std::expected<T, std::string> from_value(const Value& v);

} // namespace tavok_entrada::serde
