#pragma once
// The toolkit's text engine: Pango over a font collection of the system's fonts and the
// four embedded ones, with a two-generation cache of plain layouts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vector/hash.h"
#include "tavok_text/layout.h"

struct _PangoFontMap;

namespace tavok_text {

// Font sizes are taken as given up to this many pixels and set at it above (a non-finite or
// non-positive size is set at 1). No screen shows a glyph this tall, and at this size a
// glyph's advance, a line's height and the font's metrics stay far inside the 32-bit units
// Pango computes in. Letter and word spacing are bounded alike.
inline constexpr float kMaxFontSize = 10000;

// One styled byte range of rich text; absent fields leave the whole text's default.
struct TextSpan {
  std::size_t start = 0; // applied only if start < end and end <= the text's length
  std::size_t end = 0;
  std::optional<float> size;
  std::optional<float> weight;
  std::optional<bool> italic; // false sets the normal style
  std::optional<std::string> family;
  std::optional<RunBrush> color;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;
};

// A coloured byte range of `layout_runs`.
struct ColorRun {
  std::size_t start = 0;
  std::size_t end = 0;
  platform::geom::Color color;
};

// Every argument of a plain layout, its texts held as `Text`: owned in the cache's keys,
// borrowed to look a key up without copying them. Floats compare by their bit patterns, so
// 0.0 and -0.0 are different keys.
template <class Text> struct BasicShapeKey {
  Text text;
  float size = 0;
  std::optional<float> max_width;
  std::uint8_t align = 0;
  float line_height = 1.2f;
  bool italic = false;
  std::optional<Text> family;
  float weight = 400;
  bool underline = false;
  bool strikethrough = false;
  float letter_spacing = 0;
  float word_spacing = 0;
  bool break_anywhere = false;
  Text features;
  Text variations;
  float width = 100;
};

using ShapeKey = BasicShapeKey<std::string>;
using ShapeKeyView = BasicShapeKey<std::string_view>;

[[nodiscard]] ShapeKey to_owned(const ShapeKeyView& key);
[[nodiscard]] ShapeKeyView view_of(const ShapeKey& key);
[[nodiscard]] bool same_key(const ShapeKeyView& a, const ShapeKeyView& b);

struct ShapeKeyHash {
  using is_transparent = void;
  std::uint64_t seed = platform::vector::kFixedHashSeed;
  std::size_t operator()(const ShapeKeyView& k) const;
  std::size_t operator()(const ShapeKey& k) const { return (*this)(view_of(k)); }
};

struct ShapeKeyEq {
  using is_transparent = void;
  bool operator()(const ShapeKey& a, const ShapeKey& b) const {
    return same_key(view_of(a), view_of(b));
  }
  bool operator()(const ShapeKeyView& a, const ShapeKey& b) const {
    return same_key(a, view_of(b));
  }
  bool operator()(const ShapeKey& a, const ShapeKeyView& b) const {
    return same_key(view_of(a), b);
  }
};

using ShapeMap = std::unordered_map<ShapeKey, Layout, ShapeKeyHash, ShapeKeyEq>;

// Two generations of plain layouts: a key unused for a whole generation is dropped. A
// generation is retired when it holds `capacity` entries or when the next entry would take
// it past `byte_budget` bytes, so the cache never holds much more than two budgets; a layout
// that alone takes more than an eighth of the budget (tens of thousands of glyphs) is built
// anew each time rather than kept.
struct ShapeCache {
  static constexpr std::size_t kCapacity = 512;
  static constexpr std::size_t kByteBudget = std::size_t{4} << 20;
  ShapeMap hot;
  ShapeMap cold;
  std::size_t capacity = kCapacity;
  std::size_t byte_budget = kByteBudget;
  std::size_t hot_bytes = 0;
  std::size_t cold_bytes = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;

  ShapeCache();
  // The cached layout for the key (moving a cold entry back into the hot map), or none.
  [[nodiscard]] const Layout* find(const ShapeKeyView& key);
  // Stores a new layout, retiring the hot generation first when it is full.
  void insert(const ShapeKeyView& key, const Layout& layout);
  void clear();
  // The bytes both generations hold.
  [[nodiscard]] std::size_t bytes() const { return hot_bytes + cold_bytes; }
  // What one entry holds: its key's texts, the layout's lines, runs and glyphs, and the
  // map's node.
  [[nodiscard]] static std::size_t entry_bytes(const ShapeKeyView& key, const Layout& layout);
  // Whether a layout this large is kept at all.
  [[nodiscard]] bool keeps(std::size_t bytes) const { return bytes <= byte_budget / 8; }
};

// One character of a shaped text: its advance, and whether it starts a cluster (the glyphs
// of a cluster, such as a letter and its marks, are placed as one).
struct CharacterAdvance {
  float advance = 0;
  bool cluster_start = true;
};

// The font collection: one Pango font map over the shared font configuration.
class FontContext {
public:
  [[nodiscard]] _PangoFontMap* font_map() const { return m_font_map; }

private:
  friend class Typesetter;
  _PangoFontMap* m_font_map = nullptr;
};

// The family list that replaces "Liberation Mono": Liberation Mono, then the best Nerd
// Font among `families` (names ending in "Nerd Font Mono", then "Nerd Font", then any
// containing "Nerd Font"; byte order within a class).
[[nodiscard]] std::string stack_monospace(std::span<const std::string> families);

class Typesetter {
public:
  Typesetter();
  ~Typesetter();
  Typesetter(Typesetter&&) noexcept;
  Typesetter& operator=(Typesetter&&) noexcept;
  Typesetter(const Typesetter&) = delete;
  Typesetter& operator=(const Typesetter&) = delete;

  [[nodiscard]] Layout layout(std::string_view text, float size, std::optional<float> max_width,
                              std::uint8_t align, float line_height, bool italic,
                              std::optional<std::string_view> family, float weight, bool underline,
                              bool strikethrough, float letter_spacing, float word_spacing);

  // The cached plain layout.
  [[nodiscard]] Layout
  layout_inner(std::string_view text, float size, std::optional<float> max_width,
               std::uint8_t align, float line_height, bool italic,
               std::optional<std::string_view> family, float weight, bool underline,
               bool strikethrough, float letter_spacing, float word_spacing, bool break_anywhere,
               std::string_view features, std::string_view variations, float width);
  [[nodiscard]] Layout layout_key(const ShapeKeyView& key);
  // The advance of each character of the text, in order, as `layout` with these settings
  // (unwrapped, weight 400, line height 1.2) places it; a cluster's width goes to its first
  // character. Not cached.
  [[nodiscard]] std::vector<CharacterAdvance>
  character_advances(std::string_view text, float size, std::optional<std::string_view> family);

  // At most max_lines lines (absent or 0: no limit), optionally ending in "…".
  [[nodiscard]] Layout
  layout_clamped(std::string_view text, float size, std::optional<float> max_width,
                 std::uint8_t align, float line_height, bool italic,
                 std::optional<std::string_view> family, float weight,
                 std::optional<std::size_t> max_lines, bool ellipsis, bool underline,
                 bool strikethrough, float letter_spacing, float word_spacing, bool break_anywhere,
                 std::string_view features, std::string_view variations, float width);

  // Rich text; not cached.
  [[nodiscard]] Layout layout_spans(std::string_view text, float size, RunBrush color, float weight,
                                    float line_height, bool italic,
                                    std::optional<std::string_view> family, bool underline,
                                    bool strikethrough, std::span<const TextSpan> spans,
                                    std::optional<float> max_width, std::uint8_t align);
  // Coloured runs on unwrapped lines; not cached.
  [[nodiscard]] Layout layout_runs(std::string_view text, float size, RunBrush color,
                                   std::span<const ColorRun> runs, std::uint8_t align,
                                   float line_height, float weight, bool underline,
                                   bool strikethrough, std::optional<std::string_view> family);

  [[nodiscard]] bool hay_familia(std::string_view name);
  [[nodiscard]] std::vector<std::string> familias_disponibles();
  // Empties both cache generations first: fonts changed through the context would make
  // cached layouts stale.
  [[nodiscard]] FontContext& font_context_mut();
  [[nodiscard]] bool hay_fuente_de_emoji();

  [[nodiscard]] const ShapeCache& cache() const { return m_cache; }
  [[nodiscard]] const std::string& monospace_stack() const { return m_monospace; }
  // Fonts whose data and decoration metrics are kept for reading layouts back.
  [[nodiscard]] std::size_t fonts_kept() const;

  struct Engine; // Pango objects; defined in the source

private:
  Layout lines_enough(ShapeKeyView& key, std::size_t max_lines);
  std::optional<Layout> fill_last_line(ShapeKeyView key, const Layout& full, std::size_t max_lines,
                                       std::size_t cut);

  std::unique_ptr<Engine> m_engine;
  FontContext m_fonts;
  std::string m_monospace;
  ShapeCache m_cache;
};

} // namespace tavok_text
