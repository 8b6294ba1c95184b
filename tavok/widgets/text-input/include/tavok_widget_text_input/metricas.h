#pragma once
// Measuring a field's text: the metrics, widths on this thread's own typesetter (so update
// code, which has no frame typesetter, can hit-test and scroll), prefix widths that count
// trailing spaces, and the column nearest to an x.

#include <tavok_text/typesetter.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_text_input {

struct Metricas {
  std::optional<std::string> familia; // none: the typesetter's default family
  float tamano = 13.0f;
  float alto_linea = 19.0f;
  float pad_izq = 8.0f;
  float pad_der = 6.0f;
  float pad_sup = 5.0f;
  friend bool operator==(const Metricas&, const Metricas&) = default;

  // "Liberation Mono" at `size`, rows of 1.4 × size rounded.
  [[nodiscard]] static Metricas mono(float size);
  // Font size and row height scaled by zoom clamped to [0.5, 3].
  [[nodiscard]] Metricas con_zoom(float zoom) const;
};

// Width of the text on this thread's typesetter at the metrics' size and family.
[[nodiscard]] float medir_crudo(std::string_view text, const Metricas& m);
// Width at size 13 in the default family on the given typesetter (for painters).
[[nodiscard]] float ancho_con_ts(tavok_text::Typesetter& ts, std::string_view text);
// Width with the metrics on the given typesetter.
[[nodiscard]] float medir_con(tavok_text::Typesetter& ts, std::string_view text, const Metricas& m);

// Width of the first n characters; a prefix ending in white space counts its spaces.
[[nodiscard]] float prefix_width(std::string_view text, std::size_t n);
[[nodiscard]] float prefix_width_m(std::string_view text, std::size_t n, const Metricas& m);
// The same on a given typesetter.
[[nodiscard]] float measure_prefix(tavok_text::Typesetter& ts, std::string_view text, std::size_t n,
                                   const Metricas& m);
// The character boundary nearest to x − pad (a tie goes right).
[[nodiscard]] std::size_t col_from_x_pad_m(std::string_view text, float x, float pad,
                                           const Metricas& m);
// Every prefix width of the text (prefix_width_m of 0 to all characters) from one
// measurement of the whole text; none when the text's characters cannot be told apart
// (invalid UTF-8).
[[nodiscard]] std::optional<std::vector<float>> prefix_widths_m(std::string_view text,
                                                                const Metricas& m);
// col_from_x_pad_m over prefix widths measured before (widths[k] for k characters).
[[nodiscard]] std::size_t col_from_x_pad_widths(const std::vector<float>& widths, float x,
                                                float pad);

// Characters (code points) of a UTF-8 text and the byte offset of character `col`.
[[nodiscard]] std::size_t count_chars(std::string_view text);
[[nodiscard]] std::size_t byte_of(std::string_view text, std::size_t col);

} // namespace tavok_widget_text_input
