#pragma once
// Pango state of a typesetter and the builders of layouts on it.

#include <pango/pangocairo.h>

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "tavok_text/typesetter.h"

namespace tavok_text {

struct FontEntry {
  platform::vector::Font font;
  float size = 0;
  FontDecorationMetrics metrics;
};

struct Typesetter::Engine {
  PangoFontMap* font_map = nullptr;
  PangoContext* plain = nullptr; // runs carry no brush
  PangoContext* rich = nullptr;  // runs carry a RunBrush
  // Each entry holds a reference on its font, so the map is cut back when it grows past
  // this: text drawn at ever new sizes (a zoomed map) would otherwise keep every font alive.
  static constexpr std::size_t kMaxFonts = 64;
  std::unordered_map<PangoFont*, FontEntry> fonts;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const FontEntry& font_entry(PangoFont* font);
};

namespace detail {

// Sets the emoji family over every emoji range of the text.
void empujar_familia_emoji(PangoAttrList* attrs, std::string_view text);

// The plain layout of a key; `family` is the family text after the monospace rule.
[[nodiscard]] Layout build_plain(Typesetter::Engine& engine, const ShapeKeyView& key,
                                 std::optional<std::string_view> family);
// The advance of every character of the key's text laid out as build_plain lays it out.
[[nodiscard]] std::vector<CharacterAdvance> plain_advances(Typesetter::Engine& engine, const ShapeKeyView& key,
                                                std::optional<std::string_view> family);

struct RichDefaults {
  float size = 14;
  float weight = 400;
  float line_height = 1.2f;
  bool italic = false;
  std::optional<std::string_view> family; // after the monospace rule
  RunBrush brush;
  bool underline = false;
  bool strikethrough = false;
};

[[nodiscard]] Layout build_spans(Typesetter::Engine& engine, std::string_view text,
                                 const RichDefaults& defaults, std::span<const TextSpan> spans,
                                 std::optional<float> max_width, std::uint8_t align);
[[nodiscard]] Layout build_runs(Typesetter::Engine& engine, std::string_view text,
                                const RichDefaults& defaults, std::span<const ColorRun> runs,
                                std::uint8_t align);

} // namespace detail
} // namespace tavok_text
