#include "eventloop/keys.h"

#include "../src/eventloop/keyboard_xkb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavok_ui::eventloop {
namespace {

using tavok_entrada::Key;
using tavok_entrada::NamedKey;
using tavok_entrada::Unidentified;
using T = TeclaLogica::Tipo;

TEST(TeclaDeVentana, NamedSetCharactersAndTheRest) {
  struct Caso {
    TeclaLogica logica;
    Key esperada;
  };
  const Caso casos[] = {
      {{T::Nombrada, "ArrowUp"}, NamedKey::Up}, {{T::Nombrada, "Enter"}, NamedKey::Enter},
      {{T::Nombrada, "Meta"}, NamedKey::Meta},  {{T::Nombrada, "F12"}, NamedKey::F12},
      {{T::Nombrada, "Super"}, Unidentified{}}, {{T::Nombrada, "AltGraph"}, Unidentified{}},
      {{T::Nombrada, "F13"}, Unidentified{}},   {{T::Nombrada, "NumLock"}, Unidentified{}},
      {{T::Caracter, "ñ"}, std::string("ñ")},   {{T::Caracter, "R"}, std::string("R")},
      {{T::Muerta, ""}, Unidentified{}},        {{T::NoIdentificada, ""}, Unidentified{}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(tecla_de_ventana(c.logica), c.esperada) << c.logica.valor;
}

// HID usages of the keys below.
constexpr std::uint32_t kA = 0x04, kEnter = 0x28, kIzquierda = 0x50, kSuperIzq = 0xE3, kKp1 = 0x59,
                        kF13 = 0x68, kPuntoYComa = 0x33, kBackspace = 0x2A;

TecladoXkb teclado_con(const char* layout) {
  auto t = TecladoXkb::crear({.layout = layout});
  if (!t)
    throw std::runtime_error("sin keymap");
  return std::move(*t);
}

TEST(TecladoXkb, KeysymAndTextFromScancodeAndModifiers) {
  const TecladoXkb us = teclado_con("us");
  struct Caso {
    const char* nombre;
    std::uint32_t uso;
    EstadoModificadores mods;
    TeclaLogica logica;
    std::optional<std::string> texto;
  };
  const Caso casos[] = {
      {"a", kA, {}, {T::Caracter, "a"}, "a"},
      {"shift+a", kA, {.shift = true}, {T::Caracter, "A"}, "A"},
      {"caps a", kA, {.caps = true}, {T::Caracter, "A"}, "A"},
      {"ctrl+a", kA, {.ctrl = true}, {T::Caracter, "a"}, std::nullopt},
      {"enter", kEnter, {}, {T::Nombrada, "Enter"}, "\r"},
      {"backspace", kBackspace, {}, {T::Nombrada, "Backspace"}, "\b"},
      {"left", kIzquierda, {}, {T::Nombrada, "ArrowLeft"}, std::nullopt},
      {"super", kSuperIzq, {}, {T::Nombrada, "Super"}, std::nullopt},
      {"kp1 numlock", kKp1, {.num = true}, {T::Caracter, "1"}, "1"},
      {"kp1", kKp1, {}, {T::Nombrada, "End"}, std::nullopt},
      // xkb's evdev keycodes put a vendor key where the thirteenth function key would be.
      {"f13", kF13, {}, {T::NoIdentificada, ""}, std::nullopt},
  };
  for (const auto& c : casos) {
    const auto t = us.traducir(evdev_de_hid(c.uso), c.mods, true, false);
    EXPECT_EQ(t.logica, c.logica) << c.nombre << ": " << t.logica.valor;
    EXPECT_EQ(t.texto, c.texto) << c.nombre;
  }
  const auto es = teclado_con("es").traducir(evdev_de_hid(kPuntoYComa), {}, false, true);
  EXPECT_EQ(es.logica, (TeclaLogica{T::Caracter, "ñ"}));
  EXPECT_EQ(es.texto, "ñ");
  EXPECT_FALSE(es.pulsada);
  EXPECT_TRUE(es.repeticion);
  EXPECT_EQ(logica_de_keysym(0xfe51).tipo, T::Muerta); // dead acute
  EXPECT_EQ(logica_de_keysym(0xffca), (TeclaLogica{T::Nombrada, "F13"}));
  EXPECT_EQ(evdev_de_hid(0x03), 0u);
  EXPECT_EQ(evdev_de_hid(0x200), 0u);
}

TEST(TecladoXkb, ServerLayoutNames) {
  const char* pantalla = std::getenv("VELMORIN_TEST_X_DISPLAY");
  if (pantalla == nullptr)
    GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is not set";
  setenv("DISPLAY", pantalla, 1);
  const auto nombres = nombres_del_servidor_x();
  ASSERT_TRUE(nombres);
  EXPECT_FALSE(nombres->layout.empty());
  EXPECT_TRUE(TecladoXkb::crear(*nombres));
}

} // namespace
} // namespace tavok_ui::eventloop
