#include "platform/json/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace platform::json {

namespace {

// Lays out shortest digits the way JSON writers of single and double precision do:
// positional while the decimal exponent stays within [min_exp, max_exp), exponent form
// ("1e-7", "1.5e300") outside it, and ".0" on whole positional values.
struct Shortest {
  bool negative = false;
  std::string digits; // without leading or trailing zeros
  int exponent = 0;   // where the decimal point goes: 10^(exponent-1) <= |v| < 10^exponent
};

template <class F> Shortest shortest(F v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  Shortest out;
  if (!s.empty() && s.front() == '-') {
    out.negative = true;
    s.remove_prefix(1);
  }
  const std::size_t e = s.find('e');
  for (const char c : s.substr(0, e)) {
    if (c != '.')
      out.digits += c;
  }
  while (out.digits.size() > 1 && out.digits.back() == '0')
    out.digits.pop_back();
  // to_chars gives d.ddde±X.
  out.exponent = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
  return out;
}

// Positional while kk, the exponent of Shortest, lies in (min_kk, max_kk].
template <class F> std::string laid_out(F v, int min_kk, int max_kk, bool point_in_exponent) {
  if (v == 0)
    return std::signbit(v) ? "-0.0" : "0.0";
  const Shortest s = shortest(v);
  const int length = static_cast<int>(s.digits.size());
  const int kk = s.exponent;
  const int k = kk - length;
  std::string out = s.negative ? "-" : "";
  if (k >= 0 && kk <= max_kk) {
    out += s.digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= max_kk) {
    out += s.digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += s.digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > min_kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += s.digits;
  } else {
    out += s.digits.substr(0, 1);
    if (length > 1) {
      out += '.';
      out += s.digits.substr(1);
    } else if (point_in_exponent) {
      out += ".0";
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

} // namespace

std::string format_f32(float v) {
  return std::isfinite(v) ? laid_out(v, -6, 13, false) : "null";
}

std::string format_f64(double v) {
  return std::isfinite(v) ? laid_out(v, -5, 16, false) : "null";
}

std::string format_shortest(float v, ShortestLayout layout) {
  return laid_out(v, layout.min_exponent, layout.max_exponent, layout.point_in_exponent);
}

} // namespace platform::json
