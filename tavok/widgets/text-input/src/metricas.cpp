#include "tavok_widget_text_input/metricas.h"

#include "platform/unicode/utf8.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace tavok_widget_text_input {

namespace {

// This thread's measuring typesetter, made on first use. One measurement borrows it at a
// time; measuring never starts from inside a measurement.
tavok_text::Typesetter& measure_ts() {
  thread_local std::unique_ptr<tavok_text::Typesetter> ts =
      std::make_unique<tavok_text::Typesetter>();
  return *ts;
}

float text_width(tavok_text::Typesetter& ts, std::string_view text, float size,
                 std::optional<std::string_view> family) {
  if (text.empty())
    return 0;
  return ts.layout(text, size, std::nullopt, 0, 1.2f, false, family, 400, false, false, 0, 0).width;
}

std::optional<std::string_view> family_of(const Metricas& m) {
  if (!m.familia)
    return std::nullopt;
  return std::string_view(*m.familia);
}

// The last code point of a non-empty UTF-8 text.
char32_t last_char(std::string_view text) {
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    --i;
  const auto d = platform::unicode::decode(text, i);
  return d.length == 0 ? U'\uFFFD' : d.code_point;
}

// The byte after the character that starts at byte i.
std::size_t byte_after(std::string_view text, std::size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    ++i;
  return i;
}

float round_half_away(float v) {
  return std::round(v);
} // half away from zero

} // namespace

Metricas Metricas::mono(float size) {
  Metricas m;
  m.familia = "Liberation Mono";
  m.tamano = size;
  m.alto_linea = round_half_away(1.4f * size);
  return m;
}

Metricas Metricas::con_zoom(float zoom) const {
  const float z = std::clamp(zoom, 0.5f, 3.0f);
  Metricas m = *this;
  m.tamano = tamano * z;
  m.alto_linea = round_half_away(alto_linea * z);
  return m;
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  return n;
}

std::size_t byte_of(std::string_view text, std::size_t col) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == col)
        return i;
      ++seen;
    }
  }
  return text.size();
}

float medir_crudo(std::string_view text, const Metricas& m) {
  return text_width(measure_ts(), text, m.tamano, family_of(m));
}

float ancho_con_ts(tavok_text::Typesetter& ts, std::string_view text) {
  return text_width(ts, text, 13.0f, std::nullopt);
}

float medir_con(tavok_text::Typesetter& ts, std::string_view text, const Metricas& m) {
  return text_width(ts, text, m.tamano, family_of(m));
}

float measure_prefix(tavok_text::Typesetter& ts, std::string_view text, std::size_t n,
                     const Metricas& m) {
  if (n == 0)
    return 0;
  const std::string_view prefix = text.substr(0, byte_of(text, n));
  if (prefix.empty())
    return 0;
  if (platform::unicode::is_white_space(last_char(prefix))) {
    const std::string probe = std::string(prefix) + "0";
    return medir_con(ts, probe, m) - medir_con(ts, "0", m);
  }
  return medir_con(ts, prefix, m);
}

float prefix_width_m(std::string_view text, std::size_t n, const Metricas& m) {
  return measure_prefix(measure_ts(), text, n, m);
}

float prefix_width(std::string_view text, std::size_t n) {
  return prefix_width_m(text, n, Metricas{});
}

std::optional<std::vector<float>> prefix_widths_m(std::string_view text, const Metricas& m) {
  tavok_text::Typesetter& ts = measure_ts();
  const std::vector<tavok_text::CharacterAdvance> chars =
      ts.character_advances(text, m.tamano, family_of(m));
  const std::size_t count = chars.size();
  if (count != count_chars(text))
    return std::nullopt;
  // Sums in double of values in whole Pango units are exact.
  std::vector<double> placed(count + 1, 0.0);
  for (std::size_t i = 0; i < count; ++i)
    placed[i + 1] = placed[i] + chars[i].advance;
  // A prefix is shaped without what follows it: its last cluster has no kerning with the
  // next one. So a prefix ending at a cluster's end is the whole text's placement up to that
  // cluster plus the cluster measured alone (once per distinct cluster); a prefix ending
  // inside a cluster, or at a tab (whose width depends on where it starts), keeps the whole
  // text's placement.
  std::unordered_map<std::string_view, double> alone;
  std::vector<float> widths(count + 1, 0.0f);
  std::size_t cluster = 0; // first character of the current cluster
  std::size_t cluster_byte = 0;
  std::size_t byte = 0; // byte of character i
  for (std::size_t i = 0; i < count; ++i) {
    if (chars[i].cluster_start) {
      cluster = i;
      cluster_byte = byte;
    }
    byte = byte_after(text, byte);
    const bool ends_cluster = i + 1 == count || chars[i + 1].cluster_start;
    const std::string_view piece = text.substr(cluster_byte, byte - cluster_byte);
    if (!ends_cluster || piece.find('\t') != std::string_view::npos) {
      widths[i + 1] = static_cast<float>(placed[i + 1]);
      continue;
    }
    auto it = alone.find(piece);
    if (it == alone.end())
      it = alone.emplace(piece, measure_prefix(ts, piece, i + 1 - cluster, m)).first;
    widths[i + 1] = static_cast<float>(placed[cluster] + it->second);
  }
  return widths;
}

namespace {

// The character boundary nearest to x − pad (a tie goes right) of a text of `count`
// characters whose first k characters are width(k) wide.
template <class Width>
std::size_t col_from_x(std::size_t count, float x, float pad, Width width) {
  const float a = std::max(x - pad, 0.0f);
  if (!(a > 0) || count == 0)
    return 0;
  // The smallest k in [1, count] with a < W(k).
  std::size_t lo = 1, hi = count + 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (a < width(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo > count)
    return count;
  const std::size_t k = lo;
  return a < (width(k - 1) + width(k)) / 2 ? k - 1 : k;
}

} // namespace

std::size_t col_from_x_pad_widths(const std::vector<float>& widths, float x, float pad) {
  return col_from_x(widths.empty() ? 0 : widths.size() - 1, x, pad,
                    [&](std::size_t k) { return widths[k]; });
}

std::size_t col_from_x_pad_m(std::string_view text, float x, float pad, const Metricas& m) {
  return col_from_x(count_chars(text), x, pad,
                    [&](std::size_t k) { return prefix_width_m(text, k, m); });
}

} // namespace tavok_widget_text_input
