/*
 * Maps the platform's logical key to the input library's Key. Character keys pass their value
 * through; unidentified and dead keys become Unidentified; named keys are looked up by platform
 * name in a fixed table.
 */
#include "tavok_ui/eventloop/teclas.h"

#include <string_view>

namespace tavok_ui {

tavok_entrada::Key tecla_de_ventana(const eventloop::TeclaLogica& logica) {
  using tavok_entrada::NamedKey;
  using Tipo = eventloop::TeclaLogica::Tipo;
  struct Par {
    std::string_view plataforma;
    NamedKey clave;
  };
  // This static constexpr table is built once and scanned linearly. Names absent from it, such as
  // "F13", come back as Unidentified.
  static constexpr Par kTabla[] = {
      {"Enter", NamedKey::Enter},
      {"Escape", NamedKey::Escape},
      {"Backspace", NamedKey::Backspace},
      {"Tab", NamedKey::Tab},
      {"Space", NamedKey::Space},
      {"Delete", NamedKey::Delete},
      {"Insert", NamedKey::Insert},
      {"Home", NamedKey::Home},
      {"End", NamedKey::End},
      {"PageUp", NamedKey::PageUp},
      {"PageDown", NamedKey::PageDown},
      {"ArrowUp", NamedKey::Up},
      {"ArrowDown", NamedKey::Down},
      {"ArrowLeft", NamedKey::Left},
      {"ArrowRight", NamedKey::Right},
      {"Shift", NamedKey::Shift},
      {"Control", NamedKey::Control},
      {"Alt", NamedKey::Alt},
      {"Meta", NamedKey::Meta},
      {"CapsLock", NamedKey::CapsLock},
      {"F1", NamedKey::F1},
      {"F2", NamedKey::F2},
      {"F3", NamedKey::F3},
      {"F4", NamedKey::F4},
      {"F5", NamedKey::F5},
      {"F6", NamedKey::F6},
      {"F7", NamedKey::F7},
      {"F8", NamedKey::F8},
      {"F9", NamedKey::F9},
      {"F10", NamedKey::F10},
      {"F11", NamedKey::F11},
      {"F12", NamedKey::F12},
  };
  switch (logica.tipo) {
  case Tipo::Caracter:
    return logica.valor;
  case Tipo::NoIdentificada:
  case Tipo::Muerta:
    return tavok_entrada::Unidentified{};
  case Tipo::Nombrada:
    // The comparison is exact and case-sensitive on the platform name.
    for (const auto& p : kTabla)
      if (p.plataforma == logica.valor)
        return p.clave;
    return tavok_entrada::Unidentified{};
  }
  // Reached only when tipo holds a value outside the listed enumerators.
  return tavok_entrada::Unidentified{};
}

} // namespace tavok_ui
