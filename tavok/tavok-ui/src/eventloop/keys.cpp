/*
 * Converts the platform's logical keys into the toolkit's Key values and tests a Key against an
 * ASCII character for shortcuts. It also implements a key probe that writes one line per platform
 * key event. The probe's switch is read from the environment on first use and then cached, and
 * depurar_tecla builds the line through probe_line only while the probe is on.
 */
#include "eventloop/keys.h"

#include <tavok_hal/aviso.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace tavok_ui {

tavok_entrada::Key tecla_de_ventana(const eventloop::LogicalKey& logical) {
  using tavok_entrada::NamedKey;
  using Kind = eventloop::LogicalKey::Kind;
  struct Pair {
    std::string_view platform_name;
    NamedKey key;
  };
  // Lookup compares the platform name string exactly, so a name missing here becomes Unidentified
  // even when keysym_logic produces it.
  static constexpr Pair kTable[] = {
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
  switch (logical.kind) {
  case Kind::Character:
    return logical.value;
  case Kind::Unidentified:
  case Kind::Dead:
    return tavok_entrada::Unidentified{};
  case Kind::Named:
    for (const auto& p : kTable)
      if (p.platform_name == logical.value)
        return p.key;
    return tavok_entrada::Unidentified{};
  }
  // Reached only when kind holds a value outside the enumerators.
  return tavok_entrada::Unidentified{};
}

} // namespace tavok_ui

namespace tavok_ui {

bool key_is_char(const tavok_entrada::Key& key, char c) {
  // Only the string alternative of Key is examined, so named and unidentified keys never match.
  const auto* text = std::get_if<std::string>(&key);
  if (text == nullptr || text->empty())
    return false;
  const unsigned char first = static_cast<unsigned char>(text->front());
  if (first >= 0x80)
    return false; // a multi-byte character never equals an ASCII one
  const auto fold = [](unsigned char x) {
    return x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
  };
  // Only the first byte is compared, and folding covers ASCII letters only. For example, "C" and
  // "cx" both match 'c'.
  return fold(first) == fold(static_cast<unsigned char>(c));
}

bool sonda_teclas_activa() {
  // The static is initialized once per process, so later changes to the variable are not seen.
  static const bool enabled = [] {
    const char* v = std::getenv("TAVOK_DEBUG_KEY");
    return v != nullptr && std::string_view(v) != "0";
  }();
  return enabled;
}

namespace {
std::string debug_text(const std::optional<std::string>& text) {
  // Prints Some("…") or None around the raw text.
  return text ? "Some(\"" + *text + "\")" : std::string("None");
}
std::string debug_text(const eventloop::LogicalKey& l) {
  using Kind = eventloop::LogicalKey::Kind;
  switch (l.kind) {
  case Kind::Named:
    return "Named(" + l.value + ")";
  case Kind::Character:
    return "Character(\"" + l.value + "\")";
  case Kind::Unidentified:
    return "Unidentified";
  case Kind::Dead:
    return "Dead";
  }
  return "Unidentified";
}
} // namespace

std::string probe_line(const eventloop::PlatformKey& t, const tavok_entrada::Modifiers& m,
                       std::int64_t epoch_ms) {
  std::ostringstream out;
  out << "tavok-key: t=" << epoch_ms << " state=" << (t.pressed ? "Pressed" : "Released")
      << " repeat=" << (t.repeat ? "true" : "false") << " logical=" << debug_text(t.logical)
      << " text=" << debug_text(t.text) << " text_all_mods=None mods=" << m;
  return out.str();
}

void depurar_tecla(const eventloop::PlatformKey& t, const tavok_entrada::Modifiers& m) {
  if (!sonda_teclas_activa())
    return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A clock before the epoch would give a negative count, which is printed as 0.
  tavok_hal::aviso::write_line(probe_line(t, m, std::max<std::int64_t>(ms, 0)));
}

} // namespace tavok_ui
