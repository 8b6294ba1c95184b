#pragma once
// The Cairo scaled fonts glyph runs are drawn and measured with, made once for the process and
// kept by it.
//
// Cairo 1.16 drops a scaled font's last reference outside its font map's lock: a thread that
// finds the font in the map at that moment and uses it makes the dropping thread abort. So no
// scaled font of ours reaches no reference while a thread may ask for it: the cache holds one
// reference to each font it made, and lets one go only when no lease on it is out. A thread
// takes a lease before Cairo may look its font up and gives it back once its Cairo objects
// hold none of it.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::vector::detail {

// What Cairo tells its scaled fonts apart by: the face, the font matrix and the options, and
// the current matrix without its translation, each matrix bit for bit.
struct ScaledFontKey {
  cairo_font_face_t* face = nullptr;
  cairo_matrix_t font_matrix{};
  double ctm[4]{};
  const cairo_font_options_t* options = nullptr;
  unsigned long options_hash = 0;

  ScaledFontKey(cairo_font_face_t* face, const cairo_matrix_t& font_matrix,
                const cairo_matrix_t& ctm, const cairo_font_options_t* options);
  [[nodiscard]] bool same_as(const ScaledFontKey& other) const;
};

struct ScaledFontEntry;

// A scaled font the cache keeps while this lives.
class ScaledFontLease {
public:
  ScaledFontLease() = default;
  explicit ScaledFontLease(ScaledFontEntry* entry) : m_entry(entry) {}

  // Null when Cairo cannot make the font.
  [[nodiscard]] cairo_scaled_font_t* font() const;
  // The key the font was made for; only while font() is not null.
  [[nodiscard]] const ScaledFontKey& key() const;

private:
  struct GiveBack {
    void operator()(ScaledFontEntry* entry) const;
  };
  std::unique_ptr<ScaledFontEntry, GiveBack> m_entry;
};

// The font of the key, made when the cache has none.
[[nodiscard]] ScaledFontLease lease_scaled_font(const ScaledFontKey& key);

// How many scaled fonts the cache may keep with no lease out on them. A font without its
// glyphs is about a kilobyte (Cairo bounds its glyph caches itself, across all fonts), and an
// interface draws a few dozen (faces by sizes by rotations): 256 keeps every font of a busy
// screen, as many as Cairo itself keeps of fonts no one holds, and bounds the cache's own cost
// to a few hundred kilobytes.
inline constexpr std::size_t kMostScaledFonts = 256;

// How many scaled fonts the cache holds now.
[[nodiscard]] std::size_t scaled_fonts_kept();
// How many glyph runs Cairo drew with a scaled font other than the one leased for them (its
// key worked out differently from Cairo's own), since the process started: never, where the
// replay works the key out as Cairo does.
[[nodiscard]] std::uint64_t glyph_runs_drawn_without_lease();
void note_glyph_run_drawn_without_lease();

} // namespace platform::vector::detail
