#include "tavok_entrada/serde.h"

#include <array>
#include <string_view>

namespace tavok_entrada::serde {
namespace {

namespace msg = platform::json::messages;
using platform::json::Object;
template <typename T> using R = std::expected<T, std::string>;

std::unexpected<std::string> tipo_invalido(const Value& v, std::string_view esperado) {
  return std::unexpected(msg::invalid_type(msg::describe(v), esperado));
}

// The variant named by `v`: its tag and payload (null for a unit variant written as a string).
struct Variante {
  std::string nombre;
  const Value* carga = nullptr;
};
R<Variante> variante(const Value& v, std::string_view esperado) {
  if (const auto* s = v.as_string())
    return Variante{*s, nullptr};
  if (const auto* o = v.as_object(); o != nullptr && o->size() == 1)
    return Variante{o->front().first, &o->front().second};
  return tipo_invalido(v, esperado);
}

template <std::size_t N>
R<std::size_t> indice(std::string_view nombre, const std::array<std::string_view, N>& nombres) {
  for (std::size_t i = 0; i < N; ++i)
    if (nombres[i] == nombre)
      return i;
  return std::unexpected(msg::unknown_variant(nombre, nombres));
}

// A unit-only enum: the name as a string.
template <typename E, std::size_t N>
R<E> enum_unitario(const Value& v, const std::array<std::string_view, N>& nombres,
                   std::string_view esperado) {
  const auto* s = v.as_string();
  if (s == nullptr) {
    if (const auto* o = v.as_object(); o != nullptr && o->size() == 1) {
      auto i = indice(o->front().first, nombres);
      if (!i)
        return std::unexpected(i.error());
      return tipo_invalido(o->front().second, "unit variant");
    }
    return tipo_invalido(v, esperado);
  }
  auto i = indice(*s, nombres);
  if (!i)
    return std::unexpected(i.error());
  return static_cast<E>(*i);
}

R<const Value*> campo(const Value& v, std::string_view nombre) {
  if (const Value* c = v.find(nombre))
    return c;
  return std::unexpected(msg::missing_field(nombre));
}

R<bool> booleano(const Value& v) {
  if (const bool* b = v.as_bool())
    return *b;
  return tipo_invalido(v, "a boolean");
}
R<std::string> texto(const Value& v) {
  if (const auto* s = v.as_string())
    return *s;
  return tipo_invalido(v, "a string");
}
R<float> real(const Value& v) {
  if (const auto* n = v.as_number())
    return static_cast<float>(n->as_f64());
  return tipo_invalido(v, "f32");
}
R<std::size_t> entero(const Value& v) {
  if (const auto* n = v.as_number();
      n != nullptr && n->kind == platform::json::Number::Kind::PosInt)
    return static_cast<std::size_t>(n->u);
  return tipo_invalido(v, "usize");
}

constexpr std::array<std::string_view, 32> kNamedKey = {
    "Enter",   "Escape", "Backspace", "Tab",      "Space", "Delete", "Insert", "Home",
    "End",     "PageUp", "PageDown",  "Up",       "Down",  "Left",   "Right",  "Shift",
    "Control", "Alt",    "Meta",      "CapsLock", "F1",    "F2",     "F3",     "F4",
    "F5",      "F6",     "F7",        "F8",       "F9",    "F10",    "F11",    "F12"};
constexpr std::array<std::string_view, 3> kKey = {"Named", "Character", "Unidentified"};
constexpr std::array<std::string_view, 2> kKeyState = {"Pressed", "Released"};
constexpr std::array<std::string_view, 4> kIme = {"Enabled", "Preedit", "Commit", "Disabled"};
constexpr std::array<std::string_view, 2> kFuente = {"Raton", "Touchpad"};
constexpr std::array<std::string_view, 2> kSentido = {"Clasico", "Natural"};

// Reads the fields of a record, stopping at the first failure.
#define TAVOK_CAMPO(var, obj, nombre, lector)                                                      \
  auto var##_c = campo(obj, nombre);                                                               \
  if (!var##_c)                                                                                    \
    return std::unexpected(var##_c.error());                                                       \
  auto var = lector(**var##_c);                                                                    \
  if (!var)                                                                                        \
    return std::unexpected(var.error());

} // namespace

Value to_value(NamedKey v) {
  return Value(kNamedKey[static_cast<std::size_t>(v)]);
}

Value to_value(const Key& v) {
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
  Value cursor;
  if (p.cursor)
    cursor = Value(platform::json::Array{Value(std::uint64_t{p.cursor->first}),
                                         Value(std::uint64_t{p.cursor->second})});
  return Value(Object{{"Preedit", Value(Object{{"text", Value(p.text)}, {"cursor", cursor}})}});
}

Value to_value(FuenteRueda v) {
  return Value(kFuente[static_cast<std::size_t>(v)]);
}
Value to_value(SentidoRueda v) {
  return Value(kSentido[static_cast<std::size_t>(v)]);
}
Value to_value(const PoliticaRueda& v) {
  return Value(Object{{"raton", to_value(v.raton)}, {"touchpad", to_value(v.touchpad)}});
}
Value to_value(const WheelDelta& v) {
  return Value(Object{{"dx", Value(static_cast<double>(v.dx))},
                      {"dy", Value(static_cast<double>(v.dy))},
                      {"fuente", to_value(v.fuente)}});
}

template <> R<NamedKey> from_value<NamedKey>(const Value& v) {
  return enum_unitario<NamedKey>(v, kNamedKey, "enum NamedKey");
}
template <> R<KeyState> from_value<KeyState>(const Value& v) {
  return enum_unitario<KeyState>(v, kKeyState, "enum KeyState");
}
template <> R<FuenteRueda> from_value<FuenteRueda>(const Value& v) {
  return enum_unitario<FuenteRueda>(v, kFuente, "enum FuenteRueda");
}
template <> R<SentidoRueda> from_value<SentidoRueda>(const Value& v) {
  return enum_unitario<SentidoRueda>(v, kSentido, "enum SentidoRueda");
}

template <> R<Key> from_value<Key>(const Value& v) {
  auto var = variante(v, "enum Key");
  if (!var)
    return std::unexpected(var.error());
  auto i = indice(var->nombre, kKey);
  if (!i)
    return std::unexpected(i.error());
  switch (*i) {
  case 0: {
    if (!var->carga)
      return tipo_invalido(Value("Named"), "newtype variant");
    auto n = from_value<NamedKey>(*var->carga);
    if (!n)
      return std::unexpected(n.error());
    return Key{*n};
  }
  case 1: {
    if (!var->carga)
      return tipo_invalido(Value("Character"), "newtype variant");
    auto t = texto(*var->carga);
    if (!t)
      return std::unexpected(t.error());
    return Key{*t};
  }
  default:
    if (var->carga && !var->carga->is_null())
      return tipo_invalido(*var->carga, "unit variant");
    return Key{Unidentified{}};
  }
}

template <> R<Modifiers> from_value<Modifiers>(const Value& v) {
  if (!v.is_object())
    return tipo_invalido(v, "struct Modifiers");
  TAVOK_CAMPO(shift, v, "shift", booleano)
  TAVOK_CAMPO(ctrl, v, "ctrl", booleano)
  TAVOK_CAMPO(alt, v, "alt", booleano)
  TAVOK_CAMPO(meta, v, "meta", booleano)
  return Modifiers{*shift, *ctrl, *alt, *meta};
}

template <> R<KeyEvent> from_value<KeyEvent>(const Value& v) {
  if (!v.is_object())
    return tipo_invalido(v, "struct KeyEvent");
  TAVOK_CAMPO(key, v, "key", from_value<Key>)
  // An absent optional field reads as none.
  std::optional<std::string> text;
  if (const Value* t = v.find("text"); t != nullptr && !t->is_null()) {
    auto s = texto(*t);
    if (!s)
      return std::unexpected(s.error());
    text = *s;
  }
  TAVOK_CAMPO(mods, v, "modifiers", from_value<Modifiers>)
  TAVOK_CAMPO(state, v, "state", from_value<KeyState>)
  TAVOK_CAMPO(repeat, v, "repeat", booleano)
  return KeyEvent{*key, std::move(text), *mods, *state, *repeat};
}

template <> R<ImeEvent> from_value<ImeEvent>(const Value& v) {
  auto var = variante(v, "enum ImeEvent");
  if (!var)
    return std::unexpected(var.error());
  auto i = indice(var->nombre, kIme);
  if (!i)
    return std::unexpected(i.error());
  switch (*i) {
  case 0:
  case 3:
    if (var->carga && !var->carga->is_null())
      return tipo_invalido(*var->carga, "unit variant");
    return *i == 0 ? ImeEvent{ImeEnabled{}} : ImeEvent{ImeDisabled{}};
  case 2: {
    if (!var->carga)
      return tipo_invalido(Value("Commit"), "newtype variant");
    auto t = texto(*var->carga);
    if (!t)
      return std::unexpected(t.error());
    return ImeEvent{ImeCommit{*t}};
  }
  default: {
    if (!var->carga || !var->carga->is_object())
      return tipo_invalido(var->carga ? *var->carga : Value("Preedit"),
                           "struct variant ImeEvent::Preedit");
    const Value& p = *var->carga;
    TAVOK_CAMPO(text, p, "text", texto)
    ImePreedit pre{*text, std::nullopt};
    if (const Value* c = p.find("cursor"); c != nullptr && !c->is_null()) {
      const auto* a = c->as_array();
      if (a == nullptr || a->size() != 2)
        return tipo_invalido(*c, "a tuple of size 2");
      auto i0 = entero((*a)[0]);
      auto i1 = entero((*a)[1]);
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
    return tipo_invalido(v, "struct PoliticaRueda");
  TAVOK_CAMPO(raton, v, "raton", from_value<SentidoRueda>)
  TAVOK_CAMPO(touchpad, v, "touchpad", from_value<SentidoRueda>)
  return PoliticaRueda{*raton, *touchpad};
}

template <> R<WheelDelta> from_value<WheelDelta>(const Value& v) {
  if (!v.is_object())
    return tipo_invalido(v, "struct WheelDelta");
  TAVOK_CAMPO(dx, v, "dx", real)
  TAVOK_CAMPO(dy, v, "dy", real)
  TAVOK_CAMPO(fuente, v, "fuente", from_value<FuenteRueda>)
  return WheelDelta{*dx, *dy, *fuente};
}

} // namespace tavok_entrada::serde
