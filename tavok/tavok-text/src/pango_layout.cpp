// Building layouts with Pango and reading them back as plain data.
//
// Sections: the run-brush attribute, shared font data, the engine, style attributes,
// extraction, the three builders.
#include <fcntl.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "engine.h"
#include "font_setup.h"
#include "line_boxes.h"
#include "tavok_text/emoji.h"

namespace tavok_text {
namespace {

// ---- the run-brush attribute ---------------------------------------------------------
// A custom attribute carries the exact float colour through itemisation (Pango's own
// colour attributes hold 16-bit channels).

struct BrushAttr {
  // attr must stay the first member, because Pango hands back only the PangoAttribute pointer and
  // the callbacks cast it back to the whole BrushAttr.
  PangoAttribute attr;
  RunBrush brush;
};

// Declared ahead because brush_class names it, and its body needs brush_new, which needs
// brush_class.
PangoAttribute* brush_copy(const PangoAttribute* a);
void brush_destroy(PangoAttribute* a) {
  // Frees the whole BrushAttr that brush_new allocated with new; Pango reaches this through the
  // class when the list drops the attribute.
  delete reinterpret_cast<BrushAttr*>(a);
}
gboolean brush_equal(const PangoAttribute* a, const PangoAttribute* b) {
  // Two brush attributes compare equal when their colours do, whatever their ranges.
  return reinterpret_cast<const BrushAttr*>(a)->brush ==
         reinterpret_cast<const BrushAttr*>(b)->brush;
}

const PangoAttrClass& brush_class() {
  // The type is registered once per process, on first use; a function-local static is initialised
  // only once even when threads race.
  static const PangoAttrClass klass = {pango_attr_type_register("tavok-run-brush"), brush_copy,
                                       brush_destroy, brush_equal};
  return klass;
}

// Registered attribute types lie outside PangoAttrType's declared values, so the type
// field is read as a plain integer.
unsigned attr_type(const PangoAttrClass* klass) {
  unsigned t;
  // memcpy reads the enum's bytes as unsigned, so a registered value outside the declared
  // enumerators is never loaded as a PangoAttrType.
  std::memcpy(&t, &klass->type, sizeof t);
  return t;
}

PangoAttribute* brush_new(RunBrush brush) {
  // pango_attribute_init gives the whole-text range; insert or override_range narrows it
  // afterwards.
  auto* a = new BrushAttr{};
  pango_attribute_init(&a->attr, &brush_class());
  a->brush = brush;
  return &a->attr;
}

PangoAttribute* brush_copy(const PangoAttribute* a) {
  // A copy is a fresh allocation carrying the same brush, freed again by brush_destroy.
  return brush_new(reinterpret_cast<const BrushAttr*>(a)->brush);
}

// ---- shared font data ----------------------------------------------------------------
// One blob per font file for the process, so equal text drawn by different typesetters
// refers to the same font identity.

std::mutex g_files_mutex;
// Font files keyed by path, guarded by g_files_mutex. Nothing here removes an entry, so each
// mapping lives for the rest of the process.
std::map<std::string, platform::vector::Blob> g_files;

// Returns the cached blob when the path was seen before. Otherwise it maps the file read-only. A
// failed open, fstat or mmap, or an empty file, caches an empty Blob, so that path is not tried
// again.
platform::vector::Blob file_blob(const std::string& path) {
  std::lock_guard lock(g_files_mutex);
  if (auto it = g_files.find(path); it != g_files.end())
    return it->second;
  platform::vector::Blob blob;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      std::size_t size = std::size_t(st.st_size);
      // The mapping stays valid after close(fd). The owner unmaps it once the last Blob sharing it
      // is gone.
      void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        std::shared_ptr<const void> owner(
            p, [size](const void* q) { ::munmap(const_cast<void*>(q), size); });
        blob = platform::vector::Blob(static_cast<const std::uint8_t*>(p), size, std::move(owner));
      }
    }
    ::close(fd);
  }
  // The entry is stored while the lock is still held, so two threads asking for the same path get
  // the same blob.
  g_files.emplace(path, blob);
  return blob;
}

} // namespace

// ---- the engine ----------------------------------------------------------------------

Typesetter::Engine::Engine() {
  const auto& setup = detail::font_setup();
  font_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  // The font map uses font_setup's fontconfig configuration only when it provides one.
  if (setup.config)
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map), setup.config);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting and metric hinting are off, so outlines and advances scale with size instead of
  // snapping to the pixel grid.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // The plain and rich contexts get identical settings. At 72 dpi one point is one pixel, and
  // glyph positions are rounded to whole pixels.
  for (PangoContext** ctx : {&plain, &rich}) {
    *ctx = pango_font_map_create_context(font_map);
    pango_cairo_context_set_font_options(*ctx, options);
    pango_cairo_context_set_resolution(*ctx, 72);
    pango_context_set_round_glyph_positions(*ctx, TRUE);
  }
  cairo_font_options_destroy(options);
}

Typesetter::Engine::~Engine() {
  // Drops the reference font_entry took for each cached font, then the contexts before the font
  // map they were created from.
  for (auto& [font, entry] : fonts)
    g_object_unref(font);
  g_object_unref(plain);
  g_object_unref(rich);
  g_object_unref(font_map);
}

// Caches per PangoFont pointer and holds one reference per cached font. When kMaxFonts entries
// exist, the whole cache is emptied at once, so a returned reference is good only until the next
// call.
const FontEntry& Typesetter::Engine::font_entry(PangoFont* font) {
  if (auto it = fonts.find(font); it != fonts.end())
    return it->second;
  if (fonts.size() >= kMaxFonts) {
    for (auto& [f, entry] : fonts)
      g_object_unref(f);
    fonts.clear();
  }
  FontEntry e;
  PangoFontDescription* d = pango_font_describe_with_absolute_size(font);
  // The absolute size comes in Pango units; dividing by PANGO_SCALE gives pixels.
  e.size = float(pango_font_description_get_size(d)) / PANGO_SCALE;
  pango_font_description_free(d);
  if (PANGO_IS_FC_FONT(font)) {
    FcPattern* pat = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    int index = 0;
    if (pat && FcPatternGetString(pat, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(pat, FC_INDEX, 0, &index);
      // The file blob plus the low 16 bits of fontconfig's index identify the face inside the
      // file.
      e.font = {file_blob(reinterpret_cast<const char*>(file)), std::uint32_t(index & 0xffff)};
    }
    // A font of fixed-size bitmaps (colour emoji) reports its bitmap's size; fontconfig's
    // matrix scales that to the size the text asked for, as Pango's own metrics already are.
    FcMatrix* m = nullptr;
    if (pat && FcPatternGetMatrix(pat, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr) {
      // The scale is the square root of the matrix determinant. For example, xx = yy = 0.5 gives
      // 0.25, so the scale is 0.5 and a 128 px bitmap font is recorded at 64.
      const double scale = std::sqrt(std::fabs(m->xx * m->yy - m->xy * m->yx));
      if (scale > 0 && std::isfinite(scale))
        e.size = float(e.size * scale);
    }
  }
  // Underline and strikethrough positions and thicknesses come in Pango units and are stored as
  // pixels.
  PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
  e.metrics.underline_offset = float(pango_font_metrics_get_underline_position(m)) / PANGO_SCALE;
  e.metrics.underline_size = float(pango_font_metrics_get_underline_thickness(m)) / PANGO_SCALE;
  e.metrics.strikethrough_offset =
      float(pango_font_metrics_get_strikethrough_position(m)) / PANGO_SCALE;
  e.metrics.strikethrough_size =
      float(pango_font_metrics_get_strikethrough_thickness(m)) / PANGO_SCALE;
  pango_font_metrics_unref(m);
  // The reference keeps the pointer key alive while cached; it is released on a full-cache clear
  // or in the destructor.
  g_object_ref(font);
  return fonts.emplace(font, std::move(e)).first->second;
}

namespace detail {
namespace {

// ---- style attributes ----------------------------------------------------------------

void insert(PangoAttrList* list, PangoAttribute* a, std::size_t start = 0,
            std::size_t end = G_MAXUINT) {
  // The whole-text default range makes a style apply everywhere. The list takes ownership of `a`.
  a->start_index = guint(start);
  a->end_index = guint(end);
  pango_attr_list_insert(list, a);
}

// Over [start, end), replacing what earlier ranges set for the same property there: Pango
// itself lets the range that starts last win, whatever the order of the calls.
void override_range(PangoAttrList* list, PangoAttribute* a, std::size_t start, std::size_t end) {
  a->start_index = guint(start);
  a->end_index = guint(end);
  pango_attr_list_change(list, a);
}

PangoWeight to_weight(float w) {
  // Non-finite weights become normal. Others are rounded and clamped, so 449.6 becomes 450 and 50
  // becomes 100.
  if (!std::isfinite(w))
    return PANGO_WEIGHT_NORMAL;
  return PangoWeight(std::clamp(int(std::lround(w)), 100, 1000));
}

PangoStretch to_stretch(float ratio) {
  struct S {
    float r;
    PangoStretch s;
  };
  static constexpr S table[] = {
      {0.5f, PANGO_STRETCH_ULTRA_CONDENSED}, {0.625f, PANGO_STRETCH_EXTRA_CONDENSED},
      {0.75f, PANGO_STRETCH_CONDENSED},      {0.875f, PANGO_STRETCH_SEMI_CONDENSED},
      {1.0f, PANGO_STRETCH_NORMAL},          {1.125f, PANGO_STRETCH_SEMI_EXPANDED},
      {1.25f, PANGO_STRETCH_EXPANDED},       {1.5f, PANGO_STRETCH_EXTRA_EXPANDED},
      {2.0f, PANGO_STRETCH_ULTRA_EXPANDED}};
  PangoStretch best = PANGO_STRETCH_NORMAL;
  float err = 1e9f;
  // Picks the nearest ratio, and a tie keeps the earlier entry. For example, 0.8 is 0.05 from 0.75
  // and 0.075 from 0.875, so it becomes condensed. NaN matches nothing and stays normal.
  for (const auto& s : table)
    if (std::abs(s.r - ratio) < err) {
      err = std::abs(s.r - ratio);
      best = s.s;
    }
  return best;
}

// CSS font-variation-settings ("\"wght\" 500, \"wdth\" 80") in Pango's "wght=500,wdth=80".
std::string css_variations(std::string_view css) {
  std::string out;
  std::string item;
  // One comma-separated item is parsed: quotes and spaces are skipped, then the tag runs to a
  // quote, space or '=', then the value runs to the next space. An item missing either part is
  // dropped, so a text already in "wght=500" form also passes through.
  auto flush = [&] {
    std::string tag, value;
    std::size_t i = 0;
    while (i < item.size() && (item[i] == ' ' || item[i] == '"' || item[i] == '\''))
      ++i;
    while (i < item.size() && item[i] != '"' && item[i] != '\'' && item[i] != ' ' && item[i] != '=')
      tag += item[i++];
    while (i < item.size() &&
           (item[i] == ' ' || item[i] == '"' || item[i] == '\'' || item[i] == '='))
      ++i;
    while (i < item.size() && item[i] != ' ')
      value += item[i++];
    if (!tag.empty() && !value.empty()) {
      if (!out.empty())
        out += ',';
      out += tag + "=" + value;
    }
    item.clear();
  };
  for (char c : css) {
    if (c == ',')
      flush();
    else
      item += c;
  }
  flush();
  return out;
}

// Pixels in Pango units, clamped to what Pango's int holds; NaN is 0.
int units(double pixels) {
  if (std::isnan(pixels))
    return 0;
  // The clamp comes before lround, so the result always fits in int. For example, 10.5 px times
  // 1024 is 10752 units.
  return int(std::lround(std::clamp(pixels * PANGO_SCALE, double(G_MININT), double(G_MAXINT))));
}

// The size a layout is set at: see kMaxFontSize.
float set_size(float size) {
  // Non-finite, zero or negative sizes become 1 px; larger ones are capped at kMaxFontSize.
  return std::isfinite(size) && size > 0 ? std::min(size, kMaxFontSize) : 1.0f;
}

// Spacing is bounded like a size: Pango adds it to each glyph's advance in int.
int spacing_units(float pixels) {
  // Clamping to plus or minus kMaxFontSize pixels keeps one glyph's extra advance as small as a
  // glyph of the largest size.
  return units(std::clamp(pixels, -kMaxFontSize, kMaxFontSize));
}

PangoFontDescription* base_description(float size, float weight, bool italic,
                                       std::optional<std::string_view> family) {
  PangoFontDescription* d = pango_font_description_new();
  // Without a family, "sans-serif" is used. The std::string supplies the NUL terminator Pango
  // needs. The caller frees the returned description.
  std::string fam = family ? std::string(*family) : std::string("sans-serif");
  pango_font_description_set_family(d, fam.c_str());
  pango_font_description_set_absolute_size(d, double(set_size(size)) * PANGO_SCALE);
  pango_font_description_set_weight(d, to_weight(weight));
  if (italic)
    pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  return d;
}

int line_height_units(float factor, float size) {
  // The factor multiplies the bounded size, so 1.5 at 16 px gives 24 px, or 24576 units. A
  // non-finite or non-positive product gives 0.
  const double h = double(factor) * double(set_size(size));
  return std::isfinite(h) && h > 0 ? units(h) : 0;
}

void apply_alignment(PangoLayout* layout, std::uint8_t align) {
  // Only the low two bits count, so any byte maps somewhere: 0 left, 1 centre, 2 right, 3 left
  // with justification. For example, 6 is right.
  switch (align % 4) {
  case 0:
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    break;
  case 1:
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    break;
  case 2:
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    break;
  case 3:
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout, TRUE);
    break;
  }
}

void apply_width(PangoLayout* layout, std::optional<float> max_width, bool break_anywhere) {
  // A finite width wraps at word boundaries, and break_anywhere also lets words break between
  // characters. A negative width becomes 0. Otherwise -1 turns wrapping off.
  if (max_width && std::isfinite(*max_width)) {
    pango_layout_set_width(layout, std::max(0, units(*max_width)));
    pango_layout_set_wrap(layout, break_anywhere ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
  } else {
    pango_layout_set_width(layout, -1);
  }
}

// ---- extraction ----------------------------------------------------------------------

// Positions are summed in 64-bit Pango units (see line_boxes.h) and become pixels only here.
float px(std::int64_t units) {
  // Going through double keeps the 64-bit sum exact until the single narrowing to float.
  return float(double(units) / PANGO_SCALE);
}

// Walks Pango's lines next to the boxes from line_boxes, which hold one box per line in the same
// order. Runs and glyphs are appended to flat arrays, and each line and run records its half-open
// index range into them.
Layout extract(Typesetter::Engine& engine, PangoLayout* pl, std::string_view text, bool rich) {
  Layout out;
  const LayoutBoxes boxes = line_boxes(pl, text);
  out.height = px(boxes.height);
  std::size_t index = 0;
  for (GSList* l = pango_layout_get_lines_readonly(pl); l; l = l->next, ++index) {
    const auto* line = static_cast<const PangoLayoutLine*>(l->data);
    const LineBox& box = boxes.lines[index];
    LineInfo li;
    li.text_start = std::size_t(line->start_index);
    li.text_end = li.text_start + std::size_t(line->length);
    // Lines wider than the container are not shifted to negative x.
    const std::int64_t line_x = std::max<std::int64_t>(0, box.x);
    li.x = px(line_x);
    li.y = px(box.y);
    li.width = px(box.width);
    li.height = px(box.height);
    li.baseline = px(box.baseline);
    li.run_start = std::uint32_t(out.runs.size());
    out.width = std::max(out.width, px(box.content));
    out.full_width = std::max(out.full_width, li.width);

    // The pen starts at the line's x and moves by each run's summed advances, so run offsets and
    // glyph x stay exact in 64-bit units.
    std::int64_t pen = line_x;
    for (GSList* r = line->runs; r; r = r->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(r->data);
      const PangoItem* item = run->item;
      const PangoGlyphString* gs = run->glyphs;
      // font_entry may empty the cache on a later call, so fe's fields are copied at once.
      const FontEntry& fe = engine.font_entry(item->analysis.font);
      GlyphRunInfo gr;
      gr.font = fe.font;
      gr.font_size = fe.size;
      gr.metrics = fe.metrics;
      gr.text_start = std::size_t(item->offset);
      gr.text_end = std::size_t(item->offset + item->length);
      gr.offset = px(pen);
      gr.baseline = li.baseline;
      gr.glyph_start = std::uint32_t(out.glyphs.size());
      std::int64_t pos = pen;
      for (int g = 0; g < gs->num_glyphs; ++g) {
        const PangoGlyphInfo& gi = gs->glyphs[g];
        // Empty glyphs draw nothing but still advance the pen. A glyph flagged unknown becomes
        // glyph 0, the font's missing-glyph shape.
        if (gi.glyph != PANGO_GLYPH_EMPTY) {
          std::uint32_t id = (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ? 0 : gi.glyph;
          out.glyphs.push_back(
              {id, px(pos + gi.geometry.x_offset), px(box.baseline + gi.geometry.y_offset)});
        }
        pos += gi.geometry.width;
      }
      gr.glyph_end = std::uint32_t(out.glyphs.size());
      gr.advance = px(pos - pen);
      pen = pos;
      // Underline and strikethrough are read for every layout; the brush only for rich ones, so
      // plain runs keep the default style colour.
      for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
        auto* attr = static_cast<PangoAttribute*>(a->data);
        const unsigned type = attr_type(attr->klass);
        if (type == PANGO_ATTR_UNDERLINE)
          gr.style.underline = reinterpret_cast<PangoAttrInt*>(attr)->value != PANGO_UNDERLINE_NONE;
        else if (type == PANGO_ATTR_STRIKETHROUGH)
          gr.style.strikethrough = reinterpret_cast<PangoAttrInt*>(attr)->value != 0;
        else if (rich && type == attr_type(&brush_class()))
          gr.style.brush = reinterpret_cast<BrushAttr*>(attr)->brush;
      }
      out.runs.push_back(std::move(gr));
    }
    li.run_end = std::uint32_t(out.runs.size());
    out.lines.push_back(li);
  }
  return out;
}

// Pango takes only valid UTF-8 without NUL bytes: such a byte becomes '?', which keeps
// every byte offset of the caller's text.
std::string_view valid_utf8(std::string_view text, std::string& storage) {
  const char* end = nullptr;
  // Valid text comes back as the caller's own view. Otherwise the returned view points into
  // `storage`, which must outlive it.
  if (g_utf8_validate(text.data(), gssize(text.size()), &end))
    return text;
  storage.assign(text);
  std::size_t i = std::size_t(end - text.data());
  // Each bad byte becomes '?' and validation resumes after it. NUL stops g_utf8_validate too, so
  // NUL is replaced the same way. For example, "a\xFFb" becomes "a?b" with its length unchanged.
  while (i < storage.size()) {
    storage[i] = '?';
    const char* next = nullptr;
    if (g_utf8_validate(storage.data() + i + 1, gssize(storage.size() - i - 1), &next))
      break;
    i = std::size_t(next - storage.data());
  }
  return storage;
}

// The attributes every rich layout starts from.
PangoAttrList* rich_attrs(const RichDefaults& def) {
  // Line height, the default brush and the default decorations cover the whole text; span and run
  // ranges later replace them where they are set.
  PangoAttrList* attrs = pango_attr_list_new();
  insert(attrs, pango_attr_line_height_new_absolute(line_height_units(def.line_height, def.size)));
  insert(attrs, brush_new(def.brush));
  if (def.underline)
    insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (def.strikethrough)
    insert(attrs, pango_attr_strikethrough_new(TRUE));
  return attrs;
}

// How a layout wraps and aligns, and whether its runs carry rich styles.
struct Wrap {
  // Without a value the layout does not wrap.
  std::optional<float> max_width;
  bool break_anywhere = false;
  std::uint8_t align = 0;
  // Only when set does extract copy each run's brush into its style.
  bool rich = false;
};

// Applies `attrs` (released here) and the wrapping to `pl` (released here too) and reads the
// laid-out text back.
Layout finish(Typesetter::Engine& engine, PangoLayout* pl, PangoAttrList* attrs,
              std::string_view text, const Wrap& wrap) {
  // The emoji family goes in last, so it replaces any span family over emoji ranges. The layout
  // keeps its own reference to the list, so this one is dropped right after.
  empujar_familia_emoji(attrs, text);
  pango_layout_set_attributes(pl, attrs);
  pango_attr_list_unref(attrs);
  apply_width(pl, wrap.max_width, wrap.break_anywhere);
  apply_alignment(pl, wrap.align);
  // The width and alignment are set before extract, whose first line query makes Pango lay the
  // text out.
  Layout out = extract(engine, pl, text, wrap.rich);
  g_object_unref(pl);
  return out;
}

} // namespace

// Replaces rather than adds: a span's family that starts inside an emoji range would
// otherwise win over the rest of that range.
void empujar_familia_emoji(PangoAttrList* attrs, std::string_view text) {
  // Each range from rangos_emoji gets the "emoji" family over exactly its bytes.
  for (const auto& r : rangos_emoji(text))
    override_range(attrs, pango_attr_family_new("emoji"), r.start, r.end);
}

// ---- the three builders --------------------------------------------------------------

namespace {

// The layout of a plain key with its font and attributes, not yet laid out; `text` is the
// text it holds (valid UTF-8, possibly kept in `storage`).
std::pair<PangoLayout*, PangoAttrList*> plain_layout(Typesetter::Engine& engine,
                                                     const ShapeKeyView& k,
                                                     std::optional<std::string_view> family,
                                                     std::string& storage, std::string_view& text) {
  // The caller owns both returned objects. `text` may view `storage`, so both must outlive the
  // layout.
  PangoLayout* pl = pango_layout_new(engine.plain);
  text = valid_utf8(k.text, storage);
  pango_layout_set_text(pl, text.data(), int(text.size()));
  PangoFontDescription* d = base_description(k.size, k.weight, k.italic, family);
  // The width is a percentage and changes the stretch only when it differs from 100, so 80 becomes
  // a ratio of 0.8, which maps to condensed.
  if (std::abs(k.width - 100.0f) > 0.01f)
    pango_font_description_set_stretch(d, to_stretch(k.width / 100.0f));
  std::string variations;
  if (!k.variations.empty()) {
    variations = css_variations(k.variations);
    pango_font_description_set_variations(d, variations.c_str());
  }
  pango_layout_set_font_description(pl, d);
  pango_font_description_free(d);

  PangoAttrList* attrs = pango_attr_list_new();
  insert(attrs, pango_attr_line_height_new_absolute(line_height_units(k.line_height, k.size)));
  if (k.underline)
    insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (k.strikethrough)
    insert(attrs, pango_attr_strikethrough_new(TRUE));
  if (k.letter_spacing != 0.0f)
    insert(attrs, pango_attr_letter_spacing_new(spacing_units(k.letter_spacing)));
  if (k.word_spacing != 0.0f) {
    // Pango has no word spacing: spaces get it as extra letter spacing.
    const int extra = spacing_units(k.letter_spacing + k.word_spacing);
    for (std::size_t i = 0; i < k.text.size(); ++i)
      if (k.text[i] == ' ')
        insert(attrs, pango_attr_letter_spacing_new(extra), i, i + 1);
  }
  if (!k.features.empty()) {
    // Copied so Pango gets a NUL-terminated string.
    std::string f(k.features);
    insert(attrs, pango_attr_font_features_new(f.c_str()));
  }
  return {pl, attrs};
}

} // namespace

Layout build_plain(Typesetter::Engine& engine, const ShapeKeyView& k,
                   std::optional<std::string_view> family) {
  std::string storage;
  std::string_view text;
  const auto [pl, attrs] = plain_layout(engine, k, family, storage, text);
  // rich is false, so the runs carry no brush.
  return finish(engine, pl, attrs, text, {k.max_width, k.break_anywhere, k.align, false});
}

// Returns one advance per UTF-8 character of the sanitised text. It lays the text out like
// build_plain but reads only glyph widths, so alignment is not applied.
std::vector<CharacterAdvance> plain_advances(Typesetter::Engine& engine, const ShapeKeyView& k,
                                             std::optional<std::string_view> family) {
  std::string storage;
  std::string_view text;
  const auto [pl, attrs] = plain_layout(engine, k, family, storage, text);
  empujar_familia_emoji(attrs, text);
  pango_layout_set_attributes(pl, attrs);
  pango_attr_list_unref(attrs);
  apply_width(pl, k.max_width, k.break_anywhere);
  // Widths by the byte where each glyph's cluster starts, in Pango units so that sums stay
  // exact; a cluster of several characters counts toward its first.
  std::vector<std::int64_t> at_byte(text.size() + 1, 0);
  std::vector<bool> starts(text.size() + 1, false);
  for (GSList* l = pango_layout_get_lines_readonly(pl); l; l = l->next) {
    const auto* line = static_cast<PangoLayoutLine*>(l->data);
    for (GSList* r = line->runs; r; r = r->next) {
      const auto* run = static_cast<PangoGlyphItem*>(r->data);
      const PangoGlyphString* gs = run->glyphs;
      for (int g = 0; g < gs->num_glyphs; ++g) {
        const auto byte = static_cast<std::size_t>(run->item->offset + gs->log_clusters[g]);
        // A cluster offset beyond the text is ignored, so the vectors are never indexed out of
        // range.
        if (byte < at_byte.size()) {
          at_byte[byte] += gs->glyphs[g].geometry.width;
          starts[byte] = true;
        }
      }
    }
  }
  g_object_unref(pl);
  std::vector<CharacterAdvance> out;
  for (std::size_t i = 0; i < text.size();) {
    const char* next = g_utf8_next_char(text.data() + i);
    // The end is kept inside the text even if the last character's lead byte claims more bytes
    // than remain.
    const auto end = std::min(text.size(), static_cast<std::size_t>(next - text.data()));
    std::int64_t units = 0;
    bool start = false;
    for (std::size_t b = i; b < end; ++b) {
      units += at_byte[b];
      start = start || starts[b];
    }
    out.push_back({static_cast<float>(units) / PANGO_SCALE, start});
    i = end;
  }
  return out;
}

// Layouts rich text whose spans replace the defaults only for the properties they set. A later
// span wins over an earlier one where they overlap, because override_range replaces.
Layout build_spans(Typesetter::Engine& engine, std::string_view text, const RichDefaults& def,
                   std::span<const TextSpan> spans, std::optional<float> max_width,
                   std::uint8_t align) {
  PangoLayout* pl = pango_layout_new(engine.rich);
  std::string storage;
  text = valid_utf8(text, storage);
  pango_layout_set_text(pl, text.data(), int(text.size()));
  PangoFontDescription* d = base_description(def.size, def.weight, def.italic, def.family);
  pango_layout_set_font_description(pl, d);
  pango_font_description_free(d);
  PangoAttrList* attrs = rich_attrs(def);
  for (const auto& s : spans) {
    // Empty, reversed or out-of-range spans are skipped, not clipped.
    if (!(s.start < s.end && s.end <= text.size()))
      continue;
    if (s.size && std::isfinite(*s.size) && *s.size > 0) {
      // A span's size also resets its line height, so the factor follows the span. For example,
      // 1.2 at 20 px gives 24 px.
      override_range(attrs, pango_attr_size_new_absolute(units(set_size(*s.size))), s.start, s.end);
      override_range(
          attrs, pango_attr_line_height_new_absolute(line_height_units(def.line_height, *s.size)),
          s.start, s.end);
    }
    if (s.weight)
      override_range(attrs, pango_attr_weight_new(to_weight(*s.weight)), s.start, s.end);
    if (s.italic)
      override_range(attrs,
                     pango_attr_style_new(*s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL),
                     s.start, s.end);
    if (s.family)
      override_range(attrs, pango_attr_family_new(s.family->c_str()), s.start, s.end);
    if (s.color)
      override_range(attrs, brush_new(*s.color), s.start, s.end);
    if (s.underline)
      override_range(
          attrs,
          pango_attr_underline_new(*s.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE),
          s.start, s.end);
    if (s.strikethrough)
      override_range(attrs, pango_attr_strikethrough_new(*s.strikethrough), s.start, s.end);
  }
  return finish(engine, pl, attrs, text, {max_width, false, align, true});
}

// Colours byte ranges of unwrapped text over the defaults. Italic is off and runs change only the
// brush; runs outside the text or empty are skipped.
Layout build_runs(Typesetter::Engine& engine, std::string_view text, const RichDefaults& def,
                  std::span<const ColorRun> runs, std::uint8_t align) {
  PangoLayout* pl = pango_layout_new(engine.rich);
  std::string storage;
  text = valid_utf8(text, storage);
  pango_layout_set_text(pl, text.data(), int(text.size()));
  PangoFontDescription* d = base_description(def.size, def.weight, false, def.family);
  pango_layout_set_font_description(pl, d);
  pango_font_description_free(d);
  PangoAttrList* attrs = rich_attrs(def);
  for (const auto& r : runs)
    if (r.start < r.end && r.end <= text.size())
      override_range(attrs, brush_new({r.color}), r.start, r.end);
  return finish(engine, pl, attrs, text, {std::nullopt, false, align, true});
}

} // namespace detail
} // namespace tavok_text
