#pragma once
// Glyph runs for tests that draw text, from the font's own character map.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "platform/vector/encoding.h"

namespace platform::vector::testing {

// Glyph ids of `text`'s characters, laid out from (x, y) at a fixed advance.
inline std::vector<Glyph> glyphs_of(const Font& font, const std::string& text, float x, float y,
                                    float advance) {
  FT_Library lib;
  FT_Face face;
  std::vector<Glyph> out;
  if (FT_Init_FreeType(&lib) != 0)
    return out;
  if (FT_New_Memory_Face(lib, font.data.data(), FT_Long(font.data.size()), 0, &face) == 0) {
    for (char c : text) {
      out.push_back({FT_Get_Char_Index(face, FT_ULong(c)), x, y});
      x += advance;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

} // namespace platform::vector::testing
