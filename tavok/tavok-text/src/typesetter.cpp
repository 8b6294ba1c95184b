#include "tavok_text/typesetter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine.h"
#include "font_setup.h"

namespace tavok_text {
namespace {

constexpr std::string_view kLiberationMono = "Liberation Mono";

std::uint32_t bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

bool same_opt_f(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || bits(*a) == bits(*b));
}

// Unicode White_Space characters at the end of a UTF-8 prefix are dropped.
std::size_t trim_trailing_ws(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t p = end - 1;
    while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80)
      --p;
    gunichar c = g_utf8_get_char_validated(s.data() + p, gssize(end - p));
    if (c == gunichar(-1) || c == gunichar(-2) || !g_unichar_isspace(c))
      break;
    end = p;
  }
  return end;
}

bool is_char_boundary(std::string_view s, std::size_t i) {
  return i == 0 || i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

} // namespace

// ---- keys ----------------------------------------------------------------------------

// Both keys are one template; a field added to it and missed here is a compile error.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wmissing-field-initializers"
ShapeKey to_owned(const ShapeKeyView& k) {
  return {std::string(k.text),
          k.size,
          k.max_width,
          k.align,
          k.line_height,
          k.italic,
          k.family ? std::optional<std::string>(std::string(*k.family)) : std::nullopt,
          k.weight,
          k.underline,
          k.strikethrough,
          k.letter_spacing,
          k.word_spacing,
          k.break_anywhere,
          std::string(k.features),
          std::string(k.variations),
          k.width};
}

ShapeKeyView view_of(const ShapeKey& k) {
  return {k.text,
          k.size,
          k.max_width,
          k.align,
          k.line_height,
          k.italic,
          k.family ? std::optional<std::string_view>(*k.family) : std::nullopt,
          k.weight,
          k.underline,
          k.strikethrough,
          k.letter_spacing,
          k.word_spacing,
          k.break_anywhere,
          k.features,
          k.variations,
          k.width};
}
#pragma GCC diagnostic pop

bool same_key(const ShapeKeyView& a, const ShapeKeyView& b) {
  return a.text == b.text && bits(a.size) == bits(b.size) && same_opt_f(a.max_width, b.max_width) &&
         a.align == b.align && bits(a.line_height) == bits(b.line_height) && a.italic == b.italic &&
         a.family == b.family && bits(a.weight) == bits(b.weight) && a.underline == b.underline &&
         a.strikethrough == b.strikethrough && bits(a.letter_spacing) == bits(b.letter_spacing) &&
         bits(a.word_spacing) == bits(b.word_spacing) && a.break_anywhere == b.break_anywhere &&
         a.features == b.features && a.variations == b.variations && bits(a.width) == bits(b.width);
}

std::size_t ShapeKeyHash::operator()(const ShapeKeyView& k) const {
  platform::vector::Hasher h(seed);
  h.write_str(k.text);
  h.write_f32(k.size);
  h.write_bool(k.max_width.has_value());
  if (k.max_width)
    h.write_f32(*k.max_width);
  h.write_u8(k.align);
  h.write_f32(k.line_height);
  h.write_bool(k.italic);
  h.write_bool(k.family.has_value());
  if (k.family)
    h.write_str(*k.family);
  h.write_f32(k.weight);
  h.write_u8(std::uint8_t(k.underline | (k.strikethrough << 1) | (k.break_anywhere << 2)));
  h.write_f32(k.letter_spacing);
  h.write_f32(k.word_spacing);
  h.write_str(k.features);
  h.write_str(k.variations);
  h.write_f32(k.width);
  return std::size_t(h.finish());
}

// ---- the cache -----------------------------------------------------------------------

ShapeCache::ShapeCache()
    : hot(0, ShapeKeyHash{platform::vector::fresh_seed()}),
      cold(0, ShapeKeyHash{platform::vector::fresh_seed()}) {}

std::size_t ShapeCache::entry_bytes(const ShapeKeyView& key, const Layout& layout) {
  // A node of an unordered map: the value, the cached hash, the next pointer and the bucket.
  constexpr std::size_t kNode = sizeof(ShapeKey) + sizeof(Layout) + 4 * sizeof(void*);
  return kNode + key.text.size() + (key.family ? key.family->size() : 0) + key.features.size() +
         key.variations.size() + layout.lines.size() * sizeof(LineInfo) +
         layout.runs.size() * sizeof(GlyphRunInfo) +
         layout.glyphs.size() * sizeof(platform::vector::Glyph);
}

const Layout* ShapeCache::find(const ShapeKeyView& key) {
  if (!hot.empty()) {
    if (auto it = hot.find(key); it != hot.end()) {
      ++hits;
      return &it->second;
    }
  }
  if (auto it = cold.find(key); it != cold.end()) {
    // Used again in this generation: back into the hot map, whatever its size.
    auto node = cold.extract(it);
    const std::size_t bytes = entry_bytes(view_of(node.key()), node.mapped());
    cold_bytes -= std::min(cold_bytes, bytes);
    hot_bytes += bytes;
    auto res = hot.insert(std::move(node));
    ++hits;
    return &res.position->second;
  }
  return nullptr;
}

void ShapeCache::insert(const ShapeKeyView& key, const Layout& layout) {
  const std::size_t bytes = entry_bytes(key, layout);
  if (!keeps(bytes))
    return;
  if (hot.size() >= capacity || hot_bytes + bytes > byte_budget) {
    cold = std::move(hot);
    cold_bytes = hot_bytes;
    hot = ShapeMap(0, ShapeKeyHash{platform::vector::fresh_seed()});
    hot_bytes = 0;
  }
  hot.emplace(to_owned(key), layout);
  hot_bytes += bytes;
}

void ShapeCache::clear() {
  hot.clear();
  cold.clear();
  hot_bytes = 0;
  cold_bytes = 0;
}

// ---- the monospace stack -------------------------------------------------------------

std::string stack_monospace(std::span<const std::string> families) {
  std::vector<std::string> nerd;
  for (const auto& f : families)
    if (f.find("Nerd Font") != std::string::npos)
      nerd.push_back(f);
  auto cls = [](const std::string& n) {
    auto ends = [&](std::string_view suf) {
      return n.size() >= suf.size() && n.compare(n.size() - suf.size(), suf.size(), suf) == 0;
    };
    return ends("Nerd Font Mono") ? 0 : ends("Nerd Font") ? 1 : 2;
  };
  std::stable_sort(nerd.begin(), nerd.end(), [&](const std::string& a, const std::string& b) {
    int ca = cls(a), cb = cls(b);
    return ca != cb ? ca < cb : a < b;
  });
  if (nerd.empty())
    return std::string(kLiberationMono);
  return std::string(kLiberationMono) + ", " + nerd.front();
}

// ---- the typesetter ------------------------------------------------------------------

Typesetter::Typesetter() : m_engine(std::make_unique<Engine>()) {
  m_fonts.m_font_map = m_engine->font_map;
  m_monospace = stack_monospace(familias_disponibles());
}

Typesetter::~Typesetter() = default;
Typesetter::Typesetter(Typesetter&&) noexcept = default;
Typesetter& Typesetter::operator=(Typesetter&&) noexcept = default;

Layout Typesetter::layout(std::string_view text, float size, std::optional<float> max_width,
                          std::uint8_t align, float line_height, bool italic,
                          std::optional<std::string_view> family, float weight, bool underline,
                          bool strikethrough, float letter_spacing, float word_spacing) {
  return layout_inner(text, size, max_width, align, line_height, italic, family, weight, underline,
                      strikethrough, letter_spacing, word_spacing, false, {}, {}, 100);
}

Layout Typesetter::layout_inner(std::string_view text, float size, std::optional<float> max_width,
                                std::uint8_t align, float line_height, bool italic,
                                std::optional<std::string_view> family, float weight,
                                bool underline, bool strikethrough, float letter_spacing,
                                float word_spacing, bool break_anywhere, std::string_view features,
                                std::string_view variations, float width) {
  return layout_key({text, size, max_width, align, line_height, italic, family, weight, underline,
                     strikethrough, letter_spacing, word_spacing, break_anywhere, features,
                     variations, width});
}

std::vector<CharacterAdvance>
Typesetter::character_advances(std::string_view text, float size,
                               std::optional<std::string_view> family) {
  const ShapeKeyView key{text, size, std::nullopt, 0,  1.2f, false, family, 400, false, false,
                         0,    0,    false,        {}, {},   100};
  if (family && *family == kLiberationMono)
    family = m_monospace;
  return detail::plain_advances(*m_engine, key, family);
}

Layout Typesetter::layout_key(const ShapeKeyView& key) {
  if (const Layout* hit = m_cache.find(key))
    return *hit;
  ++m_cache.misses;
  std::optional<std::string_view> family = key.family;
  if (family && *family == kLiberationMono)
    family = m_monospace;
  Layout built = detail::build_plain(*m_engine, key, family);
  m_cache.insert(key, built);
  return built;
}

// The lines kept of a long wrapped text break as they do in the whole text once a prefix of
// it has two lines more than are kept: prefixes four times longer each are laid out until one
// has, or it is the whole text. The first is about as long as those lines at half an em a
// byte, as most text is: Pango wraps a long word broken anywhere at a cost far above its
// length, so a prefix much deeper than the kept lines made every frame of a changing name
// slow. `key.text` becomes the text laid out.
Layout Typesetter::lines_enough(ShapeKeyView& key, std::size_t max_lines) {
  constexpr std::size_t kShortestPrefix = 64;
  const std::string_view text = key.text;
  if (!key.max_width)
    return layout_key(key);
  const double ems = double(max_lines + 2) * std::max(*key.max_width, 0.0f) /
                     std::max(double(std::min(key.size, kMaxFontSize)), 1.0);
  std::size_t len = kShortestPrefix;
  if (std::isfinite(ems) && 2 * ems > double(kShortestPrefix))
    len = 2 * ems < double(text.size()) ? std::size_t(2 * ems) : text.size();
  for (; len < text.size(); len *= 4) {
    std::size_t cut = len;
    while (cut > 0 && !is_char_boundary(text, cut))
      --cut;
    key.text = text.substr(0, cut);
    Layout part = layout_key(key);
    if (part.lines.size() >= max_lines + 2)
      return part;
  }
  key.text = text;
  return layout_key(key);
}

// Word wrapping moves a word wider than the whole line below the lines kept, so cutting at
// their end would show nothing of it (a long name became "·…"). Such a word is cut by
// character instead: the longest prefix that still ends in "…" within max_lines lines.
std::optional<Layout> Typesetter::fill_last_line(ShapeKeyView key, const Layout& full,
                                                 std::size_t max_lines, std::size_t cut) {
  const std::string_view text = key.text;
  if (!key.max_width || full.lines.size() <= max_lines)
    return std::nullopt;
  const std::size_t word_start = std::max(cut, full.lines[max_lines].text_start);
  std::size_t word_end = word_start;
  while (word_end < text.size()) {
    gunichar c = g_utf8_get_char_validated(text.data() + word_end, gssize(text.size() - word_end));
    if (c == gunichar(-1) || c == gunichar(-2) || g_unichar_isspace(c))
      break;
    word_end = std::size_t(g_utf8_next_char(text.data() + word_end) - text.data());
  }
  if (word_end == word_start)
    return std::nullopt;
  ShapeKeyView word = key;
  word.text = text.substr(word_start, word_end - word_start);
  word.max_width = std::nullopt;
  const float word_width = layout_key(word).width;
  if (word_width <= *key.max_width)
    return std::nullopt;
  // Cut points inside the word; the number of lines grows with the prefix, so whether a cut
  // fits is monotonic and the longest fitting one can be searched for.
  std::vector<std::size_t> cuts;
  for (std::size_t i = word_start + 1; i < word_end; ++i)
    if (is_char_boundary(text, i))
      cuts.push_back(i);
  std::optional<Layout> best;
  std::string attempt;
  const auto fits = [&](std::size_t i) {
    attempt = std::string(text.substr(0, cuts[i])) + "\u2026";
    key.text = attempt;
    Layout l = layout_key(key);
    if (l.lines.size() > max_lines)
      return false;
    best = std::move(l);
    return true;
  };
  // Every cut before lo fits and none from hi on. The answer lies about where the room left
  // on the last kept line, at the word's mean advance a character, runs out: a guess there
  // that fits moves lo past it, one that does not moves hi to it. Steps doubling from lo then
  // bracket the answer before it is halved, so each attempt lays out about as much as is
  // kept, not the whole word, and a good guess leaves a couple of attempts.
  std::size_t lo = 0, hi = cuts.size();
  if (!cuts.empty()) {
    const double advance = double(word_width) / double(cuts.size() + 1);
    const double room = double(*key.max_width) - double(full.lines[max_lines - 1].width);
    const double chars = advance > 0 ? std::floor(room / advance) - 1 : 0;
    if (chars >= 2) {
      const std::size_t guess = std::min(std::size_t(chars) - 1, cuts.size() - 1);
      if (fits(guess))
        lo = guess + 1;
      else
        hi = guess;
    }
  }
  for (std::size_t step = 1; lo < hi; step *= 2) {
    const std::size_t probe = std::min(lo + step, hi) - 1;
    if (!fits(probe)) {
      hi = probe;
      break;
    }
    lo = probe + 1;
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (fits(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return best;
}

Layout Typesetter::layout_clamped(std::string_view text, float size, std::optional<float> max_width,
                                  std::uint8_t align, float line_height, bool italic,
                                  std::optional<std::string_view> family, float weight,
                                  std::optional<std::size_t> max_lines, bool ellipsis,
                                  bool underline, bool strikethrough, float letter_spacing,
                                  float word_spacing, bool break_anywhere,
                                  std::string_view features, std::string_view variations,
                                  float width) {
  ShapeKeyView key{text,           size,          max_width,      align,
                   line_height,    italic,        family,         weight,
                   underline,      strikethrough, letter_spacing, word_spacing,
                   break_anywhere, features,      variations,     width};
  if (!max_lines || *max_lines == 0)
    return layout_key(key);
  Layout full = lines_enough(key, *max_lines);
  text = key.text;
  if (full.lines.size() <= *max_lines)
    return full;

  std::size_t cut = std::min(text.size(), full.lines[*max_lines - 1].text_end);
  while (cut > 0 && !is_char_boundary(text, cut))
    --cut;
  std::string prefix(text.substr(0, trim_trailing_ws(text.substr(0, cut))));
  if (!ellipsis) {
    key.text = prefix;
    return layout_key(key);
  }
  if (auto filled = fill_last_line(key, full, *max_lines, cut))
    return *filled;
  std::string attempt;
  for (;;) {
    attempt = prefix + "\u2026";
    key.text = attempt;
    Layout l = layout_key(key);
    if (prefix.empty() || l.lines.size() <= *max_lines)
      return l;
    std::size_t p = prefix.size() - 1;
    while (p > 0 && !is_char_boundary(prefix, p))
      --p;
    prefix.resize(p);
    prefix.resize(trim_trailing_ws(prefix));
  }
}

Layout Typesetter::layout_spans(std::string_view text, float size, RunBrush color, float weight,
                                float line_height, bool italic,
                                std::optional<std::string_view> family, bool underline,
                                bool strikethrough, std::span<const TextSpan> spans,
                                std::optional<float> max_width, std::uint8_t align) {
  if (family && *family == kLiberationMono)
    family = m_monospace;
  detail::RichDefaults d{size,   weight, line_height, italic,
                         family, color,  underline,   strikethrough};
  return detail::build_spans(*m_engine, text, d, spans, max_width, align);
}

Layout Typesetter::layout_runs(std::string_view text, float size, RunBrush color,
                               std::span<const ColorRun> runs, std::uint8_t align,
                               float line_height, float weight, bool underline, bool strikethrough,
                               std::optional<std::string_view> family) {
  if (family && *family == kLiberationMono)
    family = m_monospace;
  detail::RichDefaults d{size, weight, line_height, false, family, color, underline, strikethrough};
  return detail::build_runs(*m_engine, text, d, runs, align);
}

std::size_t Typesetter::fonts_kept() const {
  return m_engine->fonts.size();
}

std::vector<std::string> Typesetter::familias_disponibles() {
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(m_engine->font_map, &families, &n);
  std::vector<std::string> out;
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i)
    out.emplace_back(pango_font_family_get_name(families[i]));
  g_free(families);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool Typesetter::hay_familia(std::string_view name) {
  auto lower = [](std::string_view s) {
    std::string o(s);
    for (char& c : o)
      c = char(g_ascii_tolower(c));
    return o;
  };
  std::string want = lower(name);
  for (const auto& f : familias_disponibles())
    if (lower(f) == want)
      return true;
  return false;
}

FontContext& Typesetter::font_context_mut() {
  m_cache.clear();
  return m_fonts;
}

bool Typesetter::hay_fuente_de_emoji() {
  return detail::hay_fuente_de_emoji(detail::font_setup().config);
}

} // namespace tavok_text
