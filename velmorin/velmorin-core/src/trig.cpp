// Correctly rounded single-precision sine and cosine.
//
// The argument is reduced exactly (a float is m * 2^e with a 24-bit m, so x * 2/pi is
// formed with integer arithmetic from a window of the bits of 2/pi) and the reduced sine or
// cosine is evaluated in double-double, about 100 bits. Rounding that to the nearest float
// is exact for every float input: no single-precision result lies that close to a rounding
// boundary. Only integer and double operations with round-to-nearest are used, so the bits
// do not depend on the processor's math instructions. Calls are rare (seasons, rivers,
// projection angles), so clarity wins over speed.

#include "velmorin_core/trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velmorin_core {

namespace {

// --- double-double arithmetic -------------------------------------------------------------

struct DD {
  double hi = 0;
  double lo = 0;
};

DD two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double err = (a - (s - bb)) + (b - bb);
  return {s, err};
}

DD quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's split and product: exact without a fused multiply-add.
void split(double a, double& hi, double& lo) {
  const double t = 134217729.0 * a; // 2^27 + 1
  hi = t - (t - a);
  lo = a - hi;
}

DD two_prod(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  const double err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, err};
}

DD add(DD a, DD b) {
  DD s = two_sum(a.hi, b.hi);
  DD t = two_sum(a.lo, b.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

DD mul(DD a, DD b) {
  DD p = two_prod(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return quick_two_sum(p.hi, p.lo);
}

DD div(DD a, double d) {
  const double q1 = a.hi / d;
  DD r = add(a, DD{-two_prod(q1, d).hi, -two_prod(q1, d).lo});
  const double q2 = r.hi / d;
  r = add(r, DD{-two_prod(q2, d).hi, -two_prod(q2, d).lo});
  const double q3 = r.hi / d;
  return add(quick_two_sum(q1, q2), DD{q3, 0});
}

DD neg(DD a) {
  return {-a.hi, -a.lo};
}

// --- exact argument reduction -------------------------------------------------------------

// The first 448 bits of 2/pi, most significant first.
constexpr std::uint64_t kTwoOverPi[] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561,
    0xb7246e3a424dd2e0, 0x06492eea09d1921c, 0xfe1deb1cb129a73e,
};

constexpr DD kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// 64 bits of 2/pi starting at bit k (bit 1 is the first after the point).
std::uint64_t two_over_pi_bits(int k) {
  const int start = k - 1;
  const int word = start / 64;
  const int shift = start % 64;
  if (shift == 0)
    return kTwoOverPi[word];
  return (kTwoOverPi[word] << shift) | (kTwoOverPi[word + 1] >> (64 - shift));
}

// 32 bits of the 256-bit number p (little-endian words) starting at bit `low`, which may be
// negative (missing bits are zero).
std::uint64_t bits32(const std::uint64_t (&p)[4], int low) {
  std::uint64_t out = 0;
  for (int b = 0; b < 32; ++b) {
    const int pos = low + b;
    if (pos < 0 || pos >= 256)
      continue;
    out |= ((p[pos / 64] >> (pos % 64)) & 1u) << b;
  }
  return out;
}

// x = q * pi/2 + r with |r| <= pi/4 (about); x finite and |x| >= pi/4.
struct Reduced {
  unsigned quadrant = 0;
  DD r;
};

Reduced reduce(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffu;
  const int biased = static_cast<int>(bits >> 23);
  const std::uint64_t m = (bits & 0x7fffffu) | 0x800000u; // |x| >= pi/4 is normal
  const int e = biased - 150;                             // |x| = m * 2^e

  // Bits of 2/pi before k0 give multiples of 4 once multiplied by m * 2^e: drop them.
  const int k0 = e - 1 > 1 ? e - 1 : 1;
  const std::uint64_t w[3] = {two_over_pi_bits(k0 + 128), two_over_pi_bits(k0 + 64),
                              two_over_pi_bits(k0)}; // little-endian 192-bit window
  std::uint64_t p[4] = {0, 0, 0, 0};
  unsigned __int128 carry = 0;
  for (int i = 0; i < 3; ++i) {
    const unsigned __int128 t = static_cast<unsigned __int128>(w[i]) * m + carry;
    p[i] = static_cast<std::uint64_t>(t);
    carry = t >> 64;
  }
  p[3] = static_cast<std::uint64_t>(carry);

  // |x| * 2/pi (mod 4) = p * 2^-F.
  const int frac_bits = k0 + 191 - e;
  unsigned quadrant = static_cast<unsigned>(bits32(p, frac_bits) & 3u);

  // The fraction as a double-double, summed from its smallest 32-bit chunk upwards.
  DD f{0, 0};
  for (int chunk = (frac_bits + 31) / 32; chunk >= 1; --chunk) {
    const double part =
        std::ldexp(static_cast<double>(bits32(p, frac_bits - 32 * chunk)), -32 * chunk);
    f = add(f, DD{part, 0});
  }
  if (f.hi >= 0.5) {
    f = add(f, DD{-1.0, 0});
    quadrant = (quadrant + 1) & 3u;
  }
  return {quadrant, mul(f, kHalfPi)};
}

// --- evaluation on the reduced range -----------------------------------------------------

constexpr int kTerms = 16; // the last term is below 2^-120 for |r| <= pi/4

DD sin_reduced(DD r) {
  const DD r2 = mul(r, r);
  DD t{1, 0};
  for (int k = kTerms; k >= 1; --k) {
    t = add(DD{1, 0}, neg(div(mul(t, r2), static_cast<double>((2 * k) * (2 * k + 1)))));
  }
  return mul(r, t);
}

DD cos_reduced(DD r) {
  const DD r2 = mul(r, r);
  DD t{1, 0};
  for (int k = kTerms; k >= 1; --k) {
    t = add(DD{1, 0}, neg(div(mul(t, r2), static_cast<double>((2 * k - 1) * (2 * k)))));
  }
  return t;
}

// The float nearest to hi + lo (ties to even).
float round_to_float(DD v) {
  const float f = static_cast<float>(v.hi);
  const double diff = (v.hi - static_cast<double>(f)) + v.lo; // v.hi - f is exact
  const float up = std::nextafter(f, std::numeric_limits<float>::infinity());
  const float down = std::nextafter(f, -std::numeric_limits<float>::infinity());
  const double half_up = (static_cast<double>(up) - static_cast<double>(f)) * 0.5;
  const double half_down = (static_cast<double>(f) - static_cast<double>(down)) * 0.5;
  const bool f_even = (std::bit_cast<std::uint32_t>(f) & 1u) == 0;
  if (diff > half_up || (diff == half_up && !f_even))
    return up;
  if (diff < -half_down || (diff == -half_down && !f_even))
    return down;
  return f;
}

enum class Fn { Sin, Cos };

float evaluate(float x, Fn fn) {
  if (!std::isfinite(x))
    return x - x; // NaN for NaN and infinities
  if (x == 0.0f)
    return fn == Fn::Sin ? x : 1.0f;
  const bool negative = std::signbit(x);
  const float ax = std::fabs(x);
  Reduced red{0, DD{ax, 0}};
  if (ax >= 0.78539812f)
    red = reduce(ax);
  // sin(q*pi/2 + r) and cos(q*pi/2 + r) by quadrant.
  const unsigned q = fn == Fn::Sin ? red.quadrant : (red.quadrant + 1) & 3u;
  DD v = (q & 1u) ? cos_reduced(red.r) : sin_reduced(red.r);
  if (q & 2u)
    v = neg(v);
  if (negative && fn == Fn::Sin)
    v = neg(v);
  return round_to_float(v);
}

} // namespace

float sin_f32(float x) {
  return evaluate(x, Fn::Sin);
}
float cos_f32(float x) {
  return evaluate(x, Fn::Cos);
}

} // namespace velmorin_core
